// The search screen's state without widgets: the recent searches, reading the service's answer,
// and the request's timing and staleness against the scripted service.
#include "features/search/search_answer.h"
#include "features/search/search_model.h"
#include "features/search/search_recents.h"

#include "core/state_error.h"
#include "support/detached_tasks.h"
#include "support/fake_hold.h"
#include "support/fake_service_fixture.h"
#include "support/json_literal.h"
#include "support/manual_debounce.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using search::Item;
using search::Kind;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::obj;
using testing_support::spin;
using testing_support::spinUntil;

namespace {

// The whole list is compared, so order, trimming, spelling and the cap are all checked at once.
// Six texts fit: recording "r1" to "r7" drops "r1", the oldest. Recording a text again moves it to
// the front without costing another its place, as "r1" to "r6" and then "r1" shows. The comparison
// is case-sensitive, so "Tea" and "tea" both stay.
TEST(SearchRecentsTest, KeepsSixDistinctTrimmedTextsNewestFirst)
{
    struct Case {
        QStringList recorded;
        QStringList items;
    };
    // Length is judged after trimming: " b " has three characters but only one that counts, so it
    // is not kept. The last case is four bytes of UTF-8 and two UTF-16 units in a QString, so a
    // rule based on QString::size() would wrongly keep it.
    const Case cases[] = {
        {{"  tea  "}, {"tea"}},
        {{"a", " b ", "", "   "}, {}},
        {{"ab", "cd", "ab"}, {"ab", "cd"}},
        {{"Tea", "tea"}, {"tea", "Tea"}},
        {{"r1", "r2", "r3", "r4", "r5", "r6"}, {"r6", "r5", "r4", "r3", "r2", "r1"}},
        {{"r1", "r2", "r3", "r4", "r5", "r6", "r7"}, {"r7", "r6", "r5", "r4", "r3", "r2"}},
        {{"r1", "r2", "r3", "r4", "r5", "r6", "r1"}, {"r1", "r6", "r5", "r4", "r3", "r2"}},
        // One character outside the basic plane is one character.
        {{QString::fromUtf8("\xF0\x9F\x8D\xB5")}, {}},
    };
    for (const Case& c : cases) {
        SearchRecents recents;
        for (const QString& text : c.recorded)
            recents.record(text);
        EXPECT_EQ(recents.items(), c.items) << c.recorded.join('|').toStdString();
    }
}

// ---- reading the answer ----

QList<Item> parse(const char* data)
{
    return search::parseSearchAnswer(obj(data));
}

TEST(SearchAnswerTest, GroupsMapToKindsInScreenOrder)
{
    // The groups are written in an order that matches neither the expected one nor the alphabet,
    // so the screen order must come from the parser. "orders" and "notes" yield no items, and
    // "notes" is not even a list: the shape of an unknown group is not checked.
    const QList<Item> hits = parse(R"({"results": {
        "payments": [{"_id": "p1", "amount": 250, "partyName": "Ravi"}],
        "suppliers": [{"_id": "s1", "name": "Mill Traders", "phone": "98765"}],
        "estimates": [{"_id": "e1", "estimateNumber": "EST-7", "totalAmount": 1200.5}],
        "customers": [{"_id": "c1", "name": "Tea Stall", "phone": "90000"},
                      {"_id": "c2", "name": "Tea House"}],
        "bills": [{"_id": "b1", "billNumber": "INV-1", "customer": {"name": "Asha"}, "totalAmount": 90}],
        "orders": [{"_id": "x1", "name": "skipped"}],
        "notes": "not even a list"
    }})");
    // Each hit becomes one line of text so that a mismatch prints readably. A hit without a
    // subtitle leaves a trailing space, as in "Tea House ". The five-argument arg() fills all
    // places in one pass, so a "%1" inside a name would not be replaced.
    QStringList shown;
    for (const Item& hit : hits)
        shown << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(search::kindName(hit.kind), hit.id, hit.group, hit.title, hit.subtitle);
    // Grouped as the screen shows them, so the keyboard's first position is the first row.
    EXPECT_EQ(shown,
              (QStringList{
                  "parties c1 CUSTOMERS Tea Stall 90000",
                  "parties c2 CUSTOMERS Tea House ",
                  "parties s1 SUPPLIERS Mill Traders 98765",
                  "bills b1 BILLS INV-1 Asha",
                  "bills e1 ESTIMATES EST-7 ",
                  "payments p1 PAYMENTS Ravi Ravi",
              }));
    // The list comparison above does not stop the test when it fails, so the size is asserted
    // before hits are taken by index.
    ASSERT_EQ(hits.size(), 6);
    // A whole amount has no decimals, 90 giving "₹90", while 1200.5 gets a thousands separator and
    // two decimals. A customer has no amount, so its value is absent and not an empty text.
    EXPECT_EQ(hits[3].value, QString::fromUtf8("₹90"));
    EXPECT_EQ(hits[4].value, QString::fromUtf8("₹1,200.50"));
    EXPECT_FALSE(hits[0].value.has_value());
}

