/*
 * Walks the sign-in flow from step to step with typed keys, pasted text and activated buttons,
 * against a fake service. The flow shows one step widget at a time and the fixture casts it to
 * each step type, so a non-null login(), registerStep(), otp() or blocked() also tells which step
 * is open. Requests run as detached tasks: a test sets the answer first, acts, then waits for the
 * next step or for an error notice. After a move the step is asked for again instead of reusing
 * the earlier pointer.
 */
#include "signin_fixture.h"

#include "features/account/auth_flow.h"
#include "features/account/auth_steps.h"
#include "features/account/otp_step.h"
#include "features/account/text_link.h"
#include "ui/app_button.h"
#include "ui/fields/app_text_field.h"
#include "ui/inline_notice.h"
#include "support/detached_tasks.h"
#include "support/fake_hold.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>

using testing_support::FakeResponse;
using namespace std::chrono_literals;

namespace {

const QString kPhone = QStringLiteral("9876543210");

class FlowTest : public SigninFixture {
protected:
    void SetUp() override
    {
        SigninFixture::SetUp();
        // Nothing saved: the store is idle and signed out, as when the gate shows the flow.
        testing_support::runSync(store->restoreSession());
        // Built only after the restore has finished, so the flow starts from a settled, signed-out
        // store and opens at the login step.
        flow = new AccountAuthFlow(*session, window.get());
        flow->resize(1200, 800);
        flow->show();
        // The login step's field takes the focus once the window is shown.
        testing_support::spinUntil([&] { return login() && login()->mobileField()->editor()->hasFocus(); });
    }

    // This and the three accessors below give null when another step is shown, which lets the
    // tests wait on them.
    account::LoginStep* login() const { return qobject_cast<account::LoginStep*>(flow->stepWidget()); }
    account::RegisterStep* registerStep() const { return qobject_cast<account::RegisterStep*>(flow->stepWidget()); }
    account::OtpStep* otp() const { return qobject_cast<account::OtpStep*>(flow->stepWidget()); }
    account::BlockedStep* blocked() const { return qobject_cast<account::BlockedStep*>(flow->stepWidget()); }

    // Gives access to paste(), which the tests need to send clipboard text through the field's own
    // input rules.
    static QLineEdit* editor(AppTextField* field) { return qobject_cast<QLineEdit*>(field->editor()); }

    // Sends real key events, so the field's filter takes part. Typing adds to what the field
    // already holds; a test that wants another value empties it with setText first.
    static void type(AppTextField* field, const QString& text)
    {
        field->editor()->setFocus();
        QTest::keyClicks(field->editor(), text);
    }

    static void enter(AppTextField* field) { QTest::keyClick(field->editor(), Qt::Key_Return); }

    // A hidden label may still hold old text, so visibility decides. Qt reports a widget as
    // visible only if its parents are shown too, which is why set-up shows the flow.
    static QString shownError(AppTextField* field)
    {
        return field->errorLabel()->isVisible() ? field->errorLabel()->text() : QString();
    }

    // Empty both without a notice and with a blank one, so waiting for a non-empty result is
    // enough to see a failure arrive.
    QString stepError() const
    {
        auto* notice = flow->stepWidget()->findChild<InlineNotice*>(QStringLiteral("stepError"));
        return notice ? notice->message() : QString();
    }

    // Searches the current step only and by English text, so it works in each language; null when
    // the step has no such link.
    TextLink* link(const QString& english) const
    {
        for (TextLink* candidate : flow->stepWidget()->findChildren<TextLink*>())
            if (candidate->english() == english)
                return candidate;
        return nullptr;
    }

    // From the login step to the code step for `phone`.
    void reachCodeStepByLogin(const QString& phone = kPhone)
    {
        // The answer must be in place before the button is activated, because the request starts
        // from there.
        server.on("POST", api("/auth/send-otp"), FakeResponse::ok());
        type(login()->mobileField(), phone);
        login()->actionButton()->activate();
        // A gtest assertion returns from the function it stands in, so a failure here ends this
        // helper and not the calling test.
        ASSERT_TRUE(waitFor([&] { return otp() != nullptr; }));
    }

    AccountAuthFlow* flow = nullptr;
};

}  // namespace

TEST_F(FlowTest, MobileFieldTakesDigitsOnlyTenAtMost)
{
    AppTextField* mobile = login()->mobileField();
    EXPECT_TRUE(mobile->editor()->hasFocus());
    // Letter, space and hyphen are dropped, leaving the twelve digits 987654321012; the field
    // keeps the first ten, 9876543210.
    type(mobile, QStringLiteral("98a 76-54321012"));
    EXPECT_EQ(mobile->text(), kPhone);

    // Pasting follows the same rule as typing. The sixteen digits 9199887766554433 are cut after
    // ten, and the 91 in front counts as ordinary digits: it is not removed as a country code.
    QGuiApplication::clipboard()->setText(QStringLiteral("+91 99887 766554433"));
    mobile->setText(QString());
    editor(mobile)->paste();
    EXPECT_EQ(mobile->text(), QStringLiteral("9199887766"));
}

