/*
 * Checks the fast reader of list pages against the slower path through QJsonDocument. A page goes
 * in as bytes; readListPage walks it and hands each record to a callback as a RecordView, from
 * which readEntry or readParty builds the model. The same work can be split: readListPageInfo
 * finds the count, the pages and the records' places, and readListRecords later reads the records
 * from those places in the same bytes. The tests hold both routes to the same values, the same
 * kept texts and the same refusals.
 */
#include "state/json_values.h"
#include "state/list_page.h"
#include "state/records.h"
#include "state/tx_meta.h"

#include "support/platform_doubles.h"
#include "support/zone_scope.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Collects the entries of a page in their order. Without info the caller cannot learn whether the
// page was readable, so tests of refusals pass it. A FormatError passes through to the caller, and
// info is then left untouched.
QList<LedgerEntry> entriesOf(const QByteArray& body, ListPageInfo* info = nullptr)
{
    QList<LedgerEntry> entries;
    const ListPageInfo read = readListPage(body, QLatin1StringView("transactions"),
                                           [&](const RecordView& record) { entries.append(readEntry(record)); });
    if (info)
        *info = read;
    return entries;
}

// An entry as the service writes it, with keys the application does not model, escapes, a
// number too precise for a float, Devanagari and a nested list.
const char* const kEntryText =
    R"({"_id":"65a1b2c3d4e5f60718293a4b","party":{"partyId":"65a1b2c3d4e5f60718293a40","partyType":"customer"},)"
    R"("type":"debit","totalAmount":1180.5,"transactionDate":"2026-03-05T10:20:30.000Z",)"
    R"("remark":"Rice \"Basmati\" \u0026 dal \u0930\u093e\u092e","category":"itemized","custom":{"k":[1,2.25,null,true]},)"
    R"("lineItems":[{"name":"Rice","quantity":2,"rate":500.25},{"name":"Dal","quantity":"1","rate":180}],)"
    R"("precise":0.1000000000000000055511151231257827,"big":12345678901234567890})";

// The tail lands inside "data", right after the list, so it must start with a comma or be empty.
// The default puts the page count there; other tests pass their own tail, or none.
QByteArray pageWith(const QByteArray& items, const QByteArray& tail = R"(,"pagination":{"pages":3})")
{
    return R"({"success":true,"data":{"transactions":[)" + items + "]" + tail + "}}";
}

TEST(ListPage, RecordsMatchTheQtReadersAndKeepTheirExactText)
{
    const auto doubles = testing_support::installPlatformDoubles();
    ListPageInfo info;
    // The one record is read twice from the same text, here through the page reader and below
    // through Qt's parser, and the two entries are compared field by field.
    const QList<LedgerEntry> fast = entriesOf(pageWith(kEntryText), &info);
    ASSERT_TRUE(info.readable);
    EXPECT_EQ(info.count, 1);
    EXPECT_EQ(info.pages, 3);
    ASSERT_EQ(fast.size(), 1);

    const QJsonObject object = QJsonDocument::fromJson(kEntryText).object();
    const LedgerEntry qt = readEntry(object);
    const LedgerEntry& e = fast.first();
    EXPECT_EQ(e.id, qt.id);
    EXPECT_EQ(e.partyId, "65a1b2c3d4e5f60718293a40");
    EXPECT_EQ(e.partyId, qt.partyId);
    EXPECT_EQ(e.amount, qt.amount);
    EXPECT_EQ(e.increases, qt.increases);
    EXPECT_EQ(e.date, qt.date);
    // The literal holds escapes for the quotes, the ampersand and the three Devanagari characters;
    // the note must hold the decoded characters. The fixed text guards against both readers being
    // wrong in the same way.
    EXPECT_EQ(e.note, QString::fromUtf8("Rice \"Basmati\" & dal राम"));
    EXPECT_EQ(e.note, qt.note);
    ASSERT_EQ(e.itemLines.size(), 2);
    EXPECT_EQ(e.itemLines[1].quantity, 1);  // a number sent as text
    EXPECT_EQ(e.itemLines[0].rate, qt.itemLines[0].rate);

    // The record keeps the service's own bytes but for the keys a save writes anew from its fields:
    // a save of it unchanged sends what was received.
    EXPECT_EQ(e.raw.text(),
              R"({"_id":"65a1b2c3d4e5f60718293a4b","category":"itemized","custom":{"k":[1,2.25,null,true]},)"
              R"("lineItems":[{"name":"Rice","quantity":2,"rate":500.25},{"name":"Dal","quantity":"1","rate":180}],)"
              R"("precise":0.1000000000000000055511151231257827,"big":12345678901234567890})");
    EXPECT_EQ(e.raw.object(), qt.raw.object());
    // The party is not in the kept text, so entryBody needs it handed in again.
    const QJsonObject partyRef{{QStringLiteral("partyId"), e.partyId},
                               {QStringLiteral("partyType"), QStringLiteral("customer")}};
    EXPECT_EQ(entryBody(e, partyRef), entryBody(qt, partyRef));
    // The expected body is the received object with the amounts and the date written over it. The
    // lines give 2 * 500.25 + 1 * 180 = 1180.5, the same as the total received, so all three
    // amounts agree. The date changes its form: it goes out as local time without a zone.
    QJsonObject sent = object;
    sent[QStringLiteral("totalAmount")] = 1180.5;
    sent[QStringLiteral("amount")] = 1180.5;
    sent[QStringLiteral("subtotal")] = 1180.5;
    sent[QStringLiteral("transactionDate")] = json::writeDate(e.date);
    EXPECT_EQ(entryBody(e, partyRef), sent);
}

