// The registry search: the field's rules per mode, what each mode sends, how answers are read,
// late answers and the empty result, against the scripted service.
#include "registry_fixture.h"

#include "features/defaulters/defaulter_search.h"
#include "features/defaulters/defaulter_search_model.h"
#include "state/json_values.h"
#include "support/shown_text.h"
#include "ui/app_button.h"
#include "ui/app_panel.h"
#include "ui/empty_state.h"
#include "ui/fields/app_text_field.h"
#include "ui/inline_notice.h"
#include "ui/kpi_card.h"
#include "ui/table/table_view.h"
#include "ui/tr.h"

#include <QLineEdit>

namespace registry_test {
namespace {

using defaulters::DefaulterSearchPanel;
using defaulters::SearchMode;

// Returns the first value stored under the key. The marker for a missing key keeps it apart from a
// key sent with an empty value, so a test can prove that a parameter was not sent at all.
QString queryValue(const FakeRequest& request, const QString& key)
{
    for (const auto& [name, value] : request.query) {
        if (name == key)
            return value;
    }
    return QStringLiteral("<absent>");
}

// Runs the search panel against two routes, one for names and one for phone and Aadhaar checks.
// Each test sets the answer, types and presses through search(), then waits and reads the recorded
// requests, the panel and its two callbacks.
class DefaulterSearchTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        customers = QJsonArray{customer("c1", "Asha Stores", "9876500001")};
        reports = QJsonArray{report(1, "c1", 1200, "active", "high"), report(2, "c1", 400, "settled", "low")};
        // The reload reads the list; a name search carries "search".
        serve("GET", "/defaulters", [this](const FakeRequest& request) {
            // Both the reload and a name search read this path, so the presence of "search"
            // decides. Only name searches are recorded; otherwise the reload below would count as
            // one.
            if (queryValue(request, "search") != "<absent>") {
                searches.append(request);
                return FakeResponse::ok(QJsonObject{{"defaulters", nameAnswer}});
            }
            // The reports are all on the first page and later pages are empty, so reading page by
            // page comes to an end.
            return FakeResponse::ok(QJsonObject{{"defaulters", pageOf(request) <= 1 ? reports : QJsonArray()}});
        });
        serve("GET", "/defaulters/check", [this](const FakeRequest& request) {
            checks.append(request);
            return FakeResponse::ok(QJsonObject{{"reports", checkAnswer}});
        });
        // The store is loaded before the panel is built, so the shop's own figures and customers
        // are there from the start.
        reload();
        // The window is the panel's parent and deletes it, so the fixture keeps a plain pointer.
        panel = new DefaulterSearchPanel(
            store, [this](const DefaulterPtr& r) { opened.append(r->id); },
            [this](std::optional<QString> partyId) { declared.append(partyId); }, &w.widget);
        panel->setGeometry(0, 0, 1300, 850);
        panel->show();
    }

    // Acts as a user would: the text is typed key by key, so the field's own input rules apply to
    // it. It returns right after the press, and the answer has to be awaited.
    void search(SearchMode mode, const QString& text)
    {
        // A mode change also drops the search in progress, so the mode is set only when it
        // differs.
        if (panel->mode() != mode)
            panel->setMode(mode);
        auto* edit = panel->field()->findChild<QLineEdit*>();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::mouseClick(panel->searchButton(), Qt::LeftButton);
    }

    // Also true before any request has gone out, so the waits pair it with a request count or an
    // error.
    bool answered() const { return !panel->busy(); }

    // What the service returns for a name search and, in the next field, for a check. Both start
    // empty, which gives the "nothing found" result unless a test fills them.
    QJsonArray nameAnswer;
    QJsonArray checkAnswer;
    QList<FakeRequest> searches;
    QList<FakeRequest> checks;
    DefaulterSearchPanel* panel = nullptr;
    QStringList opened;
    // One entry per press on the declaration; nullopt means that no customer was passed along.
    QList<std::optional<QString>> declared;
};

