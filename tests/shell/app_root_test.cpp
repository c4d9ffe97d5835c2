/*
 * Runs the root widget and the start-up sequence against a recording window manager and the
 * fixture's storage and server doubles. One test builds the root directly; the others let start-up
 * create it inside a plain view and then find it as a child of that view. Doubles and the window
 * manager have to be set up before start-up runs, except in the last test, which installs the
 * manager late on purpose. Work that finishes in the background is awaited by spinning until a
 * visible result appears.
 */
#include "workspace_fixture.h"

#include "core/state_error.h"
#include "platform/window_manager.h"
#include "root/application_root.h"
#include "shell/app_gate_host.h"
#include "shell/window_chrome.h"
#include "shell/workspace_router.h"
#include "ui/inline_notice.h"
#include "ui/toast.h"
#include "ui/tr.h"
#include "ui/ui_action.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

using namespace workspace_test;

namespace {

// Notes the root's paints, on screen or off.
class RootPaints final : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on the application, the filter sees the events of every object in the main
        // thread, so the cast picks out the root's paints.
        if (event->type() == QEvent::Paint && qobject_cast<MintoraApp*>(watched))
            painted = true;
        // False lets the event go on to its receiver, so watching does not change what is drawn.
        return false;
    }
};

// Records the start-up's calls, and what was in force when the window was shown.
class StartupWindowManager final : public platform::WindowManager {
public:
    explicit StartupWindowManager(QWidget* view, bool failInit = false) : view_(view), failInit_(failInit) {}

    QCoro::Task<> ensureInitialized() override
    {
        // The call is noted before the possible failure, so a failed start still leaves "init" in
        // the list.
        calls << QStringLiteral("init");
        // Thrown inside a coroutine, the error is kept in the task and reaches whoever awaits it.
        if (failInit_)
            throw StateError(QStringLiteral("No window system."));
        co_return;
    }
    QCoro::Task<> waitUntilReadyToShow(platform::WindowOptions options) override
    {
        calls << QStringLiteral("ready");
        title = options.title.value_or(QString());
        co_return;
    }
    void show() override
    {
        // The state is copied at this moment because the tests look only after start-up has
        // finished, when language, root and gate builder would be in place whatever the order had
        // been.
        calls << QStringLiteral("show");
        languageAtShow = I18n::instance().code();
        rootAtShow = view_->findChild<MintoraApp*>() != nullptr;
        rootPaintedAtShow = paints.painted;
        gateAtShow = bool(authGateBuilder());
    }
    void focus() override { calls << QStringLiteral("focus"); }
    void startDragging() override {}
    void maximize() override {}
    void unmaximize() override {}
    bool isMaximized() const override { return false; }
    void minimize() override {}
    void close() override {}
    QRect bounds() const override { return {}; }

    QStringList calls;
    QString title;
    QString languageAtShow;
    bool rootAtShow = false;
    bool rootPaintedAtShow = false;
    bool gateAtShow = false;
    RootPaints paints;

private:
    // Not owned: the fixture keeps the view and the manager only searches it for the root.
    QWidget* view_;
    bool failInit_;
};

// Holds whichever top widget a test uses. A test that builds the root itself fills root; a
// start-up test fills view, whose child the root then is, and leaves root empty.
class AppRoot : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        authGateBuilder() = [](QWidget* parent, AppSession&) -> QWidget* {
            auto* gate = new QLabel(QStringLiteral("Sign in"), parent);
            gate->setObjectName(QStringLiteral("gate"));
            return gate;
        };
    }
    void TearDown() override
    {
        // The widgets go first, while the global builder, the window manager and the base
        // fixture's objects they may use are still there. The globals are then reset so that the
        // next test does not inherit them.
        root.reset();
        view.reset();
        authGateBuilder() = {};
        setUseCustomChrome(false);
        platform::setWindowManager(nullptr);
        WorkspaceTest::TearDown();
    }

    bool gateShown() const
    {
        QWidget* gate = root->gateHost()->gate();
        // Visibility is asked relative to the root, so the answer does not depend on the root
        // itself being on screen.
        return gate && gate->isVisibleTo(root.get());
    }

    std::unique_ptr<MintoraApp> root;
    std::unique_ptr<QWidget> view;
};

}  // namespace