TEST(ListPage, TransactionDetailsReadTheSameByBothPaths)
{
    const auto doubles = testing_support::installPlatformDoubles();
    // The cases mix kinds on purpose: numbers as texts, texts as numbers, nulls, attachments that
    // are no list, and a product given as an object, as a bare id or as null. Both paths have to
    // settle each of them in the same way.
    const QByteArray cases[] = {
        kEntryText,
        R"({"_id":"a","paymentMode":"bank_transfer","referenceNo":4471,"category":"gst","gstRate":"18","subtotal":100,)"
        R"("discountAmount":null,"attachments":["https://x/a.png",7,{"url":"b","size":2},[1,"c"]]})",
        R"({"_id":"b","paymentMode":"UPI","category":"GST","subtotal":null,"totalAmount":90,"attachments":"none",)"
        R"("lineItems":[{"product":{"_id":"p1","name":"Soap"},"name":"Soap","quantity":3,"rate":33.333,"gstRate":5},)"
        R"({"product":"p2","name":"Oil","unit":"litre","quantity":1,"rate":200},{"product":null,"name":"Loose"}]})",
        R"({"_id":"c","paymentMode":7,"discountAmount":12.5,"totalAmount":40})",
        R"({"_id":"d","paymentMode":null,"referenceNo":"","category":"itemized","lineItems":[]})",
    };
    // TxMeta is built from the entry alone, so this also shows that the entry's kept text still
    // carries the details that readEntry has no field for.
    for (const QByteArray& text : cases) {
        const QList<LedgerEntry> fast = entriesOf(pageWith(text));
        ASSERT_EQ(fast.size(), 1) << text.constData();
        const LedgerEntry qt = readEntry(QJsonDocument::fromJson(text).object());
        const TxMeta page = TxMeta::fromJson(fast.first());
        const TxMeta expected = TxMeta::fromJson(qt);
        EXPECT_EQ(page.category, expected.category) << text.constData();
        EXPECT_EQ(page.paymentMode, expected.paymentMode) << text.constData();
        EXPECT_EQ(page.referenceNo, expected.referenceNo) << text.constData();
        EXPECT_EQ(page.gstRate, expected.gstRate) << text.constData();
        EXPECT_EQ(page.discount, expected.discount) << text.constData();
        EXPECT_EQ(page.subtotal, expected.subtotal) << text.constData();
        EXPECT_EQ(page.lines, expected.lines) << text.constData();
        EXPECT_EQ(page.attachments, expected.attachments) << text.constData();
    }
    // What the Qt path gives, spelled out for the richest cases.
    const TxMeta gst = TxMeta::fromJson(entriesOf(pageWith(cases[1])).first());
    EXPECT_EQ(gst.paymentMode, "Bank Transfer");
    EXPECT_EQ(gst.referenceNo, "4471");
    EXPECT_EQ(gst.gstRate, 18);
    // An attachment that is no text is kept as its compact JSON. The object's keys come out
    // sorted, because QJsonObject orders them, so "size" precedes "url" although it was sent after
    // it.
    EXPECT_EQ(gst.attachments, (QStringList{"https://x/a.png", "7", R"({"size":2,"url":"b"})", R"([1,"c"])"}));
    const TxMeta lines = TxMeta::fromJson(entriesOf(pageWith(cases[2])).first());
    // The stored mode and category are matched with their case: "UPI" becomes Other and "GST"
    // becomes simple, although this record does have lines.
    EXPECT_EQ(lines.paymentMode, "Other");
    EXPECT_EQ(lines.category, TxCategory::simple);
    // The subtotal is null here, so the total of 90 stands in for it; it is not worked out from
    // the lines, which come to far more.
    EXPECT_EQ(lines.subtotal, 90);
    ASSERT_EQ(lines.lines.size(), 3);
    EXPECT_EQ(lines.lines[0].productId, "p1");
    EXPECT_EQ(lines.lines[1].unit, "litre");
    // A null product leaves the id unset, which differs from an empty id.
    EXPECT_EQ(lines.lines[2].productId, std::nullopt);
}

