// The help page: FAQs read once per opening in the language of that moment, their search and
// tiles, the failure notice, the contact cards and their copy dialog, and what raises a ticket.
#include "help_fixture.h"

#include "features/help/contact_cards.h"
#include "features/help/faq_list.h"
#include "features/help/help_view.h"
#include "features/help/ticket_form.h"

#include "ui/dropdown.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/inline_notice.h"
#include "ui/tr.h"
#include "support/fake_hold.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using testing_support::FakeResponse;
using testing_support::spinUntil;

// Takes raw JSON values so that a test can give a text by language, a plain string, or Undefined.
// QJsonObject drops a key whose value is Undefined, so that last one makes an entry without the
// key.
QJsonObject faq(QJsonValue question, QJsonValue answer)
{
    return QJsonObject{{"question", question}, {"answer", answer}};
}

QJsonObject faqAnswer(QJsonArray faqs)
{
    return QJsonObject{{"faqs", faqs}};
}

// Starts each test signed in with no tickets and with an empty column in the window, into which
// the test opens one or more help pages. The FAQ answer must be set on `server` before a page is
// opened.
class HelpViewTest : public HelpScreenTest {
protected:
    void SetUp() override
    {
        HelpScreenTest::SetUp();
        signInWithTickets({});
        // Made once here and not in openPage, because a widget holds only one layout and some
        // tests open several pages.
        column = new QVBoxLayout(&window->widget);
    }

    // Returns while the FAQs may still be on their way, for tests that look at the page before the
    // answer. The window's widget is the parent and so owns the page, unless a test deletes it
    // earlier.
    AccountHelpView* openPage()
    {
        auto* view = new AccountHelpView(&window->widget);
        column->addWidget(view);
        return view;
    }

    // Opens the page and waits for its FAQs (or their failure).
    AccountHelpView* openLoaded()
    {
        // The wait is an EXPECT because an ASSERT can't be used in a function that returns a
        // value. After a timeout the test therefore goes on with a page that is still loading.
        AccountHelpView* view = openPage();
        EXPECT_TRUE(spinUntil([&] { return !view->loadingFaqs(); }));
        return view;
    }

    int count(const QByteArray& method, const QString& path) const { return server.countOf(method, api(path)); }

    // Reads the question labels in tile order, so a comparison checks the texts, their number and
    // their order together.
    static QStringList questions(help::FaqList* list)
    {
        QStringList shown;
        for (help::FaqTile* tile : list->tiles())
            shown.append(tile->findChild<QLabel*>(QStringLiteral("faqQuestion"))->text());
        return shown;
    }

    // A tile counts as open only if it says so and its answer is visible within it, so a tile
    // whose state and label disagree is reported as closed. isVisibleTo doesn't depend on the
    // window itself being on screen.
    static QList<bool> openTiles(help::FaqList* list)
    {
        QList<bool> open;
        for (help::FaqTile* tile : list->tiles())
            open.append(tile->isOpen() && tile->answerLabel()->isVisibleTo(tile));
        return open;
    }

    QVBoxLayout* column = nullptr;
};

