// The help page end to end against the local service program: its FAQs in Hindi, and a ticket
// raised with a picture, listed, answered and closed.
#include "help_fixture.h"

#include "features/help/faq_list.h"
#include "features/help/help_view.h"
#include "features/help/ticket_detail.h"
#include "features/help/ticket_form.h"
#include "features/help/ticket_list.h"

#include "state/account_store.h"
#include "support/encoded_image.h"
#include "support/local_session_fixture.h"
#include "ui/fields/app_text_field.h"
#include "ui/inline_banner.h"
#include "ui/inline_notice.h"
#include "ui/tokens/app_colors.h"
#include "ui/tr.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

using testing_support::runSync;
using testing_support::spinUntil;

// Runs the page, the forms and the account store against a started service program, not canned
// answers. By the time a test body runs, an account has been registered, verified and loaded in
// `store`, so the ticket calls have a signed-in account behind them.
class HelpOnLocalService : public WithHelpWindow<testing_support::LocalSessionTest> {
protected:
    void SetUp() override
    {
        // Both limits are raised before the base SetUp and startService run, so whatever those
        // calls build from `limits` already has the twenty seconds.
        limits.json = std::chrono::seconds(20);  // room for a loaded machine
        limits.upload = std::chrono::seconds(20);
        WithHelpWindow::SetUp();
        // Without a service nothing below runs: no store is installed, no account is made, and no
        // teardown step is left behind for them.
        if (!startService({}))
            return;
        AccountStore::setInstance(store);
        // The store is installed for the whole process, so it is taken out again at teardown.
        // Otherwise the next test would begin with this test's store and account.
        undoAtTearDown([] { AccountStore::setInstance(nullptr); });
        // The order matters: the number has to be registered before testCode can verify it, and
        // loadAccount reads the account which that verification signed in.
        runSync(
            store->register_(QStringLiteral("Joshi Kirana"), QStringLiteral("Meera"), QStringLiteral("9812345678")));
        runSync(store->verify(QStringLiteral("9812345678"), testCode, true));
        runSync(store->loadAccount());
    }

    // Waits as long as the request limits set in SetUp. A shorter wait could give up while a
    // request was still within its own limit.
    template <typename Predicate>
    static bool waitFor(Predicate done)
    {
        return spinUntil(done, std::chrono::seconds(20));
    }

    std::shared_ptr<AccountStore> store = AccountStore::create();
};

