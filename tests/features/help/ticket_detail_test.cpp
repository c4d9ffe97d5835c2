// One ticket's sheet: the reply rules, following the store in place, closing after a question,
// and attachments, of which only web links reach the launcher.
#include "help_fixture.h"

#include "features/help/help.h"
#include "features/help/ticket_detail.h"
#include "features/help/ticket_list.h"

#include "core/detached_task.h"
#include "ui/fields/app_text_field.h"
#include "ui/inline_banner.h"
#include "ui/inline_notice.h"
#include "ui/status_badge.h"
#include "ui/tr.h"
#include "support/detached_tasks.h"

#include <QLabel>

namespace {

using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::spinUntil;

// Used both in the ticket's JSON and in the request paths, so the routes a test sets match the
// calls the sheet makes for this ticket.
const QString kId = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaa");

// Each call describes the same ticket, by the same id, in a chosen state. An answer or a reload
// built with it therefore updates the ticket already open and doesn't add a second one.
QJsonObject ticket(const QString& status, QJsonArray replies = {}, QJsonArray attachments = {})
{
    return QJsonObject{{"_id", kId},
                       {"ticketNumber", "TKT-00042"},
                       {"subject", "Balance is wrong"},
                       {"description", "Ravi's balance shows ₹0."},
                       {"category", "billing"},
                       {"status", status},
                       {"attachments", attachments},
                       {"replies", replies},
                       {"createdAt", "2026-01-14T23:30:00Z"}};
}

// The sender is passed through as written, so a test can try spellings such as "ADMIN".
QJsonObject reply(const char* sender, const char* message)
{
    return QJsonObject{
        {"sender", sender}, {"message", QString::fromUtf8(message)}, {"createdAt", "2026-01-15T09:00:00Z"}};
}

// Opens a ticket's sheet over a ticket table that shows the same store, so a test can check that a
// change made in the sheet, or a reload of the store, reaches both.
class TicketDetailTest : public HelpScreenTest {
protected:
    help::TicketDetail* openTicket(const QJsonObject& listed)
    {
        // Signing in comes first: it puts the ticket into the store, and the sheet is opened with
        // the store's own copy, not with one made for the test.
        signInWithTickets({listed});
        list = new help::TicketList(&window->widget);
        // Started detached so that the test can go on and work with the sheet while it is open.
        runDetached(showTicketDetail(&window->widget, store->tickets().first()), QStringLiteral("test sheet"));
        return waitForTopmost<help::TicketDetail>();
    }

    // The reload of the account's tickets, as after another sign-in step, with the service's list.
    void reloadWith(const QJsonObject& listed)
    {
        // The new list has to be in place before loadAccount asks for it. runSync returns when the
        // reload has finished, so the tests check the sheet right afterwards without waiting.
        server.on("GET", api("/support"), FakeResponse::ok(ticketPage({listed})));
        testing_support::runSync(store->loadAccount());
    }

    // Gives each reply as "sender: message" in one string, so that a swapped sender or a changed
    // order shows in the comparison. Cards that are hidden in the sheet are passed over.
    static QStringList bubbles(help::TicketDetail* sheet)
    {
        QStringList shown;
        for (QWidget* bubble : sheet->findChild<QWidget*>(QStringLiteral("ticketReplies"))->findChildren<AppCard*>()) {
            if (!bubble->isVisibleTo(sheet))
                continue;
            shown.append(bubble->findChild<Tr*>(QStringLiteral("replySender"))->english() + QStringLiteral(": ") +
                         bubble->findChild<QLabel*>(QStringLiteral("replyMessage"))->text());
        }
        return shown;
    }