TEST_F(HelpViewTest, FaqsAreResolvedToTheLanguageOfTheMomentTheyArrive)
{
    // The four entries cover a question in Hindi, a question only in English with a Hindi answer,
    // a question only in Marathi, and plain texts with no answer key.
    server.on("GET", api("/faq"),
              FakeResponse::ok(faqAnswer({
                  faq(QJsonObject{{"en", "How do I add a customer?"}, {"hi", "ग्राहक कैसे जोड़ें?"}}, "Open Customers."),
                  faq(QJsonObject{{"en", "Is my data safe?"}}, QJsonObject{{"en", "Yes."}, {"hi", "हाँ।"}}),
                  faq(QJsonObject{{"mr", "फक्त मराठी"}}, "Plain answer"),
                  faq("Plain question", QJsonValue::Undefined),
              })));
    // Holds the answer back until release(), which gives the test a sure moment to see the page
    // before any FAQ has arrived.
    auto hold = std::make_shared<testing_support::FakeHold>();
    testing_support::holdAnswers(server, "GET", api("/faq"), hold);
    i18n.setCode(QStringLiteral("hi"));
    AccountHelpView* view = openPage();
    help::FaqList* list = view->faqList();
    EXPECT_TRUE(list->emptyState()->isVisibleTo(view)) << "until the answer arrives";
    EXPECT_EQ(list->emptyState()->titleLabel()->english(), QStringLiteral("No FAQs available yet."));

    hold->release();
    ASSERT_TRUE(spinUntil([&] { return !list->tiles().isEmpty(); }));
    // Resolved for Hindi: the second question falls back to English, and the third, having neither
    // Hindi nor English, is shown with an empty question and is not left out.
    EXPECT_EQ(questions(list), (QStringList{"ग्राहक कैसे जोड़ें?", "Is my data safe?", "", "Plain question"}));
    // The question and the answer are resolved each on its own: this entry shows an English
    // question with a Hindi answer.
    list->toggle(1);
    EXPECT_EQ(list->tiles()[1]->answerLabel()->text(), QStringLiteral("हाँ।"));
    EXPECT_FALSE(view->errorNotice()->isVisibleTo(view));

    // Resolved once: a later language change shows the same texts; the next opening reads again.
    i18n.setCode(QStringLiteral("mr"));
    EXPECT_EQ(questions(list)[0], QStringLiteral("ग्राहक कैसे जोड़ें?"));
    EXPECT_EQ(count("GET", "/faq"), 1);
    // Opens a second page beside the first, now in Marathi. The first question has no Marathi and
    // turns to English, while the third, empty before, now has its text.
    AccountHelpView* again = openLoaded();
    ASSERT_TRUE(spinUntil([&] { return !again->faqList()->tiles().isEmpty(); }));
    EXPECT_EQ(questions(again->faqList()),
              (QStringList{"How do I add a customer?", "Is my data safe?", "फक्त मराठी", "Plain question"}));
    // One request for each opening; the language change in between sent none.
    EXPECT_EQ(count("GET", "/faq"), 2);
}