TEST_F(HelpOnLocalService, RaiseATicketWithAPictureSeeItListedReplyAndCloseIt)
{
    // Chosen before the page is built, because the FAQ texts are resolved once, when they arrive.
    // Setting Hindi later would leave the texts already shown as they were.
    i18n.setCode(QStringLiteral("hi"));
    auto* view = new AccountHelpView(&window->widget);
    (new QVBoxLayout(&window->widget))->addWidget(view);
    // Loading ends on failure as well as on success. That is why the next check looks for tiles
    // and prints the notice's message if there are none.
    ASSERT_TRUE(waitFor([&] { return !view->loadingFaqs(); }));
    ASSERT_FALSE(view->faqList()->tiles().isEmpty()) << view->errorNotice()->message().toStdString();
    EXPECT_EQ(view->faqList()->tiles().first()->findChild<QLabel*>(QStringLiteral("faqQuestion"))->text(),
              QStringLiteral("ग्राहक कैसे जोड़ें?"));
    i18n.setCode(QStringLiteral("en"));

    // Raised with a picture.
    const QByteArray picture = testing_support::encodedImage(8, 8, AppColors::brand, "PNG");
    // Prepared before the attach button is pressed: this stands in for the file the user would
    // pick, a real 8 by 8 PNG that the service can store.
    doubles.files->answer({{QStringLiteral("receipt.png"), picture}});
    view->findChild<AppButton*>(QStringLiteral("helpRaiseTicket"))->activate();
    auto* form = waitForTopmost<help::TicketForm>();
    ASSERT_NE(form, nullptr);
    type(form->subjectField()->editor(), QStringLiteral("Receipt prints blank"));
    type(form->messageField()->editor(), QStringLiteral("The last receipt printed without the amount."));
    form->attachButton()->activate();
    ASSERT_TRUE(waitFor([&] { return form->files().size() == 1; }));
    form->submitButton()->activate();
    // Waits for either outcome, so a refusal ends the wait at once and the next line can print its
    // message instead of the test running into a bare timeout.
    ASSERT_TRUE(waitFor([&] { return form->successView() != nullptr || form->errorNotice()->isVisibleTo(form); }));
    ASSERT_NE(form->successView(), nullptr) << form->errorNotice()->message().toStdString();

    // Listed first, and opened from its success view.
    help::TicketTable* table = view->ticketList()->table();
    ASSERT_EQ(table->rows().size(), 1);
    const QString number = table->cellFor(0, 0).text;
    EXPECT_TRUE(number.startsWith(QStringLiteral("TKT-"))) << number.toStdString();
    // The test never picks a category in the form, so this is the one a ticket gets when none is
    // chosen.
    EXPECT_EQ(table->cellFor(0, 2).text, QStringLiteral("other"));
    EXPECT_EQ(table->cellFor(0, 4).text, QStringLiteral("Open"));
    form->successView()->findChild<AppButton*>(QStringLiteral("ticketView"))->activate();
    // Both conditions are needed: the detail sheet is on top, and it is the only overlay left, so
    // the form has gone. `form` is not used after this point.
    ASSERT_TRUE(waitFor([&] { return topmost<help::TicketDetail>() != nullptr && openRoutes() == 1; }));
    help::TicketDetail* sheet = topmost<help::TicketDetail>();
    ASSERT_EQ(sheet->attachmentButtons().size(), 1);
    // Only the ending is compared, so the test doesn't depend on the name under which the service
    // keeps the picture.
    EXPECT_TRUE(sheet->attachmentButtons().first()->label().endsWith(QStringLiteral(".png")));
    sheet->attachmentButtons().first()->activate();
    // The launcher is a double that records the links it is given. The host shows that the
    // attachment link leads back to the service on this machine.
    ASSERT_EQ(doubles.launcher->launched.size(), 1);
    EXPECT_EQ(doubles.launcher->launched.first().host(), QStringLiteral("127.0.0.1"));

    // A reply joins the conversation.
    type(sheet->replyField()->editor(), QStringLiteral("Any news?"));
    sheet->sendButton()->activate();
    // The reply can be in the ticket before the press has finished. Waiting for the button to stop
    // loading as well lets the checks below see the settled sheet, with its field cleared.
    ASSERT_TRUE(waitFor([&] { return sheet->ticket()->replies.size() == 1 && !sheet->sendButton()->isLoading(); }));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("replyMessage"))->text(), QStringLiteral("Any news?"));
    EXPECT_EQ(sheet->findChild<Tr*>(QStringLiteral("replySender"))->english(), QStringLiteral("You"));
    EXPECT_TRUE(sheet->replyField()->text().isEmpty());

    // Closed after the question; the service keeps it closed.
    sheet->closeButton()->activate();
    // The sheet's own button has the same label as the one in the question. Until the question is
    // on top the lookup can find the sheet's button, so the two are told apart by pointer.
    ASSERT_TRUE(waitFor([&] {
        return topmostButton(QStringLiteral("Close ticket")) != nullptr &&
            topmostButton(QStringLiteral("Close ticket")) != sheet->closeButton();
    }));
    topmostButton(QStringLiteral("Close ticket"))->activate();
    ASSERT_TRUE(waitFor([&] { return sheet->closedNotice()->isVisibleTo(sheet); }));
    EXPECT_FALSE(sheet->replyArea()->isVisibleTo(sheet));
    EXPECT_EQ(table->cellFor(0, 4).text, QStringLiteral("Closed"));
    // Reads the account again, so the closed status and the single reply below come from the
    // service and not just from what the sheet's own calls left in the store.
    runSync(store->loadAccount());
    ASSERT_EQ(store->tickets().size(), 1);
    EXPECT_EQ(store->tickets().first()->status, TicketStatus::closed);
    EXPECT_EQ(store->tickets().first()->replies.size(), 1);
    EXPECT_TRUE(sheet->closedNotice()->isVisibleTo(sheet)) << "the sheet follows the reloaded copy";
}

}  // namespace