TEST(SearchAnswerTest, TitlesSubtitlesValuesAndIdsFallBackInOrder)
{
    struct Case {
        const char* group;
        const char* item;
        QString title;
        // True when the item offers nothing to name it and the title is the kind's label instead,
        // as for a payment that carries only an id and an amount.
        bool titleIsKindLabel;
        QString subtitle;
        // No value is different from an empty one: std::nullopt is expected when there is neither
        // a numeric amount nor a status.
        std::optional<QString> value;
        QString id;
    };
    // A null "party" is passed over, so "t1" takes both title and subtitle from the customer, and
    // its remark goes unused. Numbers are accepted as text for names and ids: 1234 becomes "1234"
    // and 42 becomes "42". A numeric amount wins over a status, which is why "d1" shows ₹1,500 and
    // not "active".
    const Case cases[] = {
        {"reminders",
         R"({"_id": "r1", "title": "Pay soon", "party": {"name": "Ravi", "phone": "9000"}, "amount": 500})", "Pay soon",
         false, "Ravi", QString::fromUtf8("₹500"), "r1"},
        {"defaulters", R"({"_id": "d1", "customer": {"name": "Asha"}, "dueAmount": 1500, "status": "active"})", "Asha",
         false, "Asha", QString::fromUtf8("₹1,500"), "d1"},
        {"transactions", R"({"_id": "t1", "party": null, "customer": {"name": "Gopal"}, "remark": "Rice"})", "Gopal",
         false, "Gopal", std::nullopt, "t1"},
        {"transactions", R"({"_id": 42, "referenceNo": "UTR9", "remark": "Tea"})", "UTR9", false, "Tea", std::nullopt,
         "42"},
        {"products", R"({"_id": "pr1", "name": 1234, "sku": "SKU-1", "rate": 40})", "1234", false, "SKU-1",
         QString::fromUtf8("₹40"), "pr1"},
        // Nothing to call it by: the kind's label.
        {"payments", R"({"_id": "p1", "amount": 10})", "Payments", true, "", QString::fromUtf8("₹10"), "p1"},
        {"bills", R"({"_id": "b1", "billNumber": null, "party": {}})", "Bills & estimates", true, "", std::nullopt,
         "b1"},
        // An amount given as text shows the status instead; without a status, nothing.
        {"payments", R"({"_id": "p2", "partyName": "Ravi", "amount": "250", "status": "completed"})", "Ravi", false,
         "Ravi", "completed", "p2"},
        {"payments", R"({"_id": "p3", "partyName": "Ravi", "amount": "250"})", "Ravi", false, "Ravi", std::nullopt,
         "p3"},
        // The first amount present decides, even when a later one is a number.
        {"bills", R"({"_id": "b2", "billNumber": "INV-2", "totalAmount": "x", "amount": 5, "status": "paid"})", "INV-2",
         false, "", "paid", "b2"},
        {"products", R"({"_id": "pr2", "name": "Soap", "status": null})", "Soap", false, "", std::nullopt, "pr2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The item is wrapped as the only entry of its group, so exactly one hit must come back
        // and the checks below can use index 0.
        QJsonObject results{{QString::fromLatin1(c.group), QJsonArray{obj(c.item)}}};
        const QList<Item> hits = search::parseSearchAnswer(QJsonObject{{"results", results}});
        ASSERT_EQ(hits.size(), 1);
        EXPECT_EQ(hits[0].title, c.title);
        EXPECT_EQ(hits[0].titleIsKindLabel, c.titleIsKindLabel);
        EXPECT_EQ(hits[0].subtitle, c.subtitle);
        EXPECT_EQ(hits[0].value, c.value);
        EXPECT_EQ(hits[0].id, c.id);
    }
}

TEST(SearchAnswerTest, AnyWrongShapeFailsTheWholeAnswer)
{
    // Missing or null results mean that nothing was found, which is not an error. A wrong type
    // under a group the parser does not know is ignored too.
    EXPECT_TRUE(search::parseSearchAnswer(obj(R"({})")).isEmpty());
    EXPECT_TRUE(search::parseSearchAnswer(obj(R"({"results": null})")).isEmpty());
    EXPECT_TRUE(search::parseSearchAnswer(obj(R"({"results": {"orders": 5}})")).isEmpty());

    // The wrong shape sits one level deeper from step to step: the data itself, the results, a
    // group, an entry, then an entry's party or customer. The last case has a good customer next
    // to a null product and must still throw, so a partly readable answer never yields some of its
    // hits.
    const QList<QJsonValue> wrong{
        QJsonValue(QJsonArray()),
        QJsonValue(QStringLiteral("results")),
        QJsonValue::Null,
        obj(R"({"results": []})"),
        obj(R"({"results": "none"})"),
        obj(R"({"results": {"customers": {"_id": "c1"}}})"),
        obj(R"({"results": {"customers": [{"_id": "c1", "name": "Ok"}, "c2"]}})"),
        obj(R"({"results": {"payments": [{"_id": "p1", "party": "c1"}]}})"),
        obj(R"({"results": {"bills": [{"_id": "b1", "party": null, "customer": ["Asha"]}]}})"),
        obj(R"({"results": {"customers": [{"_id": "c1"}], "products": [null]}})"),
    };
    for (const QJsonValue& data : wrong) {
        // QJsonDocument can hold only an object or an array at its top, so the value is wrapped in
        // an object to be printable even when it is a string or null.
        EXPECT_THROW(search::parseSearchAnswer(data), StateError)
            << QJsonDocument(QJsonObject{{"d", data}}).toJson().data();
    }
}

// ---- the model against the scripted service ----

class SearchModelTest : public testing_support::FakeServiceTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last. The recents are installed as the
        // shared instance, so what the model records can be read back from this fixture.
        FakeServiceTest::SetUp();
        SearchRecents::setInstance(&recents);
    }

    void TearDown() override
    {
        // The instance is a member of the fixture, which is destroyed after TearDown. Without this
        // reset the shared pointer would outlive the object it points to.
        SearchRecents::setInstance(nullptr);
        FakeServiceTest::TearDown();
    }

    // Answers every search with one customer named after the query.
    void answerWithTheQuery()
    {
        serve("GET", "/search", [](const FakeRequest& request) {
            QString q;
            for (const auto& [key, value] : request.query) {
                if (key == QLatin1String("q"))
                    q = value;
            }
            // The id carries the query, "abc" giving "c-abc", so a test can tell which request's
            // answer the model applied.
            const QJsonObject hit{{"_id", "c-" + q}, {"name", q}};
            return FakeResponse::ok(QJsonObject{{"results", QJsonObject{{"customers", QJsonArray{hit}}}}});
        });
    }

    QList<FakeRequest> searches() const { return server.requestsTo(testing_support::kAppApi + "/search"); }

    // Declared before the model so that it is destroyed after it.
    SearchRecents recents;
    search::SearchModel model{20ms};
};

