// The new-ticket sheet: attach limits, field checks, the category's wire value, the multipart
// request, a refused submission, and the success view with "View ticket".
#include "help_fixture.h"

#include "features/help/help.h"
#include "features/help/ticket_detail.h"
#include "features/help/ticket_form.h"
#include "features/help/ticket_list.h"

#include "core/detached_task.h"
#include "ui/app_chip.h"
#include "ui/dropdown.h"
#include "ui/dropdown_menu.h"
#include "ui/fields/app_text_field.h"
#include "ui/inline_notice.h"
#include "ui/status_badge.h"
#include "support/detached_tasks.h"

namespace {

using testing_support::FakePart;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::ScriptedFile;
using testing_support::spinUntil;

// Looks for the first text part with this name and skips file parts, so an attachment cannot be
// mistaken for a field. A field that was not sent and one sent empty compare alike, as an empty
// string.
QString partText(const FakeRequest& request, const QString& name)
{
    for (const FakePart& part : request.parts)
        if (part.name == name && !part.isFile())
            return QString::fromUtf8(part.bytes);
    return {};
}

// The service's answer to a new ticket: what was sent, numbered TKT-<n>.
FakeResponse createdTicket(const FakeRequest& request, int number)
{
    // Echoes one made-up address per file part, in the order sent. Text parts are left out, so a
    // ticket without files gets an empty array.
    QJsonArray attachments;
    for (const FakePart& part : request.parts)
        if (part.isFile())
            attachments.append(QStringLiteral("https://files.example.com/up/") + part.fileName);
    // The id is the ticket number in hexadecimal, padded with zeros to 24 digits, while the shown
    // number stays decimal: ticket 10 has an id ending in "00a" and the number "TKT-10".
    const QJsonObject ticket{{"_id", QStringLiteral("%1").arg(number, 24, 16, QLatin1Char('0'))},
                             {"ticketNumber", QStringLiteral("TKT-%1").arg(number)},
                             {"subject", partText(request, "subject")},
                             {"description", partText(request, "description")},
                             {"category", partText(request, "category")},
                             {"status", "open"},
                             {"attachments", attachments},
                             {"createdAt", "2026-01-15T10:00:00Z"}};
    return FakeResponse::ok(QJsonObject{{"ticket", ticket}});
}

// Each test starts signed in with an empty ticket list, and posting to the support path answers
// with a numbered ticket built from the request itself. What a test later reads back from the
// store or a table therefore comes from the parts the form sent.
class TicketFormTest : public HelpScreenTest {
protected:
    void SetUp() override
    {
        HelpScreenTest::SetUp();
        signInWithTickets({});
        // The counter goes up before the answer is built, so the first ticket of a test is TKT-1.
        // The handler keeps a pointer to the fixture for that counter.
        server.on("POST", api("/support"),
                  [this](const FakeRequest& request) { return createdTicket(request, ++created); });
    }

    // Starts the sheet as a detached task, so the test can go on and work the form while the sheet
    // is open, then waits until a form is the topmost overlay. Callers check the result for null
    // before using it.
    help::TicketForm* openForm()
    {
        runDetached(showTicketSheet(&window->widget), QStringLiteral("test sheet"));
        return waitForTopmost<help::TicketForm>();
    }

    // Picks a category as a user would, by opening the dropdown and clicking the middle of a row.
    // A failed ASSERT leaves this helper only, and the calling test carries on with its next line.
    void chooseCategory(help::TicketForm* form, int index)
    {
        form->categoryField()->open();
        auto* list = waitForTopmost<ChoiceList>();
        ASSERT_NE(list, nullptr);
        const QRect row = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        // The click counts as done when the field shows the label with the same index, so the rows
        // of the list and ticketCategoryLabels() have to keep one order.
        ASSERT_TRUE(spinUntil([&] { return form->categoryField()->value() == help::ticketCategoryLabels()[index]; }));
    }

    // Goes through the editors with typed text instead of setting the fields' values, and adds to
    // whatever the caller has done before. Nothing is submitted here.
    void fill(help::TicketForm* form, const QString& subject, const QString& message)
    {
        type(form->subjectField()->editor(), subject);
        type(form->messageField()->editor(), message);
    }

    QList<FakeRequest> posts() const { return server.requestsTo(api("/support")); }

