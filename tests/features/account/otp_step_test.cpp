/*
 * Exercises the page with six one-digit boxes by keys, clipboard and mouse, and checks what it
 * sends to the scripted server. Each test calls open first, which builds and shows the page and
 * waits for the focus. The page reports back, verified and blocked through callbacks that only
 * raise counters, so a test can tell how often each event came. The helpers boxes and focused turn
 * the row of boxes into a short string and a number.
 */
#include "signin_fixture.h"

#include "features/account/otp_step.h"
#include "features/account/text_link.h"
#include "ui/app_button.h"
#include "ui/inline_notice.h"
#include "support/detached_tasks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

using testing_support::FakeResponse;
using namespace std::chrono_literals;

namespace {

class OtpStepTest : public SigninFixture {
protected:
    // The tick is how long one counted second lasts. The countdown starts at 45, so a tick of 20ms
    // brings it to zero in about 0.9 seconds. The registration flag decides the purpose sent with
    // the requests.
    account::OtpStep* open(bool registration = false, std::chrono::milliseconds tick = 1s)
    {
        step = new account::OtpStep(QStringLiteral("9876543210"), registration,
                                    {[this] { ++backs; }, [this] { ++verified; }, [this] { ++blocked; }}, window.get(),
                                    tick);
        step->resize(1000, 700);
        step->show();
        // A widget only has the focus in an active window, and the wait below depends on that.
        window->activateWindow();
        // The first box takes the focus on the next turn of the event loop.
        testing_support::spinUntil([&] { return step->box(0)->hasFocus(); });
        return step;
    }

    // Writes an empty box as "_", so "12____" means digits in the first two boxes and nothing in
    // the other four.
    QString boxes() const
    {
        QString out;
        for (int i = 0; i < account::OtpStep::boxCount; ++i)
            out += step->box(i)->text().isEmpty() ? QStringLiteral("_") : step->box(i)->text();
        return out;
    }

    // Counts from 1, while step->box() counts from 0: a result of 3 means box(2). 0 means that no
    // box has the focus.
    int focused() const
    {
        for (int i = 0; i < account::OtpStep::boxCount; ++i)
            if (step->box(i)->hasFocus())
                return i + 1;
        return 0;
    }

    // The box number counts from 1, as in focused(). The text travels through the clipboard and
    // replaces what it held.
    void paste(int box, const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        step->box(box - 1)->setFocus();
        step->box(box - 1)->paste();
    }

    // Empty both when there is no notice and when the notice has no message, so tests can wait for
    // a text to appear.
    QString errorShown() const
    {
        auto* notice = step->findChild<InlineNotice*>(QStringLiteral("otpError"));
        return notice ? notice->message() : QString();
    }

    // Null until open(); the helpers above use it unchecked.
    account::OtpStep* step = nullptr;
    int backs = 0;
    int verified = 0;
    int blocked = 0;
};

}  // namespace

TEST_F(OtpStepTest, TypingMovesTheFocusBoxToBox)
{
    open();
    EXPECT_EQ(focused(), 1);
    for (int i = 1; i <= 6; ++i) {
        // The focus is looked up again for every digit, so each key goes where the previous one
        // moved it. If the focus stood still, the digits would not spread over the boxes.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClicks(target, QString::number(i));
    }
    EXPECT_EQ(boxes(), QStringLiteral("123456"));
    EXPECT_EQ(focused(), 6);
    EXPECT_EQ(step->code(), QStringLiteral("123456"));
}

TEST_F(OtpStepTest, LettersAreRefused)
{
    open();
    QTest::keyClicks(step->box(0), QStringLiteral("a"));
    EXPECT_EQ(boxes(), QStringLiteral("______"));
    EXPECT_EQ(focused(), 1);
}