TEST_F(FlowTest, ValidationMessagesOfEachStep)
{
    struct Case {
        const char* mobile;
        const char* message;
    };
    // The login step words an empty field differently from the register step.
    AppTextField* mobile = login()->mobileField();
    // Two digits are an invalid number, yet no message may show before the button is activated.
    type(mobile, QStringLiteral("98"));
    EXPECT_TRUE(shownError(mobile).isEmpty()) << "no check while typing";
    for (const Case& c :
         {Case{"", "Please enter your mobile number"}, Case{"987654321", "Enter a valid 10-digit number"}}) {
        // setText replaces the content, so the second case is exactly nine digits, one short of a
        // valid number.
        mobile->setText(QString::fromLatin1(c.mobile));
        login()->actionButton()->activate();
        EXPECT_EQ(shownError(mobile), QString::fromLatin1(c.message)) << c.mobile;
    }
    // Both inputs were refused by the form itself, before anything was sent.
    EXPECT_TRUE(server.requests().isEmpty());

    link(QStringLiteral("Register here"))->activate();
    ASSERT_NE(registerStep(), nullptr);
    account::RegisterStep* step = registerStep();
    // Three spaces count as no name, so the check has to look at the trimmed text.
    type(step->nameField(), QStringLiteral("   "));
    type(step->mobileField(), QStringLiteral("12345"));
    // One activation marks the three fields together; the check does not stop at the first bad
    // one.
    step->actionButton()->activate();
    EXPECT_EQ(shownError(step->nameField()), QStringLiteral("Please enter your name"));
    EXPECT_EQ(shownError(step->shopField()), QStringLiteral("Please enter your business name"));
    EXPECT_EQ(shownError(step->mobileField()), QStringLiteral("Enter a valid 10-digit number"));
    step->mobileField()->setText(QString());
    step->actionButton()->activate();
    // The register step says "Please enter mobile number" where the login step says "Please enter
    // your mobile number".
    EXPECT_EQ(shownError(step->mobileField()), QStringLiteral("Please enter mobile number"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FlowTest, LoginSendsACodeAndOpensTheCodeStep)
{
    reachCodeStepByLogin();
    const QList<testing_support::FakeRequest> sent = server.requestsTo(api("/auth/send-otp"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().json(),
              (QJsonObject{{QStringLiteral("phone"), kPhone}, {QStringLiteral("purpose"), QStringLiteral("login")}}));
    EXPECT_EQ(flow->step(), AccountAuthFlow::Step::otp);
    EXPECT_FALSE(flow->registration());
    // The step's object name carries the phone, which tells a code step for one number from that
    // for another.
    EXPECT_EQ(otp()->objectName(), QStringLiteral("otp-") + kPhone);
}

TEST_F(FlowTest, RegisterSendsTheDetailsAndOpensTheCodeStepOfARegistration)
{
    server.on("POST", api("/auth/register"), FakeResponse::ok());
    link(QStringLiteral("Register here"))->activate();
    account::RegisterStep* step = registerStep();
    ASSERT_NE(step, nullptr);
    // Outer spaces are typed on purpose: "  Asha Patil " must be sent as "Asha Patil", with the
    // inner space kept.
    type(step->nameField(), QStringLiteral("  Asha Patil "));
    type(step->shopField(), QStringLiteral(" Asha Stores"));
    type(step->mobileField(), kPhone);
    // Return in the last field submits the form just as its button does.
    enter(step->mobileField());
    ASSERT_TRUE(waitFor([&] { return otp() != nullptr; }));

    const QList<testing_support::FakeRequest> sent = server.requestsTo(api("/auth/register"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().json(),
              (QJsonObject{{QStringLiteral("phone"), kPhone},
                           {QStringLiteral("name"), QStringLiteral("Asha Patil")},
                           {QStringLiteral("businessName"), QStringLiteral("Asha Stores")},
                           {QStringLiteral("platform"), QStringLiteral("desktop")},
                           {QStringLiteral("deviceName"), QStringLiteral("Mintora panel")}}));
    // No separate code request: the registration sent the first code.
    EXPECT_EQ(server.countOf("POST", api("/auth/send-otp")), 0);
    // The flag separates this code step from the one reached by login, where it is false.
    EXPECT_TRUE(flow->registration());
}

TEST_F(FlowTest, AFailureShowsTheServiceMessageAndKeepsTheNumber)
{
    server.on("POST", api("/auth/send-otp"),
              FakeResponse::refuse(404, QStringLiteral("No account is registered with this number.")));
    type(login()->mobileField(), kPhone);
    enter(login()->mobileField());
    ASSERT_TRUE(waitFor([&] { return !stepError().isEmpty(); }));
    EXPECT_EQ(stepError(), QStringLiteral("No account is registered with this number."));
    EXPECT_EQ(login()->mobileField()->text(), kPhone);
    // The step must be usable again after a refusal, not stuck in its loading state.
    EXPECT_FALSE(login()->busy());
    EXPECT_TRUE(login()->actionButton()->isActionable());
    EXPECT_EQ(flow->step(), AccountAuthFlow::Step::login);

    // The next attempt clears the notice when it starts.
    server.on("POST", api("/auth/send-otp"), FakeResponse::ok());
    login()->actionButton()->activate();
    // Checked straight after the activation, with no wait, so the notice has to go when the
    // attempt starts and not when its answer arrives.
    EXPECT_TRUE(stepError().isEmpty());
    ASSERT_TRUE(waitFor([&] { return otp() != nullptr; }));
}

TEST_F(FlowTest, AnUnreachableServiceIsToldInHindiAndFollowsTheLanguage)
{
    i18n.setCode(QStringLiteral("hi"));
    // A port nothing listens on: the request never leaves (a dropped answer has a text of its own).
    QTcpServer probe;
    // Listening without a port number lets the system pick a free one; closing the probe leaves
    // that port with no listener.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    using namespace std::chrono_literals;
    // The assignment destroys the former client, so the new one is made the instance right away,
    // before a request can look it up.
    client = std::make_unique<ApiClient>(QStringLiteral("http://127.0.0.1:%1").arg(closedPort), storage,
                                         ApiClient::Limits{5s, 5s, 5s});
    ApiClient::setInstance(client.get());
    type(login()->mobileField(), kPhone);
    enter(login()->mobileField());
    ASSERT_TRUE(waitFor([&] { return !stepError().isEmpty(); }));
    EXPECT_EQ(stepError(), QStringLiteral("Mintora से जुड़ नहीं पाए। अपना कनेक्शन जाँचें और फिर से कोशिश करें।"));
    i18n.setCode(QStringLiteral("en"));
    // No second request is made: the notice already on screen changes its text with the language.
    EXPECT_EQ(stepError(), QStringLiteral("Unable to reach Mintora. Check your connection and try again."));
}

TEST_F(FlowTest, EnterTwiceWhileBusySendsOneRequest)
{
    server.on("POST", api("/auth/send-otp"), FakeResponse::ok());
    auto hold = std::make_shared<testing_support::FakeHold>();
    // Holding the answer back keeps the step busy for as long as the test needs, independent of
    // timing.
    testing_support::holdAnswers(server, "POST", api("/auth/send-otp"), hold);
    type(login()->mobileField(), kPhone);
    const int running = detachedTasksRunning();
    enter(login()->mobileField());
    // Busy is set by the time the key event returns; if it came later, a quick second Enter could
    // slip through.
    EXPECT_TRUE(login()->busy());
    EXPECT_TRUE(login()->actionButton()->isLoading());
    enter(login()->mobileField());
    login()->actionButton()->activate();
    // Neither the second Enter nor the button may add a task, so the count is exactly one above
    // the number taken before the first Enter.
    EXPECT_EQ(detachedTasksRunning(), running + 1) << "one request runs";
    hold->release();
    ASSERT_TRUE(waitFor([&] { return otp() != nullptr; }));
    // Counting requests waits until the tasks have ended, so a second one sent late would be seen
    // too.
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));
    EXPECT_EQ(server.countOf("POST", api("/auth/send-otp")), 1);
}

TEST_F(FlowTest, BackFromTheCodeStepKeepsTheLoginNumberAndEmptiesTheRegisterForm)
{
    reachCodeStepByLogin();
    static_cast<Interactive*>(otp()->changeLink())->activate();
    ASSERT_NE(login(), nullptr);
    // Coming back to change the number keeps it in the login field, ready to be corrected.
    EXPECT_EQ(login()->mobileField()->text(), kPhone);

    server.on("POST", api("/auth/register"), FakeResponse::ok());
    link(QStringLiteral("Register here"))->activate();
    type(registerStep()->nameField(), QStringLiteral("Asha"));
    type(registerStep()->shopField(), QStringLiteral("Asha Stores"));
    type(registerStep()->mobileField(), QStringLiteral("9123456789"));
    registerStep()->actionButton()->activate();
    ASSERT_TRUE(waitFor([&] { return otp() != nullptr; }));
    // A registration's code step leads back to the register step, not to login, and unlike login
    // that form comes back empty.
    otp()->backButton()->activate();
    ASSERT_NE(registerStep(), nullptr);
    EXPECT_TRUE(registerStep()->nameField()->text().isEmpty());
    EXPECT_TRUE(registerStep()->shopField()->text().isEmpty());
    EXPECT_TRUE(registerStep()->mobileField()->text().isEmpty());

    link(QStringLiteral("Log in"))->activate();
    ASSERT_NE(login(), nullptr);
}

TEST_F(FlowTest, ACodeStepForAnotherNumberStartsAfresh)
{
    reachCodeStepByLogin();
    // Half a code is enough to notice if digits are carried over to the next number's step.
    QGuiApplication::clipboard()->setText(QStringLiteral("123"));
    otp()->box(0)->setFocus();
    otp()->box(0)->paste();
    EXPECT_EQ(otp()->code(), QStringLiteral("123"));
    otp()->backButton()->activate();

    // The login step still holds the first number, and a field with ten digits takes no more, so
    // typing the new number needs an empty field.
    login()->mobileField()->setText(QString());
    reachCodeStepByLogin(QStringLiteral("9000000001"));
    EXPECT_EQ(otp()->objectName(), QStringLiteral("otp-9000000001"));
    EXPECT_TRUE(otp()->code().isEmpty());
    // The countdown begins again at 45 seconds for the new number and does not continue the first
    // one's.
    EXPECT_EQ(otp()->secondsLeft(), 45);
}

TEST_F(FlowTest, AVerifiedCodeSignsTheSessionIn)
{
    reachCodeStepByLogin();
    server.on("POST", api("/auth/verify-otp"),
              FakeResponse::ok(QJsonObject{{QStringLiteral("accessToken"), QStringLiteral("a2")},
                                           {QStringLiteral("refreshToken"), QStringLiteral("r2")}}));
    // Set before Verify is activated, so that a profile load following the new tokens finds its
    // answer.
    answerProfile();
    QGuiApplication::clipboard()->setText(QStringLiteral("123456"));
    otp()->box(0)->setFocus();
    // Pasting into the first box spreads the digits over the boxes, so the code needs no typing
    // box by box.
    otp()->box(0)->paste();
    otp()->verifyButton()->activate();
    // Waits on the session and not on a step: success is the session being signed in, with phone
    // and tokens checked after it.
    ASSERT_TRUE(waitFor([&] { return session->signedIn(); }));
    EXPECT_EQ(store->phone(), kPhone);
    EXPECT_TRUE(client->hasSession());
}

TEST_F(FlowTest, ABlockedAccountShowsTheBlockedStepAndBackLeadsToLogin)
{
    reachCodeStepByLogin();
    // At verify, a 403 means a blocked account and opens a step of its own instead of an error
    // notice in the code step.
    server.on("POST", api("/auth/verify-otp"), FakeResponse::refuse(403, QStringLiteral("Account blocked")));
    QGuiApplication::clipboard()->setText(QStringLiteral("123456"));
    otp()->box(0)->setFocus();
    otp()->box(0)->paste();
    otp()->verifyButton()->activate();
    ASSERT_TRUE(waitFor([&] { return blocked() != nullptr; }));
    EXPECT_FALSE(session->signedIn());
    // The line is built in the language set at the moment of the call, so it is asked for again
    // after each change. Only its beginning and end are compared, which leaves the contacts in the
    // middle free to differ.
    const QString support = account::BlockedStep::supportLine();
    EXPECT_TRUE(support.startsWith(QStringLiteral("Contact support at "))) << support.toStdString();
    EXPECT_TRUE(support.endsWith(QStringLiteral("to get this reviewed."))) << support.toStdString();
    // One sentence in each language, the contacts where its grammar puts them.
    i18n.setCode(QStringLiteral("hi"));
    const QString hindi = account::BlockedStep::supportLine();
    EXPECT_TRUE(hindi.startsWith(QStringLiteral("इसकी दोबारा जाँच के लिए "))) << hindi.toStdString();
    EXPECT_TRUE(hindi.endsWith(QStringLiteral(" पर सहायता से संपर्क करें।"))) << hindi.toStdString();
    i18n.setCode(QStringLiteral("en"));

    // Back leads to the login step, not to the code step the refusal came from.
    blocked()->backButton()->activate();
    ASSERT_NE(login(), nullptr);
}

// The counterpart of the blocked account: the same status 403, given to a code request, shows the
// service's message and leaves the user at the login step.
TEST_F(FlowTest, AForbiddenAnswerToASendIsAnOrdinaryError)
{
    server.on("POST", api("/auth/send-otp"), FakeResponse::refuse(403, QStringLiteral("Too many attempts")));
    type(login()->mobileField(), kPhone);
    login()->actionButton()->activate();
    ASSERT_TRUE(waitFor([&] { return !stepError().isEmpty(); }));
    EXPECT_EQ(stepError(), QStringLiteral("Too many attempts"));
    EXPECT_NE(login(), nullptr);
}
