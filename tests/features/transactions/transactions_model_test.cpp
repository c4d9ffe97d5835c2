// The hub's rules without widgets: the date presets counted in calendar days, the search text,
// the figures that ignore the direction, the order of the rows and the custom range's fallbacks.
#include "transactions_shop_fixture.h"

#include "features/transactions/transactions_model.h"

#include <functional>

namespace transactions_test {
namespace {

using namespace transactions;

// Checks the hub's filtering, figures, ordering, search text and captions on plain values, with no
// widget built. A test fills the fixture's JSON arrays and calls reload(), which brings them into
// the store; HubSource then lists the store's entries as rows, and hubView narrows those rows by a
// HubFilters and a given day. Expected results are mostly lists of ids, so their order is checked
// along with their content. Changing an array without a reload leaves the store as it was. The
// last test needs no shop, since it works on a HubFilters alone.
QStringList idsOf(const QList<HubRow>& rows)
{
    QStringList ids;
    for (const HubRow& row : rows)
        ids.append(row->id);
    return ids;
}

class HubModel : public ShopScreenTest {
protected:
    // Builds a new source on each call, so it reads the store as of the latest reload. The day is
    // a parameter, which lets a test ask the same entries about another "today".
    QStringList shownIds(const HubFilters& filters, QDate today = kToday)
    {
        return idsOf(hubView(*HubSource::of(*store), filters, today).rows);
    }