TEST_F(OtpStepTest, PasteFillsFromTheBoxAndDropsWhatDoesNotFit)
{
    open();
    // The space and the dash are skipped and the six digits fill the boxes. The caret ends behind
    // the last digit, at position 1.
    paste(1, QStringLiteral("12 34-56"));
    EXPECT_EQ(boxes(), QStringLiteral("123456"));
    EXPECT_EQ(focused(), 6);
    EXPECT_EQ(step->box(5)->cursorPosition(), 1);

    for (int i = 0; i < 6; ++i)
        step->box(i)->clear();
    // Starting at the fourth box there is room for 1, 2 and 3; the remaining 4, 5 and 6 are
    // dropped and do not wrap round to the first box.
    paste(4, QStringLiteral("123456"));
    EXPECT_EQ(boxes(), QStringLiteral("___123"));
    EXPECT_EQ(focused(), 6);
}

TEST_F(OtpStepTest, SecondDigitInAFilledBoxFlowsIntoTheNext)
{
    open();
    step->box(1)->setText(QStringLiteral("3"));
    step->box(1)->setFocus();
    // With the caret behind the 3, the typed 7 has no room in this box and lands in the third one.
    // The focus moves on past it, to the fourth.
    step->box(1)->setCursorPosition(1);
    QTest::keyClicks(step->box(1), QStringLiteral("7"));
    EXPECT_EQ(boxes(), QStringLiteral("_37___"));
    EXPECT_EQ(focused(), 4);
}

TEST_F(OtpStepTest, BackspaceOnAnEmptyBoxEmptiesAndFocusesThePreviousOne)
{
    open();
    paste(1, QStringLiteral("123"));
    ASSERT_EQ(focused(), 4);
    // The fourth box is empty, so the key acts on the third: its 3 is removed and the focus goes
    // there.
    QTest::keyClick(step->box(3), Qt::Key_Backspace);
    EXPECT_EQ(boxes(), QStringLiteral("12____"));
    EXPECT_EQ(focused(), 3);

    step->box(0)->clear();
    step->box(0)->setFocus();
    // The first box has none before it, so the focus stays and the 2 in the second box is
    // untouched.
    QTest::keyClick(step->box(0), Qt::Key_Backspace);
    EXPECT_EQ(focused(), 1);
    EXPECT_EQ(boxes(), QStringLiteral("_2____"));
}

TEST_F(OtpStepTest, FiveDigitsAskForSixAndTypingClearsTheMessagePastingDoesNot)
{
    open();
    paste(1, QStringLiteral("12345"));
    step->verifyButton()->activate();
    EXPECT_EQ(errorShown(), QStringLiteral("Please enter the 6-digit OTP"));
    EXPECT_TRUE(step->box(0)->errorLook());
    EXPECT_EQ(server.requests().size(), 0);

    // Pasting 99 overwrites the first two boxes and leaves 99345 with the last box empty, so the
    // message still applies. Only the typed digit below removes it.
    paste(1, QStringLiteral("99"));
    EXPECT_EQ(errorShown(), QStringLiteral("Please enter the 6-digit OTP"));
    QTest::keyClicks(step->box(5), QStringLiteral("6"));
    EXPECT_EQ(errorShown(), QString());
    EXPECT_FALSE(step->box(0)->errorLook());
}

TEST_F(OtpStepTest, ForbiddenLeadsToBlockedAndOtherErrorsStay)
{
    // The first press gets the 400 and the second the 403, so both ways out are tested on one
    // page.
    server.onSequence("POST", api("/auth/verify-otp"),
                      {FakeResponse::refuse(400, QStringLiteral("Invalid or expired OTP")),
                       FakeResponse::refuse(403, QStringLiteral("Account blocked"))});
    // Opened for registration, which is why the purpose checked below is "verify_phone"; the
    // resend test opens without it and sends "login".
    open(true);
    paste(1, QStringLiteral("123456"));
    step->verifyButton()->activate();
    ASSERT_TRUE(waitFor([&] { return !errorShown().isEmpty(); }));
    EXPECT_EQ(errorShown(), QStringLiteral("Invalid or expired OTP"));
    // The digits stay after the refusal, so the second press can send them again without new
    // typing.
    EXPECT_EQ(boxes(), QStringLiteral("123456"));
    EXPECT_FALSE(step->verifying());
    EXPECT_EQ(blocked, 0);

    const QJsonObject body = server.requestsTo(api("/auth/verify-otp")).first().json();
    EXPECT_EQ(body.value(QStringLiteral("phone")).toString(), QStringLiteral("9876543210"));
    EXPECT_EQ(body.value(QStringLiteral("otp")).toString(), QStringLiteral("123456"));
    EXPECT_EQ(body.value(QStringLiteral("purpose")).toString(), QStringLiteral("verify_phone"));

    step->verifyButton()->activate();
    ASSERT_TRUE(waitFor([&] { return blocked == 1; }));
    EXPECT_EQ(verified, 0);
}

