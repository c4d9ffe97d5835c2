/*
 * Checks legal documents on two levels: the parser and date text on hand-built JSON, then the
 * widgets that fetch a document from the scripted server. The helpers section and answer build the
 * JSON, and texts reads the labels back by object name. A content widget starts loading when it is
 * shown, so its answer has to be scripted before show(). The tests then wait for the loaded or
 * failed state before they read labels, since the answer arrives through the event loop.
 */
#include "signin_fixture.h"

#include "features/account/legal_documents.h"
#include "ui/app_button.h"
#include "ui/segmented_tabs.h"
#include "ui/tr.h"
#include "support/detached_tasks.h"

#include <QJsonArray>
#include <QLabel>
#include <QVBoxLayout>

using testing_support::FakeResponse;

namespace {

// Title and body take any JSON value, so a test can pass a plain string or an object with one
// entry per language. An undefined order leaves the key out of the section.
QJsonObject section(const QJsonValue& order, const QJsonValue& title, const QJsonValue& body = QStringLiteral("text"))
{
    QJsonObject s{{QStringLiteral("title"), title}, {QStringLiteral("body"), body}};
    if (!order.isUndefined())
        s.insert(QStringLiteral("order"), order);
    return s;
}

// Wraps the sections in the "document" object the parser looks for. The date is left out unless
// given, so a missing date and an unreadable one can be tested apart.
QJsonObject answer(QJsonArray sections, const QJsonValue& effective = QJsonValue::Undefined)
{
    QJsonObject document{{QStringLiteral("sections"), sections}};
    if (!effective.isUndefined())
        document.insert(QStringLiteral("effectiveDate"), effective);
    return QJsonObject{{QStringLiteral("document"), document}};
}

// Collects the label texts in the order findChildren visits them, which the checks on section
// order lean on. Comparing the whole list also proves that no further label of that name exists.
QStringList texts(QWidget* root, const QString& name)
{
    QStringList out;
    for (QLabel* label : root->findChildren<QLabel*>(name))
        out << label->text();
    return out;
}

}  // namespace

TEST(LegalParsing, SectionsSortByOrderWithMissingAsZeroAndUseTheEnglishEntry)
{
    // The orders 3, none and 1 sort as 0, 1 and 3, giving None, One, Three. The middle section has
    // its title per language and takes the "en" entry; its body has only "hi", which is not used
    // in its place.
    const auto doc = account::parseLegalDocument(
        answer({section(3, QStringLiteral("Three")), section(QJsonValue::Undefined, QStringLiteral("None")),
                section(1,
                        QJsonObject{{QStringLiteral("en"), QStringLiteral("One")},
                                    {QStringLiteral("hi"), QStringLiteral("एक")}},
                        QJsonObject{{QStringLiteral("hi"), QStringLiteral("केवल")}})}));
    ASSERT_EQ(doc.sections.size(), 3);
    EXPECT_EQ(doc.sections[0].title, QStringLiteral("None"));
    EXPECT_EQ(doc.sections[1].title, QStringLiteral("One"));
    EXPECT_EQ(doc.sections[1].body, QString());  // no "en" entry: empty
    EXPECT_EQ(doc.sections[2].title, QStringLiteral("Three"));
}

TEST(LegalParsing, MissingDocumentOrDataGivesAnEmptyDocument)
{
    // Three ways to have no document: null data, an object without the key, and a "document" that
    // is a number. Each must give an empty result rather than an error.
    for (const QJsonValue& data : {QJsonValue(QJsonValue::Null), QJsonValue(QJsonObject{}),
                                   QJsonValue(QJsonObject{{QStringLiteral("document"), 5}})}) {
        const auto doc = account::parseLegalDocument(data);
        EXPECT_TRUE(doc.sections.isEmpty());
        EXPECT_FALSE(doc.effectiveDate.has_value());
    }
}

// The text is day/month/year without leading zeros. A time with an offset is moved to UTC first:
// 23:30 at -05:00 on 5 March is 04:30 UTC on 6 March, hence 6/3/2025. A time without an offset
// keeps its written day, so 23:59 on 31 December stays there whatever the machine's time zone.
// Words and numbers give no date.
TEST(LegalParsing, EffectiveDateIsTheWrittenOrUtcDate)
{
    struct Case {
        QJsonValue value;
        QString expected;  // empty: no line
    };
    const QList<Case> cases{
        {QStringLiteral("2025-03-05T00:00:00.000Z"), QStringLiteral("5/3/2025")},
        {QStringLiteral("2025-03-05T23:30:00-05:00"), QStringLiteral("6/3/2025")},
        {QStringLiteral("2025-12-31T23:59:00"), QStringLiteral("31/12/2025")},
        {QStringLiteral("2025-01-09"), QStringLiteral("9/1/2025")},
        {QStringLiteral("yesterday"), QString()},
        {QJsonValue(20250305), QString()},
        {QJsonValue(QJsonValue::Undefined), QString()},
    };
    for (const Case& c : cases) {
        const auto doc = account::parseLegalDocument(answer({}, c.value));
        // No date becomes an empty string, so the cases without a line compare in the same way as
        // the others.
        const QString shown = doc.effectiveDate ? account::legalDateText(*doc.effectiveDate) : QString();
        EXPECT_EQ(shown, c.expected) << c.value.toVariant().toString().toStdString();
    }
}