// The section is held by the root's router delegate as well as by the workspace, so it survives a
// sign-out. Here it goes from dashboard to bills to reports, and the second workspace starts at
// reports.
TEST_F(AppRoot, TheGateStandsInForTheWorkspaceAndTheSectionOutlivesIt)
{
    root = std::make_unique<MintoraApp>();
    root->resize(1440, 900);
    root->show();
    EXPECT_TRUE(gateShown());
    EXPECT_EQ(root->workspace(), nullptr);
    EXPECT_EQ(root->delegate().section(), Section::dashboard);

    session->signIn();
    QPointer<Workspace> first = root->workspace();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(gateShown());
    EXPECT_EQ(first->state().section(), Section::dashboard);

    // The workspace's own switch reaches the router; a new location reaches the workspace.
    first->go(Section::bills);
    EXPECT_EQ(root->delegate().section(), Section::bills);
    EXPECT_EQ(root->delegate().currentLocation(), "/bills");
    // The query part does not hinder the match: "/reports?x=1" still leads to the reports section.
    root->delegate().setNewRoutePath(WorkspaceRouteParser::parse("/reports?x=1"));
    EXPECT_EQ(first->state().section(), Section::reports);
    EXPECT_EQ(root->workspace(), first.data()) << "the same workspace across section changes";

    session->signOut();
    EXPECT_TRUE(gateShown());
    // The old workspace may be destroyed by a deferred delete, so those are run before its pointer
    // is checked.
    flushDeletes();
    EXPECT_TRUE(first.isNull());

    session->signIn();
    ASSERT_NE(root->workspace(), nullptr);
    EXPECT_EQ(root->workspace()->state().section(), Section::reports)
        << "the next sign-in opens the section last shown";
}

TEST_F(AppRoot, StartUpRunsItsStepsInOrderThenShowsTheRoot)
{
    // The fixture's own builder is removed, so the later checks for a builder can pass only if
    // start-up installed one.
    authGateBuilder() = {};
    view = std::make_unique<QWidget>();
    doubles.storage->values.insert(I18n::storageKey, "hi");
    auto manager = std::make_shared<StartupWindowManager>(view.get());
    platform::setWindowManager(manager);
    // The filter has to be in place before start-up, or the root's first paint would be missed.
    QApplication::instance()->installEventFilter(&manager->paints);
    // The log may already hold calls from the fixture's setup. Its length marks where start-up
    // begins, and the two entries after that mark are the ones compared.
    const qsizetype keyringCallsBefore = doubles.storage->log.size();

    runSync(runStartup(view.get()));
    QApplication::instance()->removeEventFilter(&manager->paints);
    EXPECT_EQ(manager->calls, (QStringList{"init", "ready", "show", "focus"}));
    // Every keyring read start-up needs is sent before anything waits for one: the language's,
    // then the saved session's, which the restore takes once the sign-in side is installed.
    EXPECT_EQ(
        doubles.storage->log.mid(keyringCallsBefore, 2),
        (QStringList{"read app_language", "prefetch mintora_access mintora_refresh mintora_demo mintora_session"}));
    EXPECT_EQ(manager->title, "Mintora");
    EXPECT_EQ(manager->languageAtShow, "hi") << "the saved language is in force before the window shows";
    // The window chrome is set up first, but the window shows only with the root drawn in it.
    EXPECT_TRUE(manager->rootAtShow);
    EXPECT_TRUE(manager->rootPaintedAtShow) << "no empty window before the first frame";
    EXPECT_TRUE(manager->gateAtShow);
    EXPECT_TRUE(useCustomChrome());
    EXPECT_TRUE(authGateBuilder());
    // The default locale stays en_US even though the interface language is "hi".
    EXPECT_EQ(QLocale().name(), "en_US");

    auto* app = view->findChild<MintoraApp*>();
    ASSERT_NE(app, nullptr);
    // The saved session is restored in the background, then the workspace replaces the gate.
    EXPECT_NE(app->gateHost()->gate(), nullptr);
    // runStartup returns with the gate still up, so the workspace has to be waited for.
    EXPECT_TRUE(spinUntil([app] { return app->workspace() != nullptr; }));
    EXPECT_EQ(app->workspace()->store()->businessName(), "Asha Stores");
}