TEST(DefaulterSearchRules, TheFieldIsCheckedPerMode)
{
    // Blank text gets the same message in each mode tried, before any length is looked at: an
    // empty Aadhaar number is "Enter something to search", while 11 digits get the 12-digit
    // message. Spaces alone count as blank, but spaces around a name are accepted.
    const struct {
        SearchMode mode;
        const char* text;
        std::optional<QString> error;
    } cases[] = {
        {SearchMode::name, "", QStringLiteral("Enter something to search")},
        {SearchMode::name, "   ", QStringLiteral("Enter something to search")},
        {SearchMode::name, " Ravi ", std::nullopt},
        {SearchMode::phone, "987654321", QStringLiteral("Enter a 10-digit mobile number")},
        {SearchMode::phone, "9876543210", std::nullopt},
        {SearchMode::aadhaar, "12345678901", QStringLiteral("Enter a 12-digit Aadhaar number")},
        {SearchMode::aadhaar, "123456789012", std::nullopt},
        {SearchMode::aadhaar, "", QStringLiteral("Enter something to search")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing_support::shown(defaulters::searchFieldError(c.mode, QString::fromUtf8(c.text))), c.error)
            << c.text;
}

TEST(DefaulterSearchRules, AnswersAreReadWithTheirFallbacks)
{
    // The customer may be an object with its own id and name, or only an id. The third item has no
    // "_id" and is still kept, with an empty id, so one incomplete report does not cost the user
    // the others.
    const QJsonArray items{
        obj(R"({"_id": "a1", "customer": {"_id": "c9", "name": "Object Name"}, "status": "legal", "severity": "medium",
                "dueAmount": 250.5, "daysOverdue": 12.9})"),
        obj(R"({"_id": "a2", "customer": "c1", "status": "LEGAL", "customerName": "Given Name"})"),
        obj(R"({"customer": "zz", "status": "settled", "severity": "critical"})"),
    };
    const QList<DefaulterPtr> read = defaulters::readSearchResults(QJsonObject{{"reports", items}}, "reports");
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0]->partyId, "c9");
    EXPECT_EQ(read[0]->status, "Legal");
    EXPECT_EQ(read[0]->severity, "Medium");
    EXPECT_EQ(read[0]->dueAmount, 250.5);
    EXPECT_EQ(read[0]->daysOverdue, 12) << "fractions dropped";
    EXPECT_EQ(defaulters::resultCustomerName(*read[0], nullptr), UiText::asIs("Object Name"));
    EXPECT_EQ(read[1]->partyId, "c1");
    // "LEGAL" is not matched to "legal" and falls back to Active; the missing severity on the same
    // item falls back to Low.
    EXPECT_EQ(read[1]->status, "Active") << "only the lower-case word counts";
    EXPECT_EQ(read[1]->severity, "Low");
    EXPECT_EQ(defaulters::resultCustomerName(*read[1], nullptr), UiText::asIs("Given Name"));
    EXPECT_EQ(read[2]->id, "");
    EXPECT_EQ(read[2]->status, "Settled");
    // No name in the answer and no party given leaves the fallback. It is a translatable text,
    // unlike the names above, which are shown as they are.
    EXPECT_EQ(defaulters::resultCustomerName(*read[2], nullptr), UiText(u"Unknown customer"));
    auto party = std::make_shared<Party>();
    party->name = QStringLiteral("Shop Party");
    EXPECT_EQ(defaulters::resultCustomerName(*read[2], party), UiText::asIs("Shop Party")) << "a name is data";

    // A list key that is absent reads as no results; a bad amount or item fails the answer.
    EXPECT_TRUE(defaulters::readSearchResults(QJsonObject(), "reports").isEmpty());
    // A number in quotes is not converted, true is not taken as 1, and an item must be an object.
    // Each of these throws for the whole answer instead of skipping the item.
    for (const char* bad :
         {R"({"reports": [{"dueAmount": "12"}]})", R"({"reports": [{"daysOverdue": true}]})", R"({"reports": [7]})"})
        EXPECT_THROW(defaulters::readSearchResults(obj(bad), "reports"), json::FormatError) << bad;
}