TEST(ListPage, PartiesReadTheSameByBothPaths)
{
    const auto doubles = testing_support::installPlatformDoubles();
    // Phone and opening balance come in the opposite kinds to those they are kept in: the number
    // must become text without an exponent, and the text "250.5" a number. The null gstin reads as
    // an empty text.
    const QByteArray text =
        R"({"_id":"p1","name":"Asha","phone":9876543210,"openingBalance":"250.5","address":{"line1":"Shop 4","city":"Pune"},)"
        R"("balance":1200,"createdAt":"2025-11-20","gstin":null})";
    QList<Party> fast;
    readListPage(R"({"data":{"customers":[)" + text + "]}}", QLatin1StringView("customers"),
                 [&](const RecordView& record) { fast.append(readParty(record, PartyKind::customer)); });
    ASSERT_EQ(fast.size(), 1);
    const Party qt = readParty(QJsonDocument::fromJson(text).object(), PartyKind::customer);
    const Party& p = fast.first();
    EXPECT_EQ(p.phone, "9876543210");
    EXPECT_EQ(p.phone, qt.phone);
    EXPECT_EQ(p.opening, 250.5);
    EXPECT_EQ(p.address, "Shop 4, Pune");
    EXPECT_EQ(p.address, qt.address);
    EXPECT_EQ(p.openingType, qt.openingType);
    EXPECT_EQ(p.createdAt, qt.createdAt);
    EXPECT_EQ(p.gstin, "");
    // The balance is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(p.serviceBalance.has_value());
    EXPECT_EQ(*p.serviceBalance, 1200);
    EXPECT_EQ(qt.serviceBalance, p.serviceBalance);
}