    // Null until openTicket makes it; the window's widget owns it.
    help::TicketList* list = nullptr;
};

TEST_F(TicketDetailTest, ABlankReplySendsNothingAndTypingClearsTheMessage)
{
    help::TicketDetail* sheet = openTicket(ticket("open"));
    ASSERT_NE(sheet, nullptr);
    type(sheet->replyField()->editor(), QStringLiteral("   "));
    // Taken before the press, so that the test can later tell when the work started by the press
    // has ended.
    const int running = detachedTasksRunning();
    sheet->sendButton()->activate();
    EXPECT_TRUE(sheet->errorNotice()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->errorNotice()->message(), QStringLiteral("Please write a reply first"));
    type(sheet->replyField()->editor(), QStringLiteral("x"));
    EXPECT_FALSE(sheet->errorNotice()->isVisibleTo(sheet));
    // Without this wait an empty request list could merely mean that the request had not gone out
    // yet.
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(sheet->findChild<Tr*>(QStringLiteral("noReplies"))->isVisibleTo(sheet));
}

TEST_F(TicketDetailTest, AReplyTakesTheRepliesAndStatusOfTheAnswer)
{
    help::TicketDetail* sheet = openTicket(ticket("resolved"));
    EXPECT_TRUE(sheet->replyArea()->isVisibleTo(sheet)) << "a resolved ticket still takes replies";
    // The answer differs from what the sheet could work out by itself: the status goes from
    // resolved to in progress, and there is a second reply nobody typed here. The sheet can only
    // match it by taking over the ticket in the answer.
    server.on(
        "POST", api("/support/" + kId + "/reply"),
        FakeResponse::ok(QJsonObject{
            {"ticket", ticket("in_progress", {reply("user", "Still wrong"), reply("ADMIN", "Looking into it")})}}));
    type(sheet->replyField()->editor(), QStringLiteral("  Still wrong "));
    // Return and then the button, with nothing run in between: the two together must lead to a
    // single request, which is counted below.
    QTest::keyClick(sheet->replyField()->editor(), Qt::Key_Return);
    sheet->sendButton()->activate();
    // Checked before the event loop has run again, so the answer can't have been handled yet and
    // the sheet must be in its busy state.
    EXPECT_TRUE(sheet->sendButton()->isLoading());
    EXPECT_FALSE(sheet->closeButton()->isActionable()) << "both buttons wait while busy";
    ASSERT_TRUE(spinUntil([&] { return !sheet->sendButton()->isLoading(); }));

    const auto sent = server.requestsTo(api("/support/" + kId + "/reply"));
    ASSERT_EQ(sent.size(), 1);
    // The blanks around "  Still wrong " are trimmed off before sending, and the body holds
    // nothing but the message.
    EXPECT_EQ(sent[0].json(), (QJsonObject{{"message", "Still wrong"}}));
    EXPECT_EQ(bubbles(sheet), (QStringList{"You: Still wrong", "You: Looking into it"}))
        << "only \"admin\" exactly is support";
    EXPECT_EQ(sheet->statusBadge()->shownText(), QStringLiteral("In progress"));
    EXPECT_EQ(sheet->statusBadge()->tone(), BadgeTone::info);
    EXPECT_TRUE(sheet->replyField()->text().isEmpty());
    EXPECT_TRUE(sheet->closeButton()->isActionable());
    EXPECT_EQ(list->table()->cellFor(0, 4).text, QStringLiteral("In progress")) << "the table follows too";
}

// After a refusal the user must be able to try again: the text stays in the field, and both
// buttons work once more.
TEST_F(TicketDetailTest, ARefusedReplyShowsItsMessageAndKeepsTheText)
{
    help::TicketDetail* sheet = openTicket(ticket("open"));
    server.on("POST", api("/support/" + kId + "/reply"),
              FakeResponse::refuse(409, QStringLiteral("This ticket is closed.")));
    type(sheet->replyField()->editor(), QStringLiteral("Hello?"));
    sheet->sendButton()->activate();
    // Only the notice is waited for. The loading state is checked right after it, so it must have
    // ended by the time the message shows.
    ASSERT_TRUE(spinUntil([&] { return sheet->errorNotice()->isVisibleTo(sheet); }));
    EXPECT_EQ(sheet->errorNotice()->message(), QStringLiteral("This ticket is closed."));
    EXPECT_EQ(sheet->replyField()->text(), QStringLiteral("Hello?"));
    EXPECT_FALSE(sheet->sendButton()->isLoading());
    EXPECT_TRUE(sheet->closeButton()->isActionable());
}

TEST_F(TicketDetailTest, AStoreReloadUpdatesTheSheetInPlaceAndKeepsTheTypedReply)
{
    help::TicketDetail* sheet = openTicket(ticket("open"));
    // Typed before the reload: a sheet rebuilt from the new copy, and not updated in place, would
    // lose this text.
    type(sheet->replyField()->editor(), QStringLiteral("half a thought"));

    reloadWith(ticket("resolved", {reply("admin", "Fixed now")}));
    EXPECT_EQ(sheet->statusBadge()->shownText(), QStringLiteral("Resolved"));
    EXPECT_EQ(bubbles(sheet), QStringList{"Mintora support: Fixed now"});
    EXPECT_FALSE(sheet->findChild<Tr*>(QStringLiteral("noReplies"))->isVisibleTo(sheet));
    EXPECT_EQ(sheet->replyField()->text(), QStringLiteral("half a thought"));
    EXPECT_EQ(sheet->ticket(), store->tickets().first()) << "the reloaded copy is the one shown";

    // Closing from outside, here by a reload, must have the same effect as the sheet's own button:
    // the notice appears and the reply area goes.
    reloadWith(ticket("closed", {reply("admin", "Fixed now")}));
    EXPECT_TRUE(sheet->closedNotice()->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->replyArea()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->statusBadge()->shownText(), QStringLiteral("Closed"));
    EXPECT_EQ(sheet->statusBadge()->tone(), BadgeTone::neutral);
}

TEST_F(TicketDetailTest, CloseAsksFirstAndADismissedQuestionSendsNothing)
{
    help::TicketDetail* sheet = openTicket(ticket("open"));
    const QString closePath = api("/support/" + kId + "/close");
    // The route answers from the start, so a request wrongly sent after Cancel would be accepted
    // and counted; the zero below means that none was sent.
    server.on("PATCH", closePath, FakeResponse::ok(QJsonObject{{"ticket", ticket("closed")}}));

    const int running = detachedTasksRunning();
    sheet->closeButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return topmostButton(QStringLiteral("Cancel")) != nullptr; }));
    topmostButton(QStringLiteral("Cancel"))->activate();
    // The same sheet must come back on top, still open, not a new one.
    ASSERT_TRUE(spinUntil([&] { return topmost<help::TicketDetail>() == sheet; }));
    // Lets the cancelled press run to its end first, so that a late request would still be caught
    // by the count.
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_EQ(server.countOf("PATCH", closePath), 0);
    EXPECT_TRUE(sheet->replyArea()->isVisibleTo(sheet));

    sheet->closeButton()->activate();
    // The sheet's button and the one in the question are both labelled "Close ticket". Pressing
    // before the question is on top would press the sheet's button again and confirm nothing.
    ASSERT_TRUE(spinUntil([&] {
        return topmostButton(QStringLiteral("Close ticket")) != sheet->closeButton() &&
            topmostButton(QStringLiteral("Close ticket")) != nullptr;
    }));
    topmostButton(QStringLiteral("Close ticket"))->activate();
    ASSERT_TRUE(spinUntil([&] { return sheet->closedNotice()->isVisibleTo(sheet); }));
    EXPECT_EQ(server.countOf("PATCH", closePath), 1);
    EXPECT_FALSE(server.requestsTo(closePath).first().hasHeader("Content-Type")) << "no body";
    EXPECT_FALSE(sheet->replyArea()->isVisibleTo(sheet));
    EXPECT_EQ(list->table()->cellFor(0, 4).text, QStringLiteral("Closed"));
}