    // Number of the last ticket handed out; zero until the first post is answered.
    int created = 0;
};

TEST_F(TicketFormTest, AttachKeepsToThreeFilesOfUpToFiveMegabytes)
{
    help::TicketForm* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->attachButton()->label(), QStringLiteral("Attach Screenshot / File"));

    // The picker's answer has to be scripted before the press that asks for it. The upper-case
    // "b.PDF" is there to show that the extension check ignores case.
    doubles.files->answer({{"a.png", "png-a"}, {"b.PDF", "pdf-b"}});
    form->attachButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return form->files().size() == 2; }));
    // The picker is asked for the allowed extensions in lower case and for several files at once.
    const platform::FilePickRequest asked = doubles.files->requests.first();
    EXPECT_EQ(asked.extensions, (QStringList{"jpg", "jpeg", "png", "webp", "pdf"}));
    EXPECT_TRUE(asked.multiple);

    // Two more would make four: refused, the two stay.
    doubles.files->answer({{"c.png", "png-c"}, {"d.png", "png-d"}});
    // A pick that would pass the limit is refused as a whole: with two attached, one of the new
    // files would still fit, yet neither is taken.
    form->attachButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return form->errorNotice()->isVisibleTo(form); }));
    EXPECT_EQ(form->errorNotice()->message(), QStringLiteral("Attach up to 3 files."));
    EXPECT_EQ(form->files().size(), 2);

    // One byte over 5 MB is refused unread; exactly 5 MB is taken, and the old message stands.
    const int readsBefore = doubles.files->reads;
    // The third value is the file's stated size, 5 × 1024 × 1024 + 1 bytes, apart from its three
    // bytes of content. The unchanged read counter shows that the size is judged before the file
    // is opened.
    doubles.files->answer({ScriptedFile{"big.jpg", "jpg", 5'242'881}});
    form->attachButton()->activate();
    // Waits for the new text, not for visibility, because the notice is already showing the
    // message about three files.
    ASSERT_TRUE(spinUntil(
        [&] { return form->errorNotice()->message() == QStringLiteral("Each attachment must be up to 5 MB."); }));
    EXPECT_EQ(doubles.files->reads, readsBefore);
    // Exactly 5 × 1024 × 1024 bytes, the largest size that passes, and the third file, the largest
    // number that passes. Both limits are inclusive.
    doubles.files->answer({ScriptedFile{"exact.webp", "webp-bytes", 5'242'880}});
    form->attachButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return form->files().size() == 3; }));
    EXPECT_EQ(form->files().last().fileName, QStringLiteral("exact.webp"));
    EXPECT_EQ(form->files().last().bytes, QByteArray("webp-bytes"));
    EXPECT_TRUE(form->errorNotice()->isVisibleTo(form)) << "a later good pick does not clear the message";
    EXPECT_EQ(form->attachButton()->label(), QStringLiteral("3/3 attached"));

    // With three attached the picker does not open.
    const int picks = int(doubles.files->requests.size());
    // Counted before the press, so that coming back to this number means the press has run to its
    // end. Without that wait, a picker opened a moment later would slip past the check on the
    // number of requests.
    const int running = detachedTasksRunning();
    form->attachButton()->activate();
    EXPECT_EQ(toastTexts(ToastTone::warning), QStringList{"Limit reached: You can attach up to 3 files."});
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_EQ(doubles.files->requests.size(), picks);

    // A chip's cross removes its file (the chips show on the layout's next turn).
    QList<AppChip*> chips;
    // The list is built afresh at each poll, since chips may appear between polls. Hidden chips
    // are skipped, and the wait ends when exactly three are shown.
    const auto shownChips = [&] {
        chips.clear();
        for (AppChip* chip : form->fileChips()->findChildren<AppChip*>(QStringLiteral("ticketFile")))
            if (!chip->isHidden())
                chips.append(chip);
        return chips.size() == 3;
    };
    ASSERT_TRUE(spinUntil(shownChips));
    // The middle chip belongs to "b.PDF". Its removal must leave the other two in their order and
    // bring the button's label from 3/3 to 2/3.
    chips[1]->removeCross()->activate();
    QStringList names;
    for (const ApiUpload& file : form->files())
        names.append(file.fileName);
    EXPECT_EQ(names, (QStringList{"a.png", "exact.webp"}));
    EXPECT_EQ(form->attachButton()->label(), QStringLiteral("2/3 attached"));
}