TEST_F(HelpViewTest, SearchMatchesAnswersTooAndEveryChangeClosesTheOpenTile)
{
    server.on("GET", api("/faq"),
              FakeResponse::ok(faqAnswer({
                  faq("How do I create a bill?", "Turn on GST in Settings first."),
                  faq("Can I send reminders?", "Yes."),
                  faq("What about taxes?", "Bills split gst into CGST and SGST."),
                  faq("Is my data safe?", "Only your shop sees it."),
              })));
    AccountHelpView* view = openLoaded();
    help::FaqList* list = view->faqList();
    ASSERT_EQ(list->tiles().size(), 4);
    EXPECT_EQ(openTiles(list), (QList<bool>{false, false, false, false}));

    // One open at a time, by pointer and by keyboard.
    QTest::mouseClick(list->tiles()[1]->header(), Qt::LeftButton);
    EXPECT_EQ(openTiles(list), (QList<bool>{false, true, false, false}));
    QTest::mouseClick(list->tiles()[2]->header(), Qt::LeftButton);
    EXPECT_EQ(openTiles(list), (QList<bool>{false, false, true, false}));
    // The third tile is the open one, so Return on its header closes it and leaves none open: the
    // key toggles just as a click does.
    list->tiles()[2]->header()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list->tiles()[2]->header(), Qt::Key_Return);
    EXPECT_EQ(openTiles(list), (QList<bool>{false, false, false, false}));
    QTest::mouseClick(list->tiles()[0]->header(), Qt::LeftButton);
    // The first tile is open on purpose. Its entry also matches the search below and stays first,
    // so it can only be closed by the search itself and not by dropping out of the list.
    ASSERT_EQ(list->openPosition(), 0);

    // " GST " is in two answers and no question.
    type(view->faqSearch()->editor(), QStringLiteral(" GST "));
    EXPECT_EQ(questions(list), (QStringList{"How do I create a bill?", "What about taxes?"}));
    EXPECT_EQ(list->openPosition(), std::nullopt);
    EXPECT_EQ(openTiles(list), (QList<bool>{false, false}));
    // The divider follows the tiles now shown. The taxes entry was third of four in the full list
    // and is the last of two here.
    EXPECT_EQ(list->tiles().last()->findChild<QWidget*>(QStringLiteral("faqDivider")), nullptr)
        << "none after the last";
    EXPECT_NE(list->tiles().first()->findChild<QWidget*>(QStringLiteral("faqDivider")), nullptr);

    QTest::mouseClick(list->tiles()[1]->header(), Qt::LeftButton);
    // Removes the trailing blank, turning " GST " into " GST". Both trim to the same word and
    // match the same two entries, yet the open tile still closes.
    QTest::keyClick(view->faqSearch()->editor(), Qt::Key_Backspace);
    EXPECT_EQ(list->openPosition(), std::nullopt) << "any change of the text closes it";

    // Cleared first because type() is followed by no reset of its own here: the old text would
    // otherwise still be part of the search.
    view->faqSearch()->editor()->clear();
    type(view->faqSearch()->editor(), QStringLiteral("refund"));
    EXPECT_TRUE(list->tiles().isEmpty());
    EXPECT_TRUE(list->emptyState()->isVisibleTo(view));
    // An empty list has two titles: this one when a search leaves nothing, and "No FAQs available
    // yet." when there were no FAQs to search.
    EXPECT_EQ(list->emptyState()->titleLabel()->english(), QStringLiteral("No FAQs match your search"));
    EXPECT_EQ(list->emptyState()->messageLabel()->english(), QStringLiteral("Try different words, or raise a ticket."));
}

// An empty list and a missing key are ordinary answers and show no notice. A refusal shows the
// service's own message, and a "faqs" of the wrong type shows a general one. In all four cases the
// list keeps its empty state.
TEST_F(HelpViewTest, AnEmptyListAndAFailedLoadKeepTheEmptyState)
{
    struct Case {
        FakeResponse answer;
        QString notice;  // empty: none shown
    };
    const Case cases[] = {
        {FakeResponse::ok(faqAnswer({})), {}},
        {FakeResponse::ok(QJsonObject{}), {}},
        {FakeResponse::refuse(503, QStringLiteral("FAQs are being updated.")),
         QStringLiteral("FAQs are being updated.")},
        {FakeResponse::ok(QJsonObject{{"faqs", "soon"}}), QStringLiteral("The server returned an invalid response.")},
    };
    for (const Case& c : cases) {
        // Set before the page opens, because opening is what sends the request.
        server.on("GET", api("/faq"), c.answer);
        AccountHelpView* view = openLoaded();
        help::FaqList* list = view->faqList();
        EXPECT_TRUE(list->tiles().isEmpty());
        EXPECT_EQ(list->emptyState()->titleLabel()->english(), QStringLiteral("No FAQs available yet."));
        EXPECT_FALSE(list->emptyState()->messageLabel()->isVisibleTo(view)) << "no message without a search";
        EXPECT_EQ(view->errorNotice()->isVisibleTo(view), !c.notice.isEmpty()) << c.notice.toStdString();
        // Compared in the quiet cases too, where the notice must hold no text besides being
        // hidden.
        EXPECT_EQ(view->errorNotice()->message(), c.notice);
        // Removed before the next round, so that each answer is judged on a page standing alone in
        // the window.
        delete view;
    }
}