// A keyring waiting for its password holds the saved language and session as long as the person
// takes: the window shows why it waits instead of staying empty, and goes on once it answers.
TEST_F(AppRoot, AKeyringWaitingForItsPasswordIsSaidInsteadOfAnEmptyWindow)
{
    authGateBuilder() = {};
    view = std::make_unique<QWidget>();
    doubles.storage->values.insert(I18n::storageKey, "hi");
    // Reads now stay unanswered until open() is called further down, which plays the part of the
    // person typing the password.
    doubles.storage->holdReads = true;
    platform::setWindowManager(std::make_shared<StartupWindowManager>(view.get()));

    runSync(runStartup(view.get()));  // does not wait for the keyring beyond a moment
    auto* app = view->findChild<MintoraApp*>();
    ASSERT_NE(app, nullptr);
    view->resize(1440, 900);
    view->show();
    // The page is looked up afresh on each call, and a missing page and a hidden one both give
    // null, so the same helper can check that it appears and that it is gone.
    const auto waitPage = [app]() -> QWidget* {
        QWidget* page = app->findChild<QWidget*>(QStringLiteral("keyringWait"));
        return page && page->isVisible() ? page : nullptr;
    };
    ASSERT_TRUE(spinUntil([&] { return waitPage() != nullptr; }));
    EXPECT_EQ(waitPage()->findChild<Tr*>(QStringLiteral("keyringWaitText"))->text(),
              "Waiting for the keyring to be unlocked");

    QStringList languages;
    // Connected only after start-up has returned, so the first entry is the first language change
    // seen while the keyring was held or after it opened.
    QObject::connect(&I18n::instance(), &I18n::codeChanged, app, [&](const QString& code) { languages << code; });
    doubles.storage->open();
    EXPECT_TRUE(spinUntil([app] { return app->workspace() != nullptr; }));
    EXPECT_EQ(waitPage(), nullptr);
    // value(0) gives an empty string for an empty list, so a language that never changed fails the
    // comparison instead of stopping the run.
    EXPECT_EQ(languages.value(0), "hi");  // the saved language follows (then the account's own)
}