TEST_F(TicketFormTest, BlankSubjectAndMessageAreRefusedBeforeAnythingIsSent)
{
    help::TicketForm* form = openForm();
    // Blanks instead of empty fields, so the check has to look at the trimmed text.
    fill(form, QStringLiteral("   "), QStringLiteral("  "));
    const int running = detachedTasksRunning();
    // Tries the Return key in the message as well as the button; neither may get a request out.
    QTest::keyClick(form->messageField()->editor(), Qt::Key_Return);
    form->submitButton()->activate();
    EXPECT_EQ(form->subjectField()->errorText(), QStringLiteral("Subject is required"));
    EXPECT_EQ(form->messageField()->errorText(), QStringLiteral("Description is required"));
    // An empty request log proves something only after both presses have ended, because a request
    // still on its way would not be in it yet.
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the presses have ended
    EXPECT_TRUE(posts().isEmpty());
    EXPECT_EQ(form->successView(), nullptr);
}

TEST_F(TicketFormTest, EachCategorySendsItsWireValueAndTheTableShowsIt)
{
    // The table is made before the first ticket and lives through the loop, so each new row has to
    // reach it through the store, without a reload by the test.
    auto* list = new help::TicketList(&window->widget);
    // Lined up by index with the category labels. Several labels share a wire value: rows 1 and 2
    // both send "billing", rows 0 and 3 both send "other".
    const char* const wire[] = {"other", "billing", "billing", "other", "account", "technical", "feature_request"};
    for (int i = 0; i < 7; ++i) {
        help::TicketForm* form = openForm();
        ASSERT_NE(form, nullptr);
        // Row 0 is left unchosen on purpose of the check: a form whose category was never touched
        // must send "other".
        if (i > 0)
            chooseCategory(form, i);
        fill(form, QStringLiteral("Subject %1").arg(i), QStringLiteral("Message"));
        form->submitButton()->activate();
        ASSERT_TRUE(spinUntil([&] { return form->successView() != nullptr; })) << i;
        EXPECT_EQ(partText(posts().last(), "category"), QLatin1String(wire[i])) << i;
        // Row 0, column 2 is the category of the newest ticket, which goes in front of the earlier
        // ones.
        EXPECT_EQ(list->table()->cellFor(0, 2).text, QLatin1String(wire[i])) << "listed first at once";
        closeOverlay(form);
        // The old sheet has to be gone before the next round, or openForm() could return the form
        // that is just closing.
        ASSERT_TRUE(spinUntil([&] { return openRoutes() == 0; }));
    }
    EXPECT_EQ(list->table()->rows().size(), 7);
}