TEST_F(SearchModelTest, SearchesTheTrimmedTextOncePerPauseAndRecordsIt)
{
    // With this clock the model's 20ms pause ends only through advance(), so 19ms must leave the
    // search pending and one more millisecond must start it, however slow the machine is.
    testing_support::ManualDebounceClock clock;
    answerWithTheQuery();
    model.setQuery("t");
    model.setQuery("te");
    model.setQuery("  tea ");
    // Pending covers the pause, loading covers the request. The two states follow each other,
    // which is why both are checked on each side of the pause.
    EXPECT_TRUE(model.searchPending());
    EXPECT_FALSE(model.loading());
    clock.advance(19ms);
    EXPECT_TRUE(model.searchPending()) << "the pause is not over yet";
    EXPECT_FALSE(model.loading());
    clock.advance(1ms);
    EXPECT_TRUE(model.loading());
    ASSERT_TRUE(spinUntil([&] { return !model.hits().isEmpty(); }));
    ASSERT_EQ(searches().size(), 1) << "one timer at a time: the earlier texts never went out";
    EXPECT_EQ(searches()[0].query, (QList<QPair<QString, QString>>{{"q", "tea"}, {"limit", "25"}}));
    EXPECT_EQ(recents.items(), QStringList{"tea"});
    EXPECT_EQ(model.hits()[0].id, "c-tea");
    EXPECT_FALSE(model.loading());

    // A text shorter than two characters clears the hits and starts nothing.
    model.setQuery(" a ");
    // " a " is one character after trimming. The hits go at once, within setQuery, so nothing is
    // waited for here.
    EXPECT_TRUE(model.hits().isEmpty());
    EXPECT_FALSE(model.searchPending());
    EXPECT_FALSE(model.searching());
    clock.advance(1h);  // no wait of an earlier text runs out late either
    EXPECT_FALSE(model.loading());
    EXPECT_EQ(searches().size(), 1);
}