TEST_F(DefaulterSearchTest, DigitsGoUnchangedUnderTheirModesKey)
{
    // The space and the letter are dropped while typing, so "98765 43210x" becomes the ten digits
    // 9876543210 and passes the length check.
    search(SearchMode::phone, QStringLiteral("98765 43210x"));
    ASSERT_TRUE(spinUntil([&] { return checks.size() == 1 && answered(); }));
    EXPECT_EQ(panel->field()->text(), "9876543210") << "only digits can be typed";
    EXPECT_EQ(queryValue(checks[0], "phone"), "9876543210");
    EXPECT_EQ(queryValue(checks[0], "aadhaar"), "<absent>");

    search(SearchMode::aadhaar, QStringLiteral("123412341234"));
    ASSERT_TRUE(spinUntil([&] { return checks.size() == 2 && answered(); }));
    EXPECT_EQ(queryValue(checks[1], "aadhaar"), "123412341234");

    // A short number is refused at the field; nothing is sent: the press starts no search.
    const int running = detachedTasksRunning();
    search(SearchMode::phone, QStringLiteral("98765"));
    // A request that had just been started would not have reached the service yet, so the request
    // count alone could pass too early. An unchanged number of running tasks right after the press
    // shows that no search began.
    EXPECT_EQ(detachedTasksRunning(), running);
    EXPECT_FALSE(panel->busy());
    EXPECT_EQ(checks.size(), 2);
    EXPECT_EQ(panel->field()->errorText(), std::optional<QString>("Enter a 10-digit mobile number"));
}

TEST_F(DefaulterSearchTest, ANameWithPlusAndAmpersandReachesTheServiceIntact)
{
    // The outer spaces are trimmed, the inner ones kept. In a query string a bare "+" may be read
    // as a space and a bare "&" starts a new parameter, so both must be encoded to arrive as
    // typed.
    search(SearchMode::name, QStringLiteral("  A+B & Sons  "));
    ASSERT_TRUE(spinUntil([&] { return searches.size() == 1 && answered(); }));
    EXPECT_EQ(queryValue(searches[0], "search"), "A+B & Sons");
    EXPECT_EQ(queryValue(searches[0], "limit"), "100");
    EXPECT_TRUE(panel->searched());
    auto* empty = panel->resultsView()->findChild<EmptyState*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleLabel()->english(), "No matching reports found");
}

TEST_F(DefaulterSearchTest, AModeChangeDuringACheckFreesTheButtonAndDropsTheLateAnswer)
{
    checkAnswer = QJsonArray{report(7, "c1", 999, "active", "high")};
    // Holding the answer keeps the check in progress for as long as the test needs, so the busy
    // state can be read without a race.
    const auto hold = holdAnswers("GET", "/defaulters/check");
    const int running = detachedTasksRunning();
    search(SearchMode::phone, QStringLiteral("9876500001"));
    ASSERT_TRUE(spinUntil([&] { return checks.size() == 1; }));
    EXPECT_TRUE(panel->busy());
    EXPECT_FALSE(panel->searchButton()->isActionable());
    EXPECT_EQ(panel->searchButton()->label(), "Searching…");

    // The button must be free at once, without waiting for the old check, and the field is emptied
    // because a phone number means nothing in name mode.
    panel->setMode(SearchMode::name);
    EXPECT_FALSE(panel->busy());
    EXPECT_TRUE(panel->searchButton()->isActionable());
    EXPECT_EQ(panel->searchButton()->label(), "Search");
    EXPECT_EQ(panel->field()->text(), "");
    hold->release();  // the check's answer comes after the mode change
    // Waits until the old check has really finished. Without this the expectations below would
    // hold simply because the answer had not been handled yet.
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));
    EXPECT_FALSE(panel->searched()) << "the check's answer came after the mode change";
    EXPECT_EQ(panel->resultsView(), nullptr);
}