TEST_F(TicketFormTest, SubmitSendsTheTrimmedTextsAndTheFilesInOrder)
{
    help::TicketForm* form = openForm();
    chooseCategory(form, 3);  // Defaulter Report Issue
    // Outer blanks are to be trimmed and the blank between the words kept. The message below also
    // ends in a line break, which has to go too.
    type(form->subjectField()->editor(), QStringLiteral("  Wrong balance  "));
    form->messageField()->setText(QStringLiteral("  Ravi's balance shows ₹0.\n"));
    // The content type follows from the extension in any case: "shot.PNG" must go out as
    // image/png.
    doubles.files->answer({{"shot.PNG", "png-bytes"}, {"bill.pdf", "pdf-bytes"}});
    form->attachButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return form->files().size() == 2; }));

    const int running = detachedTasksRunning();
    form->submitButton()->activate();
    // Checked straight after the press, with no waiting in between, so the busy state has to be
    // set before the press returns.
    EXPECT_EQ(form->submitButton()->label(), QStringLiteral("Submitting..."));
    EXPECT_TRUE(form->submitButton()->isLoading());
    form->submitButton()->activate();  // a second press while busy
    ASSERT_TRUE(spinUntil([&] { return form->successView() != nullptr; }));
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the submit has ended
    // Looked at only after the tasks have ended. A second request caused by the press during the
    // busy state would be in the log by now.
    ASSERT_EQ(posts().size(), 1);

    const FakeRequest sent = posts().first();
    QStringList order;
    // Text parts are noted by name and file parts as "name:file", which lets one comparison cover
    // the fields, the files and their order.
    for (const FakePart& part : sent.parts)
        order.append(part.name + (part.isFile() ? QStringLiteral(":") + part.fileName : QString()));
    EXPECT_EQ(order,
              (QStringList{"category", "subject", "description", "attachments:shot.PNG", "attachments:bill.pdf"}));
    EXPECT_EQ(partText(sent, "category"), QStringLiteral("other"));
    EXPECT_EQ(partText(sent, "subject"), QStringLiteral("Wrong balance"));
    EXPECT_EQ(partText(sent, "description"), QStringLiteral("Ravi's balance shows ₹0."));
    // The three text fields take indexes 0 to 2, so the files start at 3.
    EXPECT_EQ(sent.parts[3].bytes, QByteArray("png-bytes"));
    EXPECT_EQ(sent.parts[3].contentType, QByteArray("image/png"));
    EXPECT_EQ(sent.parts[4].contentType, QByteArray("application/pdf"));

    // The success view, then "View ticket" opens the new ticket's sheet in place of the form.
    auto* badge = form->successView()->findChild<StatusBadge*>(QStringLiteral("ticketNumber"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->shownText(), QStringLiteral("Ticket #TKT-1"));
    EXPECT_EQ(badge->tone(), BadgeTone::brand);
    EXPECT_FALSE(form->submitButton()->isVisibleTo(form));
    form->successView()->findChild<AppButton*>(QStringLiteral("ticketView"))->activate();
    // Both conditions are needed: the form must be gone and the detail sheet on top. The single
    // open route checked next shows that the sheet was replaced, not stacked.
    ASSERT_TRUE(
        spinUntil([&] { return topmost<help::TicketForm>() == nullptr && topmost<help::TicketDetail>() != nullptr; }));
    EXPECT_EQ(openRoutes(), 1);
    EXPECT_EQ(topmost<help::TicketDetail>()->ticket()->displayId, QStringLiteral("TKT-1"));
    // The new ticket is in the store as well, so other screens see it without another read.
    EXPECT_EQ(store->tickets().first()->displayId, QStringLiteral("TKT-1"));
}

TEST_F(TicketFormTest, TheSubmittedPanelFocusesViewTicketAndEscClosesTheSheet)
{
    // A widget can hold keyboard focus only in an active window, so the window is activated before
    // the sheet opens and once more before focus is checked.
    window->widget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window->widget));
    help::TicketForm* form = openForm();
    fill(form, QStringLiteral("Wrong balance"), QStringLiteral("Ravi's balance shows zero."));
    form->submitButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return form->successView() != nullptr; }));
    // As on the saved panel of an entry: the offscreen platform may drop the activation meanwhile.
    window->widget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window->widget));
    auto* view = form->successView()->findChild<AppButton*>(QStringLiteral("ticketView"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return view->hasFocus(); }));
    // The key goes to whichever widget has the focus, here the "View ticket" button, so Esc has to
    // close the sheet from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return topmost<help::TicketForm>() == nullptr; }));
}

TEST_F(TicketFormTest, ARefusedSubmissionKeepsEverythingAndShowsTheMessage)
{
    // Takes the place of the answer set up by the fixture, so no ticket is created in this test.
    // The refusal's own text is expected in the notice unchanged.
    server.on("POST", api("/support"), FakeResponse::refuse(413, QStringLiteral("The file is larger than 5 MB.")));
    help::TicketForm* form = openForm();
    fill(form, QStringLiteral("Receipt"), QStringLiteral("Cannot print"));
    doubles.files->answer({{"a.jpg", "jpg"}});
    form->attachButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return form->files().size() == 1; }));
    form->submitButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return form->errorNotice()->isVisibleTo(form); }));
    EXPECT_EQ(form->errorNotice()->message(), QStringLiteral("The file is larger than 5 MB."));
    EXPECT_EQ(form->subjectField()->text(), QStringLiteral("Receipt"));
    EXPECT_EQ(form->messageField()->text(), QStringLiteral("Cannot print"));
    EXPECT_EQ(form->files().size(), 1);
    // After a refusal the form must be ready for another try: no success view, the button back to
    // its normal label and usable, and nothing added to the store.
    EXPECT_EQ(form->successView(), nullptr);
    EXPECT_EQ(form->submitButton()->label(), QStringLiteral("Submit Ticket"));
    EXPECT_TRUE(form->submitButton()->isActionable());
    EXPECT_TRUE(store->tickets().isEmpty());
}

}  // namespace