TEST(ListPage, EnvelopesAndPagination)
{
    struct Case {
        const char* name;
        QByteArray body;
        bool readable;
        qsizetype count;
        qint64 pages;
        // Defaults to the full read's answer, so a case names it only where the two readers
        // differ.
        bool quickReadable = readable;  // by readListPageInfo
    };
    const QByteArray one = R"({"_id":"a"})";
    // The page count is looked for in "data" first and then in the envelope, as "pages" or
    // "totalPages", and is 0 when neither has it. Absent data and a null list make a readable,
    // empty page, while a refusal by the service or broken text makes an unreadable one. The byte
    // ff cannot occur in UTF-8.
    const Case cases[] = {
        {"pages under data", pageWith(one), true, 1, 3},
        {"totalPages as text", pageWith(one, R"(,"pagination":{"totalPages":"2"})"), true, 1, 2},
        {"envelope pagination", R"({"success":true,"data":{"transactions":[{}]},"pagination":{"pages":4}})", true, 1,
         4},
        {"data pagination wins", R"({"pagination":{"pages":9},"data":{"transactions":[],"pagination":{"pages":2}}})",
         true, 0, 2},
        {"no pagination", R"({"data":{"transactions":[{},{}]}})", true, 2, 0},
        {"null list", R"({"data":{"transactions":null}})", true, 0, 0},
        {"no data", R"({"success":true})", true, 0, 0},
        {"refusal", R"({"success":false,"message":"No"})", false, 0, 0},
        {"malformed", R"({"success":true,"data":{"transactions":[{"_id":"a"})", false, 0, 0},
        {"trailing text", R"({"data":{"transactions":[]}} x)", false, 0, 0},
        {"not an object", "[1,2]", false, 0, 0},
        {"invalid UTF-8", "{\"data\":{\"transactions\":[{\"remark\":\"\xff\"}]}}", false, 0, 0},
        // The quick look does not parse the records: it takes this page, the full read does not.
        {"a malformed record", pageWith(R"({"_id":"a","paid":tru},{})"), false, 2, 3, true},
    };
    for (const Case& c : cases) {
        ListPageInfo info;
        entriesOf(c.body, &info);
        EXPECT_EQ(info.readable, c.readable) << c.name;
        const ListPageInfo quick = readListPageInfo(c.body, QLatin1StringView("transactions"));
        EXPECT_EQ(quick.readable, c.quickReadable) << c.name;
        // Count and pages are compared only for a page the reader accepted. The case with a
        // malformed record thus checks its 2 and 3 against the quick look alone.
        if (quick.readable) {
            EXPECT_EQ(quick.count, c.count) << c.name;
            EXPECT_EQ(quick.pages, c.pages) << c.name;
        }
        if (!c.readable)
            continue;
        EXPECT_EQ(info.count, c.count) << c.name;
        EXPECT_EQ(info.pages, c.pages) << c.name;
    }
    // Both refuse a list element that is not an object.
    for (const QByteArray& items : {QByteArray(R"({},7)"), QByteArray("null")}) {
        // A value of the wrong kind in well-formed JSON throws, unlike broken text, which is
        // reported through readable.
        EXPECT_THROW(entriesOf(pageWith(items)), json::FormatError) << items.constData();
        EXPECT_THROW(readListPageInfo(pageWith(items), QLatin1StringView("transactions")), json::FormatError)
            << items.constData();
    }
}

// The record thread reads a page from the places the window thread's quick look found: the same
// records, with the same texts, as a read that walks the page itself; a malformed record, which
// the quick look does not parse, fails the read, and so does a place outside the page.
TEST(ListPage, RecordsReadFromTheQuickLooksPlacesAreTheWalksRecords)
{
    const auto doubles = testing_support::installPlatformDoubles();
    // The second record has a blank before it and brackets and braces inside a text. If those were
    // counted as structure, its place would end wrongly and the third record would shift.
    const QByteArray body = pageWith(QByteArray(kEntryText) + R"(, {"_id":"b","remark":"[not {a list}]"},{})");
    std::vector<RecordPlace> places;
    const ListPageInfo info = readListPageInfo(body, QLatin1StringView("transactions"), &places);
    ASSERT_TRUE(info.readable);
    ASSERT_EQ(places.size(), 3u);

    QList<LedgerEntry> fromPlaces;
    EXPECT_TRUE(readListRecords(body, places, [&](const RecordView& record) { fromPlaces.append(readEntry(record)); }));
    const QList<LedgerEntry> walked = entriesOf(body);
    // The sizes are asserted first because the loop uses one index for both lists.
    ASSERT_EQ(fromPlaces.size(), walked.size());
    for (qsizetype i = 0; i < walked.size(); ++i) {
        EXPECT_EQ(fromPlaces[i].raw.text(), walked[i].raw.text());
        EXPECT_EQ(fromPlaces[i].id, walked[i].id);
        EXPECT_EQ(fromPlaces[i].note, walked[i].note);
        EXPECT_EQ(fromPlaces[i].itemLines.size(), walked[i].itemLines.size());
    }
    // The remark is held in the entry's note, so only the id is left in the kept text.
    EXPECT_EQ(fromPlaces[1].raw.text(), R"({"_id":"b"})");

    const QByteArray malformed = pageWith(R"({"_id":"a"},{"_id":"b","paid":tru})");
    // The vector still holds three places of the first page. They have to be replaced, not added
    // to: the old first place is longer than this whole page, and the read would then fail before
    // handing over a record.
    ASSERT_TRUE(readListPageInfo(malformed, QLatin1StringView("transactions"), &places).readable);
    qsizetype handed = 0;
    // Records are handed over as they are read, so the good first one reaches the callback before
    // the second fails. A caller has to look at the result before it keeps what it collected.
    EXPECT_FALSE(readListRecords(malformed, places, [&](const RecordView&) { ++handed; }));
    EXPECT_EQ(handed, 1);  // to be dropped by the caller

    // Two bytes before the end with a length of five runs three bytes past the page. The start
    // alone lies inside, so checking only that would not be enough.
    const RecordPlace outside[] = {{quint32(body.size() - 2), 5}};
    EXPECT_FALSE(readListRecords(body, outside, [](const RecordView&) {}));
}