// The page says why the saved sign-in is not used when the keyring gives up, above the sign-in.
TEST_F(AppRoot, AKeyringThatGivesUpIsSaidAboveTheSignIn)
{
    view = std::make_unique<QWidget>();
    doubles.storage->failReads = true;
    doubles.storage->trouble = platform::SecureStorageTrouble::noAnswer;
    platform::setWindowManager(std::make_shared<StartupWindowManager>(view.get()));
    runSync(runStartup(view.get()));
    auto* app = view->findChild<MintoraApp*>();
    ASSERT_NE(app, nullptr);
    view->show();

    auto* notice = app->findChild<InlineNotice*>(QStringLiteral("keyringNotice"));
    // The notice has to exist by the time start-up returns, but it may still be hidden, so its
    // visibility is waited for separately.
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(spinUntil([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->message(),
              "The keyring did not answer, so your saved sign-in could not be read. Sign in to continue.");
    EXPECT_NE(app->gateHost()->gate(), nullptr);
    EXPECT_TRUE(app->gateHost()->gate()->isVisible());
    EXPECT_EQ(app->workspace(), nullptr);
}

// A sign-in the keyring cannot keep opens the workspace and says once that it will not be
// remembered.
TEST_F(AppRoot, ASignInThatWillNotBeRememberedIsSaidOnce)
{
    // Without this the saved session would be restored and the workspace would open by itself,
    // leaving no sign-in to test.
    runSync(client->clearSession());
    view = std::make_unique<QWidget>();
    platform::setWindowManager(std::make_shared<StartupWindowManager>(view.get()));
    runSync(runStartup(view.get()));
    auto* app = view->findChild<MintoraApp*>();
    ASSERT_NE(app, nullptr);
    view->resize(1440, 900);
    view->show();
    // The background restore has to settle first, so that it does not overlap the sign-in made
    // below.
    ASSERT_TRUE(spinUntil([] { return !AccountStore::instance().busy(); }));

    // Writes start to fail only now, so start-up runs normally and the failure falls on saving the
    // new tokens.
    doubles.storage->failWrites = true;
    serve("POST", "/auth/verify-otp", FakeResponse::ok(QJsonObject{{"accessToken", "a9"}, {"refreshToken", "r9"}}));
    runSync(AccountStore::instance().verify("9876543210", "123456", false));
    AppSession::instance().signIn();  // what the sign-in flow does once the code is verified
    // No spinning is needed here: the host swaps the gate for the workspace during signIn()
    // itself.
    ASSERT_NE(app->workspace(), nullptr);

    const QString notice = "This computer has no keyring to keep your sign-in safe, so you will need to sign in "
                           "again the next time you open Mintora.";
    QStringList shown;
    for (const ToastData& toast : AppToast::items())
        shown << toast.message.shown();
    EXPECT_EQ(shown.count(notice), 1);
    emit AccountStore::instance().changed();  // the account changes on: nothing is said again
    // The list is emptied before it is filled again, otherwise the toast still showing would be
    // counted twice.
    shown.clear();
    for (const ToastData& toast : AppToast::items())
        shown << toast.message.shown();
    EXPECT_EQ(shown.count(notice), 1);
    // The notice above the sign-in is for a keyring that could not be read; a failed write is told
    // by the toast alone.
    EXPECT_FALSE(app->findChild<InlineNotice*>(QStringLiteral("keyringNotice"))->isVisible());
}

TEST_F(AppRoot, AFailedStepShowsNoRoot)
{
    view = std::make_unique<QWidget>();
    // The true makes ensureInitialized() throw, so start-up breaks off at its first window step
    // and the error comes out of runSync.
    auto manager = std::make_shared<StartupWindowManager>(view.get(), true);
    platform::setWindowManager(manager);
    EXPECT_THROW(runSync(runStartup(view.get())), StateError);
    EXPECT_EQ(view->findChild<MintoraApp*>(), nullptr);
}

TEST_F(AppRoot, FailedUserActionsShowAnErrorToast)
{
    view = std::make_unique<QWidget>();
    platform::setWindowManager(std::make_shared<StartupWindowManager>(view.get()));
    runSync(runStartup(view.get()));
    view->resize(1440, 900);
    view->show();
    auto* app = view->findChild<MintoraApp*>();
    ASSERT_NE(app, nullptr);

    runSync(runUiAction(app, []() -> QCoro::Task<> {
        throw StateError(QStringLiteral("Another change is still being saved."));
        // Never reached, but it makes the lambda a coroutine. Without it the lambda would be a
        // plain function that throws while being called, before runUiAction had a task to await.
        co_return;
    }));
    const QList<ToastData> toasts = AppToast::items();
    ASSERT_FALSE(toasts.isEmpty());
    // Start-up may have left toasts of its own, so only the newest one is compared.
    EXPECT_EQ(toasts.last().message.shown(), "Another change is still being saved.");
    EXPECT_EQ(toasts.last().tone, ToastTone::error);
}

TEST_F(AppRoot, StartUpWaitsForThePlugInsTheHostRegistersAfterTheEntryPoint)
{
    authGateBuilder() = {};
    view = std::make_unique<QWidget>();
    // The entry point returns before any window step has run, which leaves time to install the
    // manager below. Start-up goes on once the event loop turns.
    startApplication(view.get(), {});
    // The host installs its plug-ins right after the entry point returns.
    auto manager = std::make_shared<StartupWindowManager>(view.get());
    platform::setWindowManager(manager);
    EXPECT_TRUE(manager->calls.isEmpty());

    ASSERT_TRUE(spinUntil([this] { return view->findChild<MintoraApp*>() != nullptr; }));
    // The full list shows that the late manager received every step from "init" on, and that
    // "show" and "focus" were done by the time the spin found the root.
    EXPECT_EQ(manager->calls, (QStringList{"init", "ready", "show", "focus"}));
}