TEST_F(TicketDetailTest, AttachmentsAreLabelledAndOnlyWebLinksReachTheLauncher)
{
    // Two web links, at positions 0 and 2, and two others, at 1 and 3. Labels are given to all
    // four by their last path segment; the third has no path, and in the last "run" is the host
    // and not a path, so both read "Attachment".
    help::TicketDetail* sheet =
        openTicket(ticket("open", {},
                          {"https://files.example.com/up/shot.png", "file:///home/shop/.ssh/id_rsa",
                           "https://files.example.com", "mintora-helper://run?cmd=x"}));
    const QList<AppButton*> buttons = sheet->attachmentButtons();
    QStringList labels;
    for (AppButton* button : buttons)
        labels.append(button->label());
    ASSERT_EQ(labels, (QStringList{"shot.png", "id_rsa", "Attachment", "Attachment"}));

    buttons[0]->activate();
    ASSERT_EQ(doubles.launcher->launched.size(), 1);
    EXPECT_EQ(doubles.launcher->launched[0].toString(), QStringLiteral("https://files.example.com/up/shot.png"));
    EXPECT_TRUE(toastTexts(ToastTone::error).isEmpty());

    // The file link and the custom scheme still have buttons that can be pressed, but a press ends
    // in an error toast and the launcher is never asked.
    for (int i : {1, 3}) {
        buttons[i]->activate();
        ASSERT_TRUE(spinUntil([&] { return !toastTexts(ToastTone::error).isEmpty(); })) << i;
        EXPECT_EQ(toastTexts(ToastTone::error), QStringList{"Unable to open attachment."});
        // Cleared after each round. A toast left over from the first press would satisfy the wait
        // of the second at once, even if that press showed nothing.
        for (const ToastData& toast : AppToast::items())
            AppToast::dismiss(toast.id);
    }
    EXPECT_EQ(doubles.launcher->launched.size(), 1) << "neither the file nor the custom scheme was handed on";

    // The system could not open a web link either.
    doubles.launcher->opens = false;
    // This link has a web scheme and a host, so it may be opened; here it is the launcher that
    // reports failure, and the user sees the same message as for a link that may not be opened.
    buttons[2]->activate();
    ASSERT_TRUE(spinUntil([&] { return !toastTexts(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toastTexts(ToastTone::error), QStringList{"Unable to open attachment."});
}

TEST_F(TicketDetailTest, TheTableListsTheStoresTicketsAndARowOpensItsSheet)
{
    // The second ticket has just an id and a subject, to show what the table puts in place of the
    // fields that are absent.
    signInWithTickets(
        {ticket("in_progress"), QJsonObject{{"_id", "bbbbbbbbbbbbbbbbbbbbbbbb"}, {"subject", "No number"}}});
    auto* tickets = new help::TicketList(&window->widget);
    help::TicketTable* table = tickets->table();
    ASSERT_EQ(table->rows().size(), 2);
    // The columns in order: number, subject, category, date and status. The ticket was made at
    // 23:30 UTC on 14 January, already 05:00 on the 15th in India, so "14/01/2026" shows that the
    // date isn't moved to local time.
    const QStringList first{table->cellFor(0, 0).text, table->cellFor(0, 1).text, table->cellFor(0, 2).text,
                            table->cellFor(0, 3).text, table->cellFor(0, 4).text};
    EXPECT_EQ(first, (QStringList{"TKT-00042", "Balance is wrong", "billing", "14/01/2026", "In progress"}))
        << "a UTC time keeps its UTC date";
    EXPECT_EQ(table->cellFor(0, 4).badgeTone, BadgeTone::info);
    EXPECT_TRUE(table->cellFor(0, 4).badgeDot);
    EXPECT_EQ(table->cellFor(1, 0).text, QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbb")) << "no number: its id";
    // With no category in the JSON the ticket counts as "other".
    EXPECT_EQ(table->cellFor(1, 2).text, QStringLiteral("other"));

    // The second row is pressed because its subject differs from the first, so opening the wrong
    // ticket would show in the check below.
    table->rowPressed(1);
    auto* sheet = waitForTopmost<help::TicketDetail>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->ticket()->subject, QStringLiteral("No number"));

    // Signing out empties the store's tickets, and the table must follow without being rebuilt, or
    // it would go on listing the tickets of an account that has left.
    testing_support::runSync(store->signOutCleanup());
    EXPECT_TRUE(table->rows().isEmpty());
}

}  // namespace
