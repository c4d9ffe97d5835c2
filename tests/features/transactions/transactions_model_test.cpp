// The hub's rules without widgets: the date presets counted in calendar days, the search text,
// the figures that ignore the direction, the order of the rows and the custom range's fallbacks.
#include "transactions_shop_fixture.h"

#include "features/transactions/transactions_model.h"

#include <functional>

namespace transactions_test {
namespace {

using namespace transactions;

QStringList idsOf(const QList<HubRow>& rows)
{
    QStringList ids;
    for (const HubRow& row : rows)
        ids.append(row->entry->id);
    return ids;
}

class HubModel : public ShopScreenTest {
protected:
    QStringList shownIds(const HubFilters& filters, QDate today = kToday)
    {
        return idsOf(hubView(indexEntries(*store), filters, today).rows);
    }

    static HubFilters preset(DatePreset value)
    {
        HubFilters filters;
        filters.preset = value;
        return filters;
    }
};

TEST_F(HubModel, DatePresetsCountCalendarDaysBackFromToday)
{
    entries = QJsonArray{
        entryJson("today-late", "c1", "debit", 10, "2026-03-10T23:59:00"),
        entryJson("today-early", "c1", "debit", 10, "2026-03-10T00:00:00"),
        entryJson("six-days", "c1", "debit", 10, "2026-03-04T00:00:00"),
        entryJson("seven-days", "c1", "debit", 10, "2026-03-03T23:59:00"),
        entryJson("month-start", "c1", "debit", 10, "2026-03-01T00:00:00"),
        entryJson("feb-end", "c1", "debit", 10, "2026-02-28T23:59:00"),
        entryJson("29-days", "c1", "debit", 10, "2026-02-09T00:00:00"),
        entryJson("30-days", "c1", "debit", 10, "2026-02-08T23:59:00"),
        entryJson("tomorrow", "c1", "debit", 10, "2026-03-11T00:00:00"),
    };
    reload();

    EXPECT_EQ(shownIds(preset(DatePreset::today)), (QStringList{"today-late", "today-early"}));
    EXPECT_EQ(shownIds(preset(DatePreset::last7Days)), (QStringList{"today-late", "today-early", "six-days"}));
    EXPECT_EQ(shownIds(preset(DatePreset::last30Days)),
              (QStringList{"today-late", "today-early", "six-days", "seven-days", "month-start", "feb-end", "29-days"}));
    EXPECT_EQ(shownIds(preset(DatePreset::thisMonth)),
              (QStringList{"today-late", "today-early", "six-days", "seven-days", "month-start"}));
    // On the 1st, "This month" is that one day.
    EXPECT_EQ(shownIds(preset(DatePreset::thisMonth), QDate(2026, 3, 1)), (QStringList{"month-start"}));
    EXPECT_EQ(shownIds(preset(DatePreset::allTime)).size(), 9);

    // Across the change to summer time (Europe, 29 March 2026) the week is still seven days.
    EXPECT_EQ(presetRange(preset(DatePreset::last7Days), QDate(2026, 4, 1)),
              (DateRange{QDate(2026, 3, 26), QDate(2026, 4, 1)}));
    // A custom preset without a range limits nothing.
    EXPECT_EQ(presetRange(preset(DatePreset::customRange), kToday), std::nullopt);
}

TEST_F(HubModel, DirectionNarrowsTheRowsButNotTheFigures)
{
    entries = QJsonArray{
        entryJson("g1", "c1", "credit", 500, "2026-03-09T10:00:00"),
        entryJson("v1", "c1", "debit", 200, "2026-03-08T10:00:00"),
        // A supplier's payment lowers what the shop owes: got. A purchase raises it: gave.
        entryJson("s-pay", "s1", "credit", 300, "2026-03-07T10:00:00"),
        entryJson("s-buy", "s1", "debit", 1000, "2026-03-06T10:00:00"),
    };
    reload();
    const HubIndex index = indexEntries(*store);

    HubFilters filters;
    const HubView all = hubView(index, filters, kToday);
    filters.direction = DirFilter::got;
    const HubView got = hubView(index, filters, kToday);
    filters.direction = DirFilter::gave;
    const HubView gave = hubView(index, filters, kToday);

    for (const HubView& view : {all, got, gave}) {
        EXPECT_EQ(view.gotCount, 2);
        EXPECT_EQ(view.gaveCount, 2);
        EXPECT_DOUBLE_EQ(view.gotSum.rupees(), 800);
        EXPECT_DOUBLE_EQ(view.gaveSum.rupees(), 1200);
        EXPECT_EQ(view.entryCount(), 4);
    }
    EXPECT_EQ(idsOf(all.rows), (QStringList{"g1", "v1", "s-pay", "s-buy"}));
    EXPECT_EQ(idsOf(got.rows), (QStringList{"g1", "s-pay"}));
    EXPECT_EQ(idsOf(gave.rows), (QStringList{"v1", "s-buy"}));

    QHash<QString, QString> labels;
    for (const HubRow& row : index.rows)
        labels.insert(row->entry->id, row->directionLabel);
    EXPECT_EQ(labels.value("g1"), "You Got");
    EXPECT_EQ(labels.value("v1"), "You Gave");
    EXPECT_EQ(labels.value("s-pay"), "Payment");
    EXPECT_EQ(labels.value("s-buy"), "Purchase");
}

TEST_F(HubModel, SearchLooksThroughPartyNoteReferenceModeAndItems)
{
    entries = QJsonArray{
        entryJson("upi", "c1", "credit", 100, "2026-03-09T10:00:00", {{"paymentMode", "upi"}}),
        entryJson("ref", "c2", "credit", 100, "2026-03-08T10:00:00", {{"referenceNo", "UTR-778"}, {"remark", "Diwali"}}),
        entryJson("items", "c2", "debit", 240, "2026-03-07T10:00:00",
                  {{"category", "itemized"},
                   {"lineItems", QJsonArray{obj(R"({"name": "Basmati Rice", "quantity": 2, "rate": 120})")}}}),
        entryJson("gone", "c9", "debit", 50, "2026-03-06T10:00:00", {{"remark", "old stock"}}),
    };
    reload();

    const struct {
        const char* query;
        QStringList ids;
    } cases[] = {
        {"upi", {"upi"}},
        {"  ASHA ", {"upi"}},
        {"98765", {"upi"}},
        {"utr-778", {"ref"}},
        {"diwali", {"ref"}},
        {"basmati", {"items"}},
        {"old stock", {"gone"}},
        {"   ", {"upi", "ref", "items", "gone"}},
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        HubFilters filters;
        filters.query = QString::fromUtf8(c.query);
        EXPECT_EQ(shownIds(filters), c.ids) << c.query;
        // Typed text counts as a filter, blanks included.
        EXPECT_TRUE(filters.hasFilters()) << c.query;
    }
    EXPECT_FALSE(HubFilters{}.hasFilters());

    // The removed party is listed, with nothing of it in the search text.
    const QList<HubRow> index = indexEntries(*store).rows;
    const auto gone = std::find_if(index.begin(), index.end(), [](const HubRow& row) { return row->entry->id == "gone"; });
    ASSERT_NE(gone, index.end());
    EXPECT_EQ((*gone)->partyName, std::nullopt);
}

TEST_F(HubModel, TypeAndMethodMatchExactly)
{
    entries = QJsonArray{
        entryJson("cash", "c1", "credit", 100, "2026-03-09T10:00:00"),
        entryJson("gst-upi", "c1", "debit", 118, "2026-03-08T10:00:00",
                  {{"category", "gst"}, {"paymentMode", "upi"}, {"gstRate", 18}, {"subtotal", 100}}),
        entryJson("bank", "c2", "debit", 50, "2026-03-07T10:00:00", {{"paymentMode", "bank_transfer"}}),
    };
    reload();

    HubFilters filters;
    filters.type = TxCategory::gst;
    EXPECT_EQ(shownIds(filters), (QStringList{"gst-upi"}));
    filters = {};
    filters.method = QStringLiteral("Bank Transfer");
    EXPECT_EQ(shownIds(filters), (QStringList{"bank"}));
    filters.method = QStringLiteral("Cash");
    EXPECT_EQ(shownIds(filters), (QStringList{"cash"}));
}

TEST_F(HubModel, EqualTimesShowTheGreaterIdFirst)
{
    entries = QJsonArray{
        entryJson("a1", "c1", "debit", 10, "2026-03-09T10:00:00"),
        entryJson("b2", "c1", "debit", 10, "2026-03-09T10:00:00"),
        entryJson("z9", "c1", "debit", 10, "2026-03-01T10:00:00"),
        entryJson("b10", "c1", "debit", 10, "2026-03-09T10:00:00"),
    };
    reload();
    // Text order: "b2" > "b10" > "a1".
    EXPECT_EQ(shownIds(HubFilters{}), (QStringList{"b2", "b10", "a1", "z9"}));
}

TEST_F(HubModel, OrderFollowsTheMomentAndSearchSpansTheFields)
{
    entries = QJsonArray{
        entryJson("utc", "c1", "debit", 10, "2026-03-09T04:30:00Z"),
        entryJson("ist", "c1", "debit", 10, "2026-03-09T10:00:00+05:30"),  // the same moment as "utc"
        entryJson("later", "c2", "debit", 10, "2026-03-09T05:00:00Z", {{"remark", QStringLiteral("\u00C9COLE fees")}}),
        entryJson("earlier", "c2", "debit", 10, "2026-03-09T09:00:00+05:30"),  // 03:30 UTC
    };
    reload();
    EXPECT_EQ(shownIds(HubFilters{}), (QStringList{"later", "utc", "ist", "earlier"}));

    const struct {
        const char* query;
        QStringList ids;
    } cases[] = {
        {"\u00E9cole", {"later"}},  // lower-cased beyond ASCII
        {"stores 98765", {"utc", "ist"}},  // name into phone
        {"kumar 9000000002 \u00E9cole", {"later"}},  // name, phone and note
        {"fees cash", {}},  // the empty reference keeps its blank
    };
    for (const auto& c : cases) {
        HubFilters filters;
        filters.query = QString::fromUtf8(c.query);
        EXPECT_EQ(shownIds(filters), c.ids) << c.query;
    }
}

TEST_F(HubModel, PartyCellCaptions)
{
    const QJsonArray threeLines{obj(R"({"name": "Rice", "quantity": 1, "rate": 10})"),
                                obj(R"({"name": "Dal", "quantity": 1, "rate": 10})"),
                                obj(R"({"name": "Oil", "quantity": 1, "rate": 10})")};
    entries = QJsonArray{
        entryJson("one", "c1", "debit", 10, "2026-03-09T10:00:00",
                  {{"category", "itemized"}, {"remark", "Diwali"},
                   {"lineItems", QJsonArray{obj(R"({"name": "Rice", "quantity": 1, "rate": 10})")}}}),
        entryJson("three", "c1", "debit", 30, "2026-03-08T10:00:00", {{"category", "itemized"}, {"lineItems", threeLines}}),
        entryJson("noted", "c1", "credit", 5, "2026-03-07T10:00:00", {{"remark", "Paid in cash"}}),
        entryJson("bare", "c1", "credit", 5, "2026-03-06T10:00:00"),
    };
    reload();
    QStringList captions;
    for (const HubRow& row : indexEntries(*store).rows)
        captions.append(partyCellCaption(*row));
    EXPECT_EQ(captions, (QStringList{"1 item · Diwali", "3 items", "Paid in cash", "No note"}));
}

// What a row shows and is found by, to compare an updated index with one built in full.
QStringList rowsRead(const QList<HubRow>& rows)
{
    QStringList read;
    for (const HubRow& row : rows)
        read.append(QStringList{row->entry->id, row->partyName.value_or("-"), row->mode, row->note, row->directionLabel,
                                row->haystack.toString(), QString::number(row->amount), row->day.toString(Qt::ISODate)}
                        .join('|'));
    return read;
}

// A save and the reload after it change a few entries: the index is brought up to date without
// reading the rest again, with the rows a full build gives and its totals adjusted for the rows
// that came and went. A renamed party, or many changed entries, leave it to a full build.
TEST_F(HubModel, AnIndexUpdatedForAFewEntriesIsTheOneBuiltInFull)
{
    // Got: e2 ₹20.05. Gave: e3 ₹30.10 and the purchase e1 ₹10.25.
    const QJsonArray start{
        entryJson("e3", "c1", "debit", 30.10, "2026-03-09T10:00:00", {{"remark", "Rice"}}),
        entryJson("e2", "c2", "credit", 20.05, "2026-03-08T10:00:00", {{"paymentMode", "upi"}}),
        entryJson("e1", "s1", "debit", 10.25, "2026-03-07T10:00:00"),
    };
    struct Case {
        const char* name;
        std::function<void(QJsonArray& customers, QJsonArray& entries)> change;
        bool updated;
        int gotCount = 0;
        const char* gotSum = "";
        int gaveCount = 0;
        const char* gaveSum = "";
    };
    const QList<Case> cases{
        {"a new entry between two", [](QJsonArray&, QJsonArray& e) {
             e.append(entryJson("e9", "c2", "debit", 90.45, "2026-03-08T12:00:00", {{"remark", "Oil"}}));
         }, true, 1, "20.05", 3, "130.80"},
        {"a new entry at the same time as another, with a greater id", [](QJsonArray&, QJsonArray& e) {
             e.append(entryJson("e4", "c1", "credit", 40.30, "2026-03-09T10:00:00"));
         }, true, 2, "60.35", 2, "40.35"},
        {"an entry gone and one edited", [](QJsonArray&, QJsonArray& e) {
             e.removeAt(2);
             e.replace(0, entryJson("e3", "c1", "debit", 35.15, "2026-03-06T10:00:00", {{"remark", "Dal"}}));
         }, true, 1, "20.05", 1, "35.15"},
        {"an edit that turns given money into got", [](QJsonArray&, QJsonArray& e) {
             e.replace(0, entryJson("e3", "c1", "credit", 30.10, "2026-03-09T10:00:00", {{"remark", "Rice"}}));
         }, true, 2, "50.15", 1, "10.25"},
        {"every entry gone", [](QJsonArray&, QJsonArray& e) { e = QJsonArray(); }, true, 0, "0.00", 0, "0.00"},
        {"a party's balance changed", [](QJsonArray& c, QJsonArray&) {
             QJsonObject asha = c[0].toObject();
             asha.insert("balance", 500);
             c.replace(0, asha);
         }, true, 1, "20.05", 2, "40.35"},
        {"a party renamed", [](QJsonArray& c, QJsonArray&) {
             QJsonObject asha = c[0].toObject();
             asha.insert("name", "Asha General Stores");
             c.replace(0, asha);
         }, false},
        {"many entries", [](QJsonArray&, QJsonArray& e) {
             for (int i = 0; i < 70; ++i)
                 e.append(entryJson(QStringLiteral("m%1").arg(i), "c1", "debit", 1, "2026-03-01T10:00:00"));
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entries = start;
        customers = QJsonArray{obj(R"({"_id": "c1", "name": "Asha Stores", "phone": "9876543210"})"),
                               obj(R"({"_id": "c2", "name": "Ravi Kumar", "phone": "9000000002"})")};
        reload();
        const EntryIndexSource before{store->parties(), store->entries(), store->payments()};
        const HubIndex index = indexEntries(before);
        c.change(customers, entries);
        reload();
        const EntryIndexSource now{store->parties(), store->entries(), store->payments()};

        const std::optional<HubIndex> updated = updatedIndex(index, before, now);
        ASSERT_EQ(updated.has_value(), c.updated);
        if (!updated)
            continue;
        const HubIndex built = indexEntries(now);
        EXPECT_EQ(rowsRead(updated->rows), rowsRead(built.rows));
        EXPECT_EQ(updated->totals.gotCount, c.gotCount);
        EXPECT_EQ(QString::number(updated->totals.gotSum.rupees(), 'f', 2), c.gotSum);
        EXPECT_EQ(updated->totals.gaveCount, c.gaveCount);
        EXPECT_EQ(QString::number(updated->totals.gaveSum.rupees(), 'f', 2), c.gaveSum);
        EXPECT_TRUE(updated->totals == built.totals);
        // The unfiltered figures are the totals; a range that holds every row adds them up.
        HubFilters everything;
        everything.preset = DatePreset::customRange;
        everything.customRange = DateRange{QDate(2000, 1, 1), QDate(2100, 1, 1)};
        const HubView unfiltered = hubView(*updated, HubFilters{}, kToday);
        const HubView summed = hubView(*updated, everything, kToday);
        EXPECT_EQ(unfiltered.gotSum.paise(), summed.gotSum.paise());
        EXPECT_EQ(unfiltered.gaveSum.paise(), summed.gaveSum.paise());
        EXPECT_EQ(unfiltered.entryCount(), summed.entryCount());
    }
}

TEST(HubCustomRange, PickingAndDismissing)
{
    const DateRange march{QDate(2026, 3, 1), QDate(2026, 3, 5)};
    const struct {
        const char* name;
        DatePreset preset;
        std::optional<DateRange> custom;
        std::optional<DateRange> picked;
        DatePreset presetAfter;
        std::optional<DateRange> customAfter;
    } cases[] = {
        // Never picked: a dismissal falls back to "All time", even from "Today".
        {"dismissed, none yet", DatePreset::today, std::nullopt, std::nullopt, DatePreset::allTime, std::nullopt},
        {"picked", DatePreset::today, std::nullopt, march, DatePreset::customRange, march},
        // Once picked, a dismissal keeps the preset and the range.
        {"dismissed after a pick", DatePreset::today, march, std::nullopt, DatePreset::today, march},
        {"dismissed while custom", DatePreset::customRange, march, std::nullopt, DatePreset::customRange, march},
    };
    for (const auto& c : cases) {
        HubFilters filters;
        filters.preset = c.preset;
        filters.customRange = c.custom;
        applyPickedRange(filters, c.picked);
        EXPECT_EQ(filters.preset, c.presetAfter) << c.name;
        EXPECT_EQ(filters.customRange, c.customAfter) << c.name;
    }
}

}  // namespace
}  // namespace transactions_test