// Adds nothing to the fixture; it gives the widget tests a suite name of their own.
class LegalContent : public SigninFixture {};

TEST_F(LegalContent, ShowsTheEffectiveLineAndSectionsInOrderOnce)
{
    // The sections are sent in the order 2, 1, so the titles can only come out as First, Second if
    // the widget shows them sorted.
    server.on("GET", api("/legal/privacy_policy"),
              FakeResponse::ok(answer({section(2, QStringLiteral("Second"), QStringLiteral("<b>kept</b>")),
                                       section(1, QStringLiteral("First"))},
                                      QStringLiteral("2025-03-05T00:00:00.000Z"))));
    // The flag picks the document: true asks for the privacy policy, false for the terms of
    // service.
    auto* content = new PublishedLegalContent(true, window.get());
    EXPECT_EQ(server.requests().size(), 0);  // nothing before it is shown
    content->show();
    ASSERT_TRUE(waitFor([&] { return content->state() == PublishedLegalContent::State::loaded; }));
    EXPECT_EQ(texts(content, QStringLiteral("legalEffective")), QStringList{QStringLiteral("Effective from 5/3/2025")});
    EXPECT_EQ(texts(content, QStringLiteral("legalSectionTitle")),
              (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    const auto bodies = content->findChildren<QLabel*>(QStringLiteral("legalSectionBody"));
    ASSERT_EQ(bodies.size(), 2);
    // The body of "Second" contains tags. As plain text they stay visible characters and are not
    // turned into bold type.
    EXPECT_EQ(bodies[1]->textFormat(), Qt::PlainText);
    EXPECT_TRUE(texts(content, QStringLiteral("legalEmpty")).isEmpty());

    // Hiding and showing it again (a rebuild of the page) asks nothing more.
    content->hide();
    content->show();
    // Without this wait a second load could still be on its way when the requests are counted.
    ASSERT_TRUE(testing_support::detachedTasksEnd());  // a load it started has ended
    EXPECT_EQ(server.countOf("GET", api("/legal/privacy_policy")), 1);
}

TEST_F(LegalContent, NoSectionsAndNoDateShowOnlyTheEmptyText)
{
    // An answer without a document counts as loaded, not as failed: the page shows its empty text
    // and offers no date line.
    server.on("GET", api("/legal/terms_of_service"), FakeResponse::ok(QJsonObject{}));
    auto* content = new PublishedLegalContent(false, window.get());
    content->show();
    ASSERT_TRUE(waitFor([&] { return content->state() == PublishedLegalContent::State::loaded; }));
    EXPECT_EQ(texts(content, QStringLiteral("legalEmpty")),
              QStringList{QStringLiteral("No published sections are available.")});
    EXPECT_TRUE(texts(content, QStringLiteral("legalEffective")).isEmpty());
}

TEST_F(LegalContent, FailureShowsTheErrorAndRetryFetchesAgain)
{
    // The first request gets the 500 and the next one the document, so the retry needs no new
    // script.
    server.onSequence("GET", api("/legal/privacy_policy"),
                      {FakeResponse::refuse(500, QStringLiteral("Server <down>")),
                       FakeResponse::ok(answer({section(1, QStringLiteral("Back"))}))});
    auto* content = new PublishedLegalContent(true, window.get());
    content->show();
    ASSERT_TRUE(waitFor([&] { return content->state() == PublishedLegalContent::State::failed; }));
    // The service's own message is put after the program's words, with its angle brackets intact.
    EXPECT_EQ(texts(content, QStringLiteral("legalFailure")),
              QStringList{QStringLiteral("Could not load the published document: Server <down>")});
    auto* retry = content->findChild<AppButton*>(QStringLiteral("legalRetry"));
    ASSERT_TRUE(retry);
    retry->activate();
    // Read straight after the press: the state must change before any answer can arrive.
    EXPECT_EQ(content->state(), PublishedLegalContent::State::loading);
    ASSERT_TRUE(waitFor([&] { return content->state() == PublishedLegalContent::State::loaded; }));
    EXPECT_EQ(texts(content, QStringLiteral("legalSectionTitle")), QStringList{QStringLiteral("Back")});
    EXPECT_EQ(server.countOf("GET", api("/legal/privacy_policy")), 2);
}

TEST_F(LegalContent, TheFailureAndTheDateReadAsWholeSentencesInMarathi)
{
    i18n.setCode(QStringLiteral("mr"));
    // A dropped connection brings no message from the service, so both halves of the sentence are
    // the program's own and must appear in Marathi.
    server.on("GET", api("/legal/privacy_policy"), FakeResponse::drop());
    auto* content = new PublishedLegalContent(true, window.get());
    content->show();
    ASSERT_TRUE(waitFor([&] { return content->state() == PublishedLegalContent::State::failed; }));
    EXPECT_EQ(texts(content, QStringLiteral("legalFailure")),
              QStringList{QStringLiteral("प्रकाशित दस्तऐवज लोड करता आला नाही: Mintora शी संपर्क होऊ शकला नाही. "
                                         "तुमचे कनेक्शन तपासा आणि पुन्हा प्रयत्न करा.")});
    // Replaces the dropped answer before the retry asks again. The document has a date but no
    // sections, as only the date line matters here.
    server.on("GET", api("/legal/privacy_policy"),
              FakeResponse::ok(answer({}, QStringLiteral("2026-01-01T00:00:00Z"))));
    content->findChild<AppButton*>(QStringLiteral("legalRetry"))->activate();
    ASSERT_TRUE(waitFor([&] { return content->state() == PublishedLegalContent::State::loaded; }));
    // The date before the words, as Marathi says it.
    EXPECT_EQ(texts(content, QStringLiteral("legalEffective")), QStringList{QStringLiteral("1/1/2026 पासून लागू")});
}

TEST_F(LegalContent, ASectionTitleIsShownAsTheServiceSentItInEveryLanguage)
{
    // "Terms" is also one of the program's own texts; the document's heading is not it.
    i18n.setCode(QStringLiteral("hi"));
    server.on("GET", api("/legal/privacy_policy"), FakeResponse::ok(answer({section(1, QStringLiteral("Terms"))})));
    auto* content = new PublishedLegalContent(true, window.get());
    content->show();
    ASSERT_TRUE(waitFor([&] { return content->state() == PublishedLegalContent::State::loaded; }));
    EXPECT_EQ(texts(content, QStringLiteral("legalSectionTitle")), QStringList{QStringLiteral("Terms")});
    // The labels are already on show when the language changes, so this covers the retranslation
    // of existing text as well as its first display.
    i18n.setCode(QStringLiteral("mr"));
    EXPECT_EQ(texts(content, QStringLiteral("legalSectionTitle")), QStringList{QStringLiteral("Terms")});
}

TEST_F(LegalContent, EachTabSwitchFetchesTheChosenDocument)
{
    server.on("GET", api("/legal/privacy_policy"), FakeResponse::ok(answer({section(1, QStringLiteral("P"))})));
    server.on("GET", api("/legal/terms_of_service"), FakeResponse::ok(answer({section(1, QStringLiteral("T"))})));
    auto* view = new LegalDocumentsView(window.get());
    view->show();
    // Asks the view for its content on every call, since a tab switch may put another widget
    // there. Until that one is loaded the result is empty, and value(0) also gives an empty string
    // when there is no title, so waitFor simply goes on.
    auto loadedTitle = [&] {
        PublishedLegalContent* c = view->content();
        return c && c->state() == PublishedLegalContent::State::loaded
            ? texts(c, QStringLiteral("legalSectionTitle")).value(0)
            : QString();
    };
    ASSERT_TRUE(waitFor([&] { return loadedTitle() == QStringLiteral("P"); }));
    auto* tabs = view->findChild<SegmentedTabsBase*>(QStringLiteral("legalTabs"));
    ASSERT_TRUE(tabs);
    tabs->segmentWidget(1)->activate();
    // The choice changes with the press itself; only the text has to be waited for.
    EXPECT_FALSE(view->showsPrivacyPolicy());
    ASSERT_TRUE(waitFor([&] { return loadedTitle() == QStringLiteral("T"); }));
    tabs->segmentWidget(0)->activate();
    ASSERT_TRUE(waitFor([&] { return loadedTitle() == QStringLiteral("P"); }));
    ASSERT_TRUE(testing_support::detachedTasksEnd());
    // The privacy policy is fetched at the start and again on the return to its tab, the terms
    // once: a switch back does not reuse the earlier answer.
    EXPECT_EQ(server.countOf("GET", api("/legal/privacy_policy")), 2);
    EXPECT_EQ(server.countOf("GET", api("/legal/terms_of_service")), 1);
}