// The records' texts share one block of the page's bytes: they must outlive the answer they were
// read from, and a change to one copy must leave the others as they were.
TEST(ListPage, RecordTextsOutliveTheirPageAndChangeApart)
{
    const auto doubles = testing_support::installPlatformDoubles();
    const QByteArray first = R"({"_id":"a","remark":"one"})";
    const QByteArray last = R"({"_id":"b","remark":"two"})";
    QList<RecordJson> texts;
    {
        // The block ends the life of the page's bytes, and everything after it reads the texts
        // without them. The empty tail leaves out the pagination.
        const QByteArray body = pageWith(first + "," + last, {});
        std::vector<RecordPlace> places;
        ASSERT_TRUE(readListPageInfo(body, QLatin1StringView("transactions"), &places).readable);
        ASSERT_TRUE(readListRecords(body, places, [&](const RecordView& record) { texts.append(record.json()); }));
        // The first two texts come from the places and the next two from the walk, so even indexes
        // hold the first record and odd ones the last.
        readListPage(body, QLatin1StringView("transactions"),
                     [&](const RecordView& record) { texts.append(record.json()); });
    }
    ASSERT_EQ(texts.size(), 4);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        // Here the remark is still present: json() gives the record's whole text, unlike the text
        // an entry keeps.
        EXPECT_EQ(texts[i].text(), i % 2 == 0 ? first : last);
        EXPECT_EQ(texts[i].value(QStringLiteral("_id")).toString(), i % 2 == 0 ? "a" : "b");
    }

    // The copy may share its bytes with the page's block, where the next record follows directly.
    // Appending has to move the copy to memory of its own first; written in place, "tail" would
    // run over the comma and the start of the next record.
    QByteArray changed = texts[0].text();
    changed.append("tail");
    changed[0] = '[';
    EXPECT_EQ(texts[0].text(), first);
    EXPECT_EQ(texts[1].text(), last);

    // A text of its own holds the same bytes; the page's block goes once no text holds it.
    texts[0].ownText();
    EXPECT_EQ(texts[0].text(), first);
    // A capacity equal to the size shows a buffer cut to this record, no longer a part of the
    // page's larger block.
    EXPECT_EQ(texts[0].text().capacity(), first.size());
    // Dropping the other three texts leaves none that holds the block, so the last read must be
    // served by the record's own copy.
    texts.remove(1, 3);
    EXPECT_EQ(texts[0].value(QStringLiteral("remark")).toString(), "one");
}

using testing_support::ZoneScope;