// The keyring may ask the person to create or unlock a keyring before the sign-in is kept: the
// page says what it waits for until the keyring answers.
TEST_F(OtpStepTest, WhileTheKeyringHoldsTheSignInThePageSaysWhatItWaitsFor)
{
    server.on("POST", api("/auth/verify-otp"),
              FakeResponse::ok(QJsonObject{{"accessToken", "a9"}, {"refreshToken", "r9"}}));
    answerProfile();
    // Set before the verify, so the write of the new tokens is held and the sign-in stays halfway.
    storage->holdWrites = true;
    open();
    paste(1, QStringLiteral("123456"));
    InlineNotice* notice = step->keyringWaitNotice();
    EXPECT_FALSE(notice->isVisible());
    step->verifyButton()->activate();
    ASSERT_TRUE(waitFor([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->message(),
              QStringLiteral("Waiting for the keyring: answer the system's prompt to save your sign-in."));
    EXPECT_EQ(storage->waitsStarted, 1);
    // The server has accepted the code by now, but verified is not raised until the tokens are
    // stored.
    EXPECT_EQ(verified, 0);

    storage->open();
    ASSERT_TRUE(waitFor([&] { return verified == 1; }));
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(storage->values.value(QStringLiteral("mintora_refresh")), QStringLiteral("r9"));
}

TEST_F(OtpStepTest, BackAndChangeAreOffWhileVerifying)
{
    // The request is never answered, which keeps the page in its verifying state while the buttons
    // are tried.
    server.on("POST", api("/auth/verify-otp"), FakeResponse::hang());
    open();
    paste(1, QStringLiteral("123456"));
    // Taken as a base, since other background tasks may be running already; only the difference of
    // one counts.
    const int running = detachedTasksRunning();
    step->verifyButton()->activate();
    step->verifyButton()->activate();  // a second press while verifying does nothing
    ASSERT_TRUE(step->verifying());
    EXPECT_TRUE(step->verifyButton()->isLoading());
    step->backButton()->activate();
    static_cast<Interactive*>(step->changeLink())->activate();
    EXPECT_EQ(backs, 0);
    EXPECT_FALSE(step->backButton()->isActionable());
    // The request must have reached the server before it is counted, or a count taken too early
    // would miss it.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(detachedTasksRunning(), running + 1) << "one verify runs";
    EXPECT_EQ(server.countOf("POST", api("/auth/verify-otp")), 1);

    // The verify ends without an answer: Back works again.
    server.dropHeld();
    // The dropped request has to end the verifying state, or the back button would stay off.
    ASSERT_TRUE(waitFor([&] { return !step->verifying(); }));
    step->backButton()->activate();
    EXPECT_EQ(backs, 1);
}

TEST_F(OtpStepTest, ChangeAndBackRaiseTheBackEvent)
{
    open();
    static_cast<Interactive*>(step->changeLink())->activate();
    step->backButton()->activate();
    EXPECT_EQ(backs, 2);
}

TEST_F(OtpStepTest, CountdownEndsInResendWhichRestartsIt)
{
    server.on("POST", api("/auth/send-otp"), FakeResponse::ok());
    open(false, 20ms);
    // A loaded machine may skip a value between two looks; below ten any one shows the leading zero.
    ASSERT_TRUE(waitFor([&] { return step->secondsLeft() > 0 && step->secondsLeft() < 10; }));
    EXPECT_EQ(step->countdownLabel()->text(), QStringLiteral("Resend OTP in 0:0%1").arg(step->secondsLeft()));
    ASSERT_TRUE(waitFor([&] { return step->secondsLeft() == 0; }));
    EXPECT_TRUE(step->countdownLabel()->isHidden());
    EXPECT_FALSE(step->resendButton()->isHidden());

    // Leaves digits in two boxes so that the check below can show that a resend empties them.
    paste(1, QStringLiteral("42"));
    step->resendButton()->activate();
    ASSERT_TRUE(waitFor([&] { return step->infoText().has_value(); }));
    EXPECT_EQ(*step->infoText(), QStringLiteral("A new OTP has been sent."));
    EXPECT_EQ(boxes(), QStringLiteral("______"));
    // Not compared with 45, because some ticks may pass before the look. More than 30 is still
    // proof of a restart, as the count stood at 0.
    EXPECT_GT(step->secondsLeft(), 30);
    EXPECT_FALSE(step->countdownLabel()->isHidden());
    const QJsonObject body = server.requestsTo(api("/auth/send-otp")).first().json();
    EXPECT_EQ(body.value(QStringLiteral("purpose")).toString(), QStringLiteral("login"));
    EXPECT_EQ(body.value(QStringLiteral("phone")).toString(), QStringLiteral("9876543210"));
}

TEST_F(OtpStepTest, ResendIsRefusedWhileSecondsAreLeft)
{
    open();
    EXPECT_EQ(step->countdownLabel()->text(), QStringLiteral("Resend OTP in 0:45"));
    EXPECT_TRUE(step->resendButton()->isHidden());
    const int running = detachedTasksRunning();
    // Calls the method itself, as the hidden button cannot be pressed: the refusal must lie in
    // resend() and not only in the button.
    step->resend();
    EXPECT_EQ(detachedTasksRunning(), running) << "nothing started";
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(OtpStepTest, AResendLeavesTheFocusInTheBoxTheUserWasIn)
{
    server.on("POST", api("/auth/send-otp"), FakeResponse::ok());
    // At 5ms a tick the 45 steps take about a quarter of a second, and this test runs through the
    // countdown twice.
    open(false, 5ms);
    ASSERT_TRUE(waitFor([&] { return step->secondsLeft() == 0; }));

    // By the mouse: the box keeps the focus while the button turns busy and goes.
    step->box(2)->setFocus();
    QTest::mouseClick(step->resendButton(), Qt::LeftButton, {}, step->resendButton()->rect().center());
    ASSERT_TRUE(waitFor([&] { return step->infoText().has_value(); }));
    EXPECT_TRUE(step->resendButton()->isHidden());
    EXPECT_EQ(focused(), 3);

    // By the keyboard: the button had the focus; it goes back to the box the user was in.
    ASSERT_TRUE(waitFor([&] { return step->secondsLeft() == 0; }));
    step->box(4)->setFocus();
    // The box gets the focus first and the button after it, so the page has to remember the box;
    // nothing else tells it where to return.
    step->resendButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(step->resendButton(), Qt::Key_Space);
    // The info text may still be there from the first resend, so the second one is recognised by
    // its request and by the button going away.
    ASSERT_TRUE(waitFor(
        [&] { return server.countOf("POST", api("/auth/send-otp")) == 2 && !step->resendButton()->isVisible(); }));
    EXPECT_EQ(focused(), 5);
}

TEST_F(OtpStepTest, AClickOnAFilledBoxPutsTheCaretAfterItsDigit)
{
    open();
    paste(1, QStringLiteral("123"));
    // A click at the box's left edge, before the digit.
    const QPoint leftEdge(3, step->box(1)->height() / 2);
    QTest::mouseClick(step->box(1), Qt::LeftButton, {}, leftEdge);
    EXPECT_EQ(focused(), 2);
    // With the caret before the 2 this key would find nothing to delete in the box. That the 2
    // goes shows that the click put the caret behind it.
    QTest::keyClick(step->box(1), Qt::Key_Backspace);
    EXPECT_EQ(boxes(), QStringLiteral("1_3___"));

    // A digit typed into a clicked filled box goes on to the next one.
    QTest::mouseClick(step->box(0), Qt::LeftButton, {}, leftEdge);
    // The first box keeps its 1, the 9 fills the gap in the second, and the focus goes to the
    // third.
    QTest::keyClicks(step->box(0), QStringLiteral("9"));
    EXPECT_EQ(boxes(), QStringLiteral("193___"));
    EXPECT_EQ(focused(), 3);
}