TEST_F(SearchModelTest, AnAnswerOrFailureForAnOlderTextIsNeverApplied)
{
    answerWithTheQuery();
    const auto first = holdAnswers("GET", "/search");
    // Counted before the first search starts. Coming back to this number proves that the search
    // has ended. Without that, the last check on "c-abc" could pass merely because the late answer
    // had not arrived yet.
    const int running = detachedTasksRunning();
    model.setQuery("ab");
    // The request for "ab" must have reached the service while answers are still held. Holding
    // then stops for later requests only, so "abc" is answered first although it was asked second.
    ASSERT_TRUE(spinUntil([&] { return model.loading() && searches().size() == 1; }));
    stopHolding("GET", "/search");
    model.setQuery("abc");
    EXPECT_FALSE(model.loading()) << "loading falls back when the text changes";
    ASSERT_TRUE(spinUntil([&] { return !model.hits().isEmpty(); }));
    EXPECT_EQ(model.hits().size(), 1);
    EXPECT_EQ(model.hits()[0].id, "c-abc");
    first->release();
    // The first search has taken its answer in and ended.
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));
    EXPECT_EQ(model.hits()[0].id, "c-abc");

    // A failure of a request the text moved on from is not shown either.
    const auto refusal = std::make_shared<testing_support::FakeHold>();
    const auto later = std::make_shared<testing_support::FakeHold>();
    // Each request has its own hold, so the test picks the order of the answers. The longer text
    // is the one looked for, because "q=xyz" also contains "q=xy" and the reverse test would match
    // both.
    serve("GET", "/search", [refusal, later](const FakeRequest& request) {
        if (request.rawQuery.contains("q=xyz"))
            return FakeResponse::refuse(500, "Search is down").heldBy(refusal);
        return FakeResponse::ok(obj(R"({"results": {"customers": [{"_id": "c-xy"}]}})")).heldBy(later);
    });
    const int before = detachedTasksRunning();
    model.setQuery("xyz");
    ASSERT_TRUE(spinUntil([&] { return model.loading(); }));
    model.setQuery("xy");
    // Four requests in total: "ab", "abc", "xyz" and "xy".
    ASSERT_TRUE(spinUntil([&] { return searches().size() == 4; }));  // both are out
    // One task more than before must remain, because the search for "xy" is still held while the
    // one for "xyz" ends.
    refusal->release();
    // The refusal of "xyz" comes first: its search takes it in and ends.
    ASSERT_TRUE(testing_support::detachedTasksBackTo(before + 1));
    later->release();
    ASSERT_TRUE(spinUntil([&] { return !model.hits().isEmpty(); }));
    EXPECT_EQ(model.hits()[0].id, "c-xy");
    EXPECT_FALSE(model.error().has_value()) << "the refusal of \"xyz\" came first and was dropped";
    EXPECT_EQ(searches().size(), 4);
}