TEST_F(DefaulterSearchTest, AnEmptyCheckOffersTheDeclarationWithNoCustomer)
{
    // The check's answer is left empty, so the number is unknown to the service and the empty
    // state carries an action.
    search(SearchMode::phone, QStringLiteral("9000000000"));
    ASSERT_TRUE(spinUntil([&] { return panel->searched(); }));
    auto* empty = panel->resultsView()->findChild<EmptyState*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleLabel()->english(), "No defaulter reports found for this number");
    ASSERT_NE(empty->action(), nullptr);
    EXPECT_EQ(empty->action()->label(), "Declare a defaulter");
    QTest::mouseClick(empty->action(), Qt::LeftButton);
    // The search knows only a number and no party, so the callback gets nullopt and not an empty
    // id.
    EXPECT_EQ(declared, QList<std::optional<QString>>{std::nullopt});
}

TEST_F(DefaulterSearchTest, CheckResultsShowTheReporterAndOpenOnlyRowsWithAnId)
{
    // The first row is about a party the shop does not have, so its name and reporter must come
    // from the answer. The second has neither, nor an id: its name comes from the shop's customer
    // c1 and its reporter from a general text.
    QJsonObject other = report(9, "x1", 700, "legal", "medium");
    other.insert("customerName", "Ravi Kumar");
    other.insert("reportedBy", "Shree Stores");
    QJsonObject noId = report(10, "c1", 300, "active", "low");
    noId.remove("_id");
    checkAnswer = QJsonArray{other, noId};
    search(SearchMode::phone, QStringLiteral("9876500001"));
    ASSERT_TRUE(spinUntil([&] { return panel->searched(); }));
    auto* table = panel->resultsView()->findChild<AppTable<DefaulterPtr>*>();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows().size(), 2);
    EXPECT_EQ(table->cellFor(0, 0).text, "Ravi Kumar");
    EXPECT_EQ(table->cellFor(0, 0).secondary, "Shree Stores");
    EXPECT_EQ(table->cellFor(1, 0).text, "Asha Stores") << "the shop's own party";
    EXPECT_EQ(table->cellFor(1, 0).secondary, "A Mintora shopkeeper");
    EXPECT_EQ(table->cellFor(0, 3).text, "Legal action");

    // The row without an id is pressed first, while the list is still empty, so any entry would
    // have to come from that press.
    table->rowPressed(1);
    EXPECT_TRUE(opened.isEmpty()) << "a row without an id opens nothing";
    table->rowPressed(0);
    EXPECT_EQ(opened, QStringList{remoteId(9)});
}

TEST_F(DefaulterSearchTest, AnUnreadableAnswerFailsWithTheBannerAndFiguresStayTheShops)
{
    auto figures = [&] {
        return QStringList{panel->kpi(0)->valueLabel()->text(), panel->kpi(1)->valueLabel()->text(),
                           panel->kpi(2)->valueLabel()->text()};
    };
    // Two reports, one of them active, and 1,200 due. The 400 of the settled report is left out of
    // the amount.
    const QStringList before{"2", "1", "₹1,200"};
    EXPECT_EQ(figures(), before);
    // The amount is a word, so reading the answer throws. The panel must turn that into its banner
    // and leave the busy state, or the user could not search again.
    checkAnswer = QJsonArray{obj(R"({"_id": "a1", "dueAmount": "lots"})")};
    search(SearchMode::phone, QStringLiteral("9876500001"));
    ASSERT_TRUE(spinUntil([&] { return answered() && panel->error().has_value(); }));
    EXPECT_EQ(*panel->error(), "The server returned an unreadable record.");
    EXPECT_TRUE(panel->errorNotice()->isVisibleTo(panel));
    EXPECT_FALSE(panel->searched());
    EXPECT_TRUE(panel->searchButton()->isActionable());
    EXPECT_EQ(figures(), before) << "the figures count the shop's own reports";

    // A readable answer clears the banner. Its active report of 999 belongs to the search and must
    // not move the figures, which would otherwise read 3, 2 and ₹2,199.
    checkAnswer = QJsonArray{report(7, "c1", 999, "active", "high")};
    search(SearchMode::phone, QStringLiteral("9876500001"));
    ASSERT_TRUE(spinUntil([&] { return panel->searched(); }));
    EXPECT_FALSE(panel->errorNotice()->isVisibleTo(panel));
    EXPECT_EQ(figures(), before);
}

}  // namespace
}  // namespace registry_test