TEST(ListPage, RepeatedValuesAreSharedAndReadAsEachRecordSaysThem)
{
    const auto doubles = testing_support::installPlatformDoubles();
    const QByteArray longRemark(40, 'r');
    // The first two records repeat a party id, a remark and a date, so that values can be shared
    // between records. The second also repeats two keys inside itself, with different values.
    const QByteArray items =
        R"({"_id":"a","party":{"partyId":"65a1b2c3d4e5f60718293a40"},"remark":"Entry","type":"debit",)"
        R"("transactionDate":"2026-03-05T10:20:30.000Z"},)"
        R"({"_id":"b","party":{"partyId":"65a1b2c3d4e5f60718293a40"},"remark":"Entry","remark":"second","type":"credit",)"
        R"("type":"debit","transactionDate":"2026-03-05T10:20:30.000Z"},)"
        R"({"_id":"c","party":{"partyId":"65a1b2c3d4e5f60718293a41"},"remark":")" +
        longRemark +
        R"(",)"
        R"("transactionDate":"2026-03-05"})";
    QList<LedgerEntry> entries;
    {
        const ZoneScope india("Asia/Kolkata");
        entries = entriesOf(pageWith(items));
    }
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].partyId, entries[1].partyId);
    // Equal pointers prove that the two strings share one buffer; equal texts alone would not.
    EXPECT_EQ(entries[0].partyId.constData(), entries[1].partyId.constData());  // one copy
    EXPECT_EQ(entries[2].partyId, "65a1b2c3d4e5f60718293a41");
    EXPECT_EQ(entries[0].note.constData(), entries[1].note.constData());
    // A repeated key reads as its first occurrence, as a walk over the record finds it.
    EXPECT_EQ(entries[1].note, "Entry");
    // The first "type" of this record is credit; the debit after it is ignored.
    EXPECT_FALSE(entries[1].increases);
    EXPECT_EQ(entries[2].note, QString::fromLatin1(longRemark));
    // The zone's scope has already ended, yet the entry shows the time it was read with: 10:20:30
    // UTC plus 5:30 is 15:50:30.
    EXPECT_EQ(entries[0].date.offsetFromUtc(), 19800);
    EXPECT_EQ(entries[0].date.time(), QTime(15, 50, 30));
    EXPECT_EQ(entries[2].date.time(), QTime(0, 0));

    // The same texts under another zone are the local times of that zone.
    const ZoneScope utc("UTC");
    // The same bytes are read a second time in one process, so a date remembered by its text from
    // the first read would show here with the Indian offset.
    const QList<LedgerEntry> again = entriesOf(pageWith(items));
    ASSERT_EQ(again.size(), 3);
    EXPECT_EQ(again[0].date.offsetFromUtc(), 0);
    EXPECT_EQ(again[0].date.time(), QTime(10, 20, 30));
    EXPECT_EQ(again[0].date, entries[0].date);  // the same moment
    EXPECT_EQ(again[2].date.time(), QTime(0, 0));
    // The text with a zone names one moment everywhere. A bare day does not: midnight in India
    // comes five and a half hours before midnight in UTC.
    EXPECT_NE(again[2].date, entries[2].date);  // midnight in each zone
}

TEST(ListPage, AddressesJoinAsTheQtReaderJoinsThem)
{
    const auto doubles = testing_support::installPlatformDoubles();
    // Empty and null parts, an address with no parts at all, and parts of kinds that are no text
    // are covered along with plain ones. The long ones pass 300 characters, once as the sum of two
    // parts and once in a single part.
    const QByteArray addresses[] = {
        R"({"line1":"Shop 4","line2":"","city":"Pune","state":null,"pincode":411001})",
        R"({"line1":"A long first line of a shop's address, past any shared text","city":"Pune","pincode":"411001"})",
        R"({"line2":true,"city":{"name":"Pune"},"state":"MH"})",
        R"({})",
        // Longer than the join's own buffer, from a later part on and from the first.
        R"({"line1":")" + QByteArray(200, 'a') + R"(","line2":")" + QByteArray(100, 'b') + R"(","city":"Pune"})",
        R"({"line1":")" + QByteArray(300, 'a') + R"(","city":"Pune","pincode":"411001"})",
    };
    for (const QByteArray& address : addresses) {
        const QByteArray text = R"({"_id":"p1","address":)" + address + "}";
        QList<Party> fast;
        readListPage(R"({"data":{"customers":[)" + text + "]}}", QLatin1StringView("customers"),
                     [&](const RecordView& record) { fast.append(readParty(record, PartyKind::customer)); });
        ASSERT_EQ(fast.size(), 1) << address.constData();
        const Party qt = readParty(QJsonDocument::fromJson(text).object(), PartyKind::customer);
        EXPECT_EQ(fast.first().address, qt.address) << address.constData();
    }
    // The loop only shows that the readers agree; this fixed text shows what they agree on. The
    // empty line and the null state leave no stray commas, and the number joins as text.
    EXPECT_EQ(json::address(QJsonDocument::fromJson(addresses[0]).object()), "Shop 4, Pune, 411001");
}

TEST(ListPage, AListKeyOrLinesOfTheWrongKindFailTheRead)
{
    // An absent list counts as empty, but one of another kind is an error: taking it for an empty
    // page would hide records that were sent.
    EXPECT_THROW(entriesOf(R"({"data":{"transactions":{"_id":"a"}}})"), json::FormatError);
    EXPECT_THROW(entriesOf(R"({"data":{"transactions":[7]}})"), json::FormatError);
    EXPECT_THROW(entriesOf(R"({"data":"none"})"), json::FormatError);
    // The page's list is in order here and the fault lies inside a record. The error has to leave
    // the callback and the page read unchanged.
    EXPECT_THROW(entriesOf(pageWith(R"({"_id":"a","lineItems":"none"})")), json::FormatError);
    EXPECT_THROW(entriesOf(pageWith(R"({"_id":"a","lineItems":[1]})")), json::FormatError);
}