TEST_F(HelpViewTest, ContactCardsShowTheBuildsContactsAndCopyPutsExactlyTheValueOnTheClipboard)
{
    server.on("GET", api("/faq"), FakeResponse::ok(faqAnswer({})));
    AccountHelpView* view = openLoaded();
    // The tests go by position: cards 0 and 1 carry the phone number, card 2 the mail address, and
    // card 3 raises a ticket.
    const QList<help::ContactCard*> cards = view->contactCards();
    ASSERT_EQ(cards.size(), 4);
    // Gives null for a card without a value label, which is how the ticket card is recognised
    // below. Hence the null check on the first card before its text is read.
    auto valueOf = [](help::ContactCard* card) { return card->findChild<ElidedText*>(QStringLiteral("contactValue")); };
    ASSERT_NE(valueOf(cards[0]), nullptr);
    // The expected contacts are read from the cards and not written out here, so a build with
    // other contacts passes as long as the dialog, the clipboard and the toast agree with its
    // cards.
    const QString phone = valueOf(cards[0])->text();
    const QString email = valueOf(cards[2])->text();
    EXPECT_FALSE(phone.isEmpty());
    EXPECT_EQ(valueOf(cards[1])->text(), phone) << "WhatsApp and calls share the number";
    EXPECT_TRUE(email.contains(QLatin1Char('@')));
    EXPECT_EQ(valueOf(cards[3]), nullptr) << "the ticket card shows a caption";

    // "Close" copies nothing.
    cards[0]->activate();
    ASSERT_TRUE(spinUntil([&] { return openRoutes() == 1; }));
    auto* value = topmost<QWidget>()->findChild<QLabel*>(QStringLiteral("contactDialogValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), phone);
    topmost<QWidget>()->findChild<AppButton*>(QStringLiteral("contactClose"))->activate();
    ASSERT_TRUE(spinUntil([&] { return openRoutes() == 0; }));
    EXPECT_TRUE(doubles.clipboard->texts.isEmpty());

    cards[2]->activate();
    ASSERT_TRUE(spinUntil([&] { return openRoutes() == 1; }));
    EXPECT_EQ(topmost<QWidget>()->findChild<QLabel*>(QStringLiteral("contactDialogValue"))->text(), email);
    // The clipboard and the toast are checked straight after the press, so copying must happen
    // within it. Only the closing of the dialog may take a while and is waited for.
    topmost<QWidget>()->findChild<AppButton*>(QStringLiteral("contactCopy"))->activate();
    EXPECT_EQ(doubles.clipboard->texts, QStringList{email});
    EXPECT_EQ(toastTexts(ToastTone::success), QStringList{email + QStringLiteral(" copied")});
    EXPECT_TRUE(spinUntil([&] { return openRoutes() == 0; })) << "Copy closes the dialog";
    EXPECT_TRUE(doubles.launcher->launched.isEmpty()) << "nothing is dialled or mailed";
}

TEST_F(HelpViewTest, TheHeaderTheTicketCardAndStillNeedHelpEachRaiseATicket)
{
    server.on("GET", api("/faq"), FakeResponse::ok(faqAnswer({})));
    AccountHelpView* view = openLoaded();
    // The presses are kept as functions so that one loop can put all three ways through the same
    // checks. Each looks up its button only when it is called.
    const QList<std::function<void()>> presses{
        [&] { view->findChild<AppButton*>(QStringLiteral("helpRaiseTicket"))->activate(); },
        [&] { view->contactCards()[3]->activate(); },
        [&] { view->findChild<AppButton*>(QStringLiteral("stillRaiseTicket"))->activate(); },
    };
    for (const auto& press : presses) {
        press();
        ASSERT_NE(waitForTopmost<help::TicketForm>(), nullptr);
        EXPECT_EQ(openRoutes(), 1);
        // The form must be gone before the next press. If it stayed, the next round would find the
        // old form and pass without the press having opened anything, or count two overlays.
        closeOverlay(topmost<help::TicketForm>());
        ASSERT_TRUE(spinUntil([&] { return openRoutes() == 0; }));
    }
}

}  // namespace