    // The other filters keep their defaults, so the preset alone decides which rows are left.
    static HubFilters preset(DatePreset value)
    {
        HubFilters filters;
        filters.preset = value;
        return filters;
    }
};

TEST_F(HubModel, DatePresetsCountCalendarDaysBackFromToday)
{
    // The entries sit in pairs around the edges of the ranges, a minute before midnight and at
    // midnight. "seven-days" is only 6 days and 10 hours older than the fixture's clock, so
    // counting in blocks of 24 hours would wrongly let it into the last seven days.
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

    // The whole day counts, even the part still to come: 23:59 is in although the clock stands at
    // 10:00, while midnight of the 11th is out.
    EXPECT_EQ(shownIds(preset(DatePreset::today)), (QStringList{"today-late", "today-early"}));
    // Today is one of the seven: 10 March less 6 days is 4 March, the first day shown.
    EXPECT_EQ(shownIds(preset(DatePreset::last7Days)), (QStringList{"today-late", "today-early", "six-days"}));
    // 10 March less 29 days is 9 February, as February 2026 has 28 days. The entry of 8 February,
    // 23:59, misses the range by a minute.
    EXPECT_EQ(
        shownIds(preset(DatePreset::last30Days)),
        (QStringList{"today-late", "today-early", "six-days", "seven-days", "month-start", "feb-end", "29-days"}));
    // The range begins on the 1st and ends today, so "feb-end" and "tomorrow" both fall outside.
    EXPECT_EQ(shownIds(preset(DatePreset::thisMonth)),
              (QStringList{"today-late", "today-early", "six-days", "seven-days", "month-start"}));
    // On the 1st, "This month" is that one day.
    EXPECT_EQ(shownIds(preset(DatePreset::thisMonth), QDate(2026, 3, 1)), (QStringList{"month-start"}));
    // "All time" has no upper end either: the ninth entry is the one dated tomorrow.
    EXPECT_EQ(shownIds(preset(DatePreset::allTime)).size(), 9);

    // Across the change to summer time (Europe, 29 March 2026) the week is still seven days.
    EXPECT_EQ(presetRange(preset(DatePreset::last7Days), QDate(2026, 4, 1)),
              (DateRange{QDate(2026, 3, 26), QDate(2026, 4, 1)}));
    // A custom preset without a range limits nothing.
    EXPECT_EQ(presetRange(preset(DatePreset::customRange), kToday), std::nullopt);
}

TEST_F(HubModel, DirectionNarrowsTheRowsButNotTheFigures)
{
    // Credits are got, 500 + 300 = 800, and debits are gave, 200 + 1000 = 1200, across customers
    // and the supplier alike.
    entries = QJsonArray{
        entryJson("g1", "c1", "credit", 500, "2026-03-09T10:00:00"),
        entryJson("v1", "c1", "debit", 200, "2026-03-08T10:00:00"),
        // A supplier's payment lowers what the shop owes: got. A purchase raises it: gave.
        entryJson("s-pay", "s1", "credit", 300, "2026-03-07T10:00:00"),
        entryJson("s-buy", "s1", "debit", 1000, "2026-03-06T10:00:00"),
    };
    reload();
    const std::shared_ptr<const HubSource> source = HubSource::of(*store);

    HubFilters filters;
    const HubView all = hubView(*source, filters, kToday);
    filters.direction = DirFilter::got;
    const HubView got = hubView(*source, filters, kToday);
    filters.direction = DirFilter::gave;
    const HubView gave = hubView(*source, filters, kToday);

    // The sums are the same in the three views, so they must be taken before the direction drops
    // rows. Taken afterwards, the "got" view would count no gave entries instead of 2.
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

    // The label depends on the kind of party as well as the direction: a credit reads "You Got"
    // for a customer but "Payment" for a supplier.
    QHash<QString, QString> labels;
    for (const HubRow& row : source->rows())
        labels.insert(row->id, source->entryOf(row).directionLabel);
    EXPECT_EQ(labels.value("g1"), "You Got");
    EXPECT_EQ(labels.value("v1"), "You Gave");
    EXPECT_EQ(labels.value("s-pay"), "Payment");
    EXPECT_EQ(labels.value("s-buy"), "Purchase");
}

TEST_F(HubModel, SearchLooksThroughPartyNoteReferenceModeAndItems)
{
    // Each entry can be found by a field of its own. "gone" names the party c9, which the shop
    // does not have.
    entries = QJsonArray{
        entryJson("upi", "c1", "credit", 100, "2026-03-09T10:00:00", {{"paymentMode", "upi"}}),
        entryJson("ref", "c2", "credit", 100, "2026-03-08T10:00:00",
                  {{"referenceNo", "UTR-778"}, {"remark", "Diwali"}}),
        entryJson("items", "c2", "debit", 240, "2026-03-07T10:00:00",
                  {{"category", "itemized"},
                   {"lineItems", QJsonArray{obj(R"({"name": "Basmati Rice", "quantity": 2, "rate": 120})")}}}),
        entryJson("gone", "c9", "debit", 50, "2026-03-06T10:00:00", {{"remark", "old stock"}}),
    };
    reload();

    // The query is trimmed and its case ignored. "98765" is found inside the phone 9876543210, and
    // a query of blanks alone trims to nothing and lets every row through.
    const struct {
        const char* query;
        QStringList ids;
    } cases[] = {
        {"upi", {"upi"}},        {"  ASHA ", {"upi"}},
        {"98765", {"upi"}},      {"utr-778", {"ref"}},
        {"diwali", {"ref"}},     {"basmati", {"items"}},
        {"old stock", {"gone"}}, {"   ", {"upi", "ref", "items", "gone"}},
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
    const std::shared_ptr<const HubSource> source = HubSource::of(*store);
    const QList<HubRow>& rows = source->rows();
    const auto gone = std::find_if(rows.begin(), rows.end(), [](const HubRow& row) { return row->id == "gone"; });
    ASSERT_NE(gone, rows.end());
    const HubEntry read = source->entryOf(*gone);
    EXPECT_EQ(read.partyName, std::nullopt);
    // appendSearchText adds to what the string already holds, so it has to start empty.
    QString searched;
    source->appendSearchText(read, searched);
    // The fields are joined by single blanks, empty ones included: name, phone, note, reference,
    // mode. With no party, the first two are empty and give the two leading blanks; the empty
    // reference gives the two before "cash".
    EXPECT_EQ(searched, "  old stock  cash");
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
    // Clears the type first. GST and "Bank Transfer" together would match none of these entries.
    filters = {};
    // The method is compared by its shown name, not by the stored "bank_transfer".
    filters.method = QStringLiteral("Bank Transfer");
    EXPECT_EQ(shownIds(filters), (QStringList{"bank"}));
    // The entry found here has no paymentMode at all, and reads as "Cash".
    filters.method = QStringLiteral("Cash");
    EXPECT_EQ(shownIds(filters), (QStringList{"cash"}));
}

TEST_F(HubModel, EqualTimesShowTheGreaterIdFirst)
{
    // "z9" has the greatest id but an earlier day, so it must still come last: the id decides only
    // between equal times.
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
    // In UTC the times are 04:30, 04:30, 05:00 and 03:30. Ordered by the hour as written, "ist" at
    // 10:00 would lead and "earlier" at 09:00 would pass "later" at 05:00.
    entries = QJsonArray{
        entryJson("utc", "c1", "debit", 10, "2026-03-09T04:30:00Z"),
        entryJson("ist", "c1", "debit", 10, "2026-03-09T10:00:00+05:30"),  // the same moment as "utc"
        entryJson("later", "c2", "debit", 10, "2026-03-09T05:00:00Z", {{"remark", QStringLiteral("\u00C9COLE fees")}}),
        entryJson("earlier", "c2", "debit", 10, "2026-03-09T09:00:00+05:30"),  // 03:30 UTC
    };
    reload();
    // The tie at 04:30 UTC goes to the greater id, and "utc" is greater than "ist" as text.
    EXPECT_EQ(shownIds(HubFilters{}), (QStringList{"later", "utc", "ist", "earlier"}));

    // A query is matched as one run of text across the joined fields, not word by word. "stores
    // 98765" fits "asha stores 9876543210", but "fees cash" does not fit "fees  cash" with its two
    // blanks.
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
                  {{"category", "itemized"},
                   {"remark", "Diwali"},
                   {"lineItems", QJsonArray{obj(R"({"name": "Rice", "quantity": 1, "rate": 10})")}}}),
        entryJson("three", "c1", "debit", 30, "2026-03-08T10:00:00",
                  {{"category", "itemized"}, {"lineItems", threeLines}}),
        entryJson("noted", "c1", "credit", 5, "2026-03-07T10:00:00", {{"remark", "Paid in cash"}}),
        entryJson("bare", "c1", "credit", 5, "2026-03-06T10:00:00"),
    };
    reload();
    QStringList captions;
    const std::shared_ptr<const HubSource> source = HubSource::of(*store);
    for (const HubRow& row : source->rows())
        captions.append(partyCellCaption(source->entryOf(row)));
    // The item count comes first and is singular for one, with the note after a dot if there is
    // one. An entry without items shows its note alone, or "No note".
    EXPECT_EQ(captions, (QStringList{"1 item · Diwali", "3 items", "Paid in cash", "No note"}));
}

// What a row shows and is found by, entry by entry: the rows of a source are read from the
// store's records, so two sources of the same records read alike, and a source of records read
// again reads as the records say.
QStringList rowsRead(const HubSource& source)
{
    QStringList read;
    for (const HubRow& row : source.rows()) {
        const HubEntry entry = source.entryOf(row);
        QString searched;
        source.appendSearchText(entry, searched);
        // Ten fields joined by bars, with "-" for a missing party. An empty field leaves two bars
        // together, as in "UPI||0" for an entry without a note.
        read.append(QStringList{row->id, entry.partyName.value_or("-"), txCategoryName(entry.category), entry.mode,
                                entry.note, QString::number(entry.itemCount), entry.directionLabel,
                                entry.got ? "got" : "gave", searched, entry.day.toString(Qt::ISODate)}
                        .join('|'));
    }
    return read;
}

// The rows of a save's store follow the store's order as the reload after it brought it up to
// date: the rows, their details and their search texts are those of the records as they are now,
// with a renamed party's new name, whether or not the source before them is handed on.
TEST_F(HubModel, RowsReadTheRecordsAsTheyAreNow)
{
    customers = QJsonArray{obj(R"({"_id": "c1", "name": "Asha Stores", "phone": "9876543210"})"),
                           obj(R"({"_id": "c2", "name": "Ravi Kumar", "phone": "9000000002"})")};
    entries = QJsonArray{
        entryJson("e3", "c1", "debit", 30.10, "2026-03-09T10:00:00", {{"remark", "Rice"}}),
        entryJson("e2", "c2", "credit", 20.05, "2026-03-08T10:00:00",
                  {{"paymentMode", "upi"}, {"referenceNo", "UTR-1"}}),
        entryJson("e1", "s1", "debit", 10.25, "2026-03-07T10:00:00",
                  {{"category", "itemized"},
                   {"lineItems", QJsonArray{obj(R"({"name": "Basmati", "quantity": 2, "rate": 5})")}}}),
    };
    reload();
    // Kept past the reload on purpose: it serves below as the earlier source, whose party names
    // are by then out of date.
    const std::shared_ptr<const HubSource> first = HubSource::of(*store);
    const QStringList before = rowsRead(*first);
    // Item names follow the mode in the search text. The last row has neither note nor reference,
    // hence three blanks between the phone and "cash".
    EXPECT_EQ(before,
              (QStringList{
                  "e3|Asha Stores|simple|Cash|Rice|0|You Gave|gave|asha stores 9876543210 rice  cash|2026-03-09",
                  "e2|Ravi Kumar|simple|UPI||0|You Got|got|ravi kumar 9000000002  utr-1 upi|2026-03-08",
                  "e1|Mill Traders|itemized|Cash||1|Purchase|gave|mill traders 9123456780   cash basmati|2026-03-07",
              }));

    // A QJsonArray gives out copies, so the renamed customer has to be put back with replace().
    QJsonObject asha = customers[0].toObject();
    asha.insert("name", "Asha General Stores");
    customers.replace(0, asha);
    // Added at the end of the array but dated between "e3" and "e2", so it should turn up as the
    // second row.
    entries.append(entryJson("e9", "c2", "debit", 90.45, "2026-03-08T12:00:00", {{"remark", "Oil"}}));
    reload();
    const QStringList after = rowsRead(*HubSource::of(*store));
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(
        after[0],
        "e3|Asha General Stores|simple|Cash|Rice|0|You Gave|gave|asha general stores 9876543210 rice  cash|2026-03-09");
    EXPECT_EQ(after[1], "e9|Ravi Kumar|simple|Cash|Oil|0|You Gave|gave|ravi kumar 9000000002 oil  cash|2026-03-08");
    // The two older rows have only moved down a place: after[2] and after[3] equal before[1] and
    // before[2].
    EXPECT_EQ(after.mid(2), before.mid(1));
    // Takes the source with the old name as its predecessor. Whatever is reused from it, "Asha
    // Stores" must not come back. The raw pointer is good here because `first` lives to the end of
    // the test.
    const auto second =
        std::make_shared<const HubSource>(store->entryOrder(), store->parties(), store->payments(), first.get());
    EXPECT_EQ(rowsRead(*second), after);

    // The parties unchanged, the next source reads them as the one before it did.
    entries.append(entryJson("e10", "c1", "credit", 1, "2026-03-01T10:00:00"));
    reload();
    // This time the predecessor already has the current parties, and the result must still equal a
    // source made from the store alone.
    const HubSource kept(store->entryOrder(), store->parties(), store->payments(), second.get());
    const QStringList again = rowsRead(kept);
    EXPECT_EQ(again, rowsRead(*HubSource::of(*store)));
    // The entry of 1 March is the oldest, so it is the last row.
    EXPECT_EQ(again.constLast(),
              "e10|Asha General Stores|simple|Cash||0|You Got|got|asha general stores 9876543210   cash|2026-03-01");
}

TEST(HubCustomRange, PickingAndDismissing)
{
    const DateRange march{QDate(2026, 3, 1), QDate(2026, 3, 5)};
    // `custom` is the range held before the dialog and `picked` is its answer, where nullopt
    // stands for a dismissal.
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
        // Changes the filters in place, and both fields are checked because a pick sets both.
        // Picking 1 to 5 March from "Today" gives customRange with that range, while a dismissal
        // with that range already held leaves the two as they were.
        applyPickedRange(filters, c.picked);
        EXPECT_EQ(filters.preset, c.presetAfter) << c.name;
        EXPECT_EQ(filters.customRange, c.customAfter) << c.name;
    }
}

}  // namespace
}  // namespace transactions_test