// Keys as the readers name them are found as a walk over the record finds them: keys of every
// length the comparison treats apart, keys that differ in one byte only, keys filed in the same
// place of the index, a repeated key and an empty one; in a record of a few keys (indexed) and in
// one of many (walked).
TEST(ListPage, KeysAreFoundAsAWalkOverTheRecordFindsThem)
{
    // Key lengths run from 0 to 17 with several on either side of 4, 8 and 16. Neighbours of the
    // same length differ in a first, middle or last byte, so a comparison that skips a byte would
    // take one for another.
    const char* const keys[] = {"",
                                "a",
                                "ab",
                                "abc",
                                "abcd",
                                "abce",
                                "aXcde",
                                "aYcde",
                                "aZcde",
                                "abcdefg",
                                "abcdefgh",
                                "abcdefgi",
                                "abcdefghi",
                                "abcdefghijklmnop",
                                "abcdefghijklmnoq",
                                "abcdefghijklmnopq",
                                "xbcdefghijklmnopq",
                                "abcdefghXjklmnopq"};
    // Most of these are as long as a present key or one byte longer, and share its beginning, so
    // neither a match on length nor one on a prefix is enough.
    const char* const absent[] = {"b",
                                  "abcf",
                                  "aWcde",
                                  "abcdefgj",
                                  "abcdefghijklmnor",
                                  "abcdefghijklmnopqr",
                                  "_id",
                                  "abcdefghijklmnopqrstuvwxyz0123456789"};
    // Each value carries its own key, so a mix-up shows in the failure which key was found
    // instead.
    QByteArray fields;
    for (const char* key : keys)
        fields += "\"" + QByteArray(key) + "\":\"v-" + QByteArray(key) + "\",";
    // A second "abcd" closes the list. The lookup below still expects "v-abcd", the first one.
    fields += R"("abcd":"second")";
    QByteArray many;
    // With these 48 the second record has 67 members against 19 in the first, which takes the
    // lookups to the walk instead of the index.
    for (int i = 0; i < 48; ++i)
        many += ",\"filler" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    for (const QByteArray& record : {"{" + fields + "}", "{" + fields + many + "}"}) {
        // Qt gives an empty object for text it cannot parse, so a slip in the building of the
        // record stops the test here.
        ASSERT_FALSE(QJsonDocument::fromJson(record).object().isEmpty());
        // The checks sit in the callback and would pass unseen if it were never called; the flag
        // catches that.
        bool read = false;
        readListPage(
            R"({"data":{"customers":[)" + record + "]}}", QLatin1StringView("customers"), [&](const RecordView& view) {
                read = true;
                for (const char* key : keys)
                    EXPECT_EQ(view.text(key), "v-" + QString::fromLatin1(key)) << key;
                for (const char* key : absent) {
                    // text() gives an empty string for an absent key as well, so has() is what
                    // tells absent from empty.
                    EXPECT_FALSE(view.has(key)) << key;
                    EXPECT_EQ(view.text(key), QString()) << key;
                }
                const QLatin1StringView comma(",");
                // The absent "b" adds neither a part nor a separator, and the parts follow the
                // order asked for.
                EXPECT_EQ(view.joinedTexts({"a", "ab", "abc", "abcd", "b", "abcdefg"}, comma),
                          "v-a,v-ab,v-abc,v-abcd,v-abcdefg");
                // Nine keys are more than one walk collects: joined one by one.
                EXPECT_EQ(view.joinedTexts({"a", "ab", "abc", "abcd", "abce", "aXcde", "aYcde", "aZcde", ""}, comma),
                          "v-a,v-ab,v-abc,v-abcd,v-abce,v-aXcde,v-aYcde,v-aZcde,v-");
            });
        EXPECT_TRUE(read);
    }
    // A key that is not a literal.
    const std::string built = std::string("abc") + "d";
    // The key only views the string, which therefore has to live through the call. The view is
    // made from a QJsonObject here, so the same lookups serve records that came through Qt.
    EXPECT_EQ(RecordView(QJsonObject{{"abcd", "x"}}).text(RecordKey(std::string_view(built))), "x");
}

}  // namespace