TEST_F(SearchModelTest, AFailureOrAWrongShapeShowsItsTextUntilTheNextChange)
{
    // The service reports success, but the party is a number, so reading the answer throws. The
    // model turns that into its own fixed message.
    serve("GET", "/search", FakeResponse::ok(obj(R"({"results": {"customers": [{"_id": "c1", "party": 7}]}})")));
    model.setQuery("ravi");
    ASSERT_TRUE(spinUntil([&] { return model.error().has_value(); }));
    EXPECT_EQ(*model.error(), "The search results could not be read.");
    EXPECT_TRUE(model.hits().isEmpty());
    // Trimmed, this is the same text as before, yet the error goes: a change of the raw text is
    // enough.
    model.setQuery("ravi ");
    EXPECT_FALSE(model.error().has_value());
}

TEST_F(SearchModelTest, SelectionStaysInsideTheChosenFacet)
{
    serve("GET", "/search", FakeResponse::ok(obj(R"({"results": {
        "customers": [{"_id": "c1", "name": "A"}, {"_id": "c2", "name": "B"}],
        "products": [{"_id": "p1", "name": "C"}]}})")));
    EXPECT_FALSE(model.moveSelection(1)) << "nothing to move through";
    model.setQuery("ab");
    ASSERT_TRUE(spinUntil([&] { return model.hits().size() == 3; }));

    // The return value says whether there are hits to move through, not whether the selection
    // moved: going up from the first hit returns true and stays at 0.
    EXPECT_TRUE(model.moveSelection(-1));
    EXPECT_EQ(model.selected(), 0);
    model.moveSelection(1);
    model.moveSelection(1);
    model.moveSelection(1);
    EXPECT_EQ(model.selected(), 2);
    EXPECT_EQ(model.selectedHit()->id, "p1");

    // Choosing a facet puts the selection back to 0, and the index then counts within that facet.
    // Two parties remain, so a step of 5 stops at index 1, which is "c2". The counts ignore the
    // facet, and std::nullopt asks for the total.
    model.setKindFilter(Kind::parties);
    EXPECT_EQ(model.selected(), 0);
    model.moveSelection(5);
    EXPECT_EQ(model.selectedHit()->id, "c2");
    EXPECT_EQ(model.countOf(Kind::parties), 2);
    EXPECT_EQ(model.countOf(std::nullopt), 3);

    model.setKindFilter(Kind::payments);
    EXPECT_FALSE(model.moveSelection(1));
    EXPECT_FALSE(model.selectedHit().has_value());
    // The facet survives a new search; the selection does not.
    model.setKindFilter(Kind::parties);
    // The selection is moved off 0 first, otherwise the reset could not be seen. The reset comes
    // with the change of text, before any answer.
    model.moveSelection(1);
    model.setQuery("abc");
    EXPECT_EQ(model.kindFilter(), Kind::parties);
    EXPECT_EQ(model.selected(), 0);
}

}  // namespace
