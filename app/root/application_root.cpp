#include "root/application_root.h"

#include "api/api_client.h"
#include "core/detached_task.h"
#include "core/stall_watch.h"
#include "core/state_error.h"
#include "features/account/account.h"
#include "i18n/i18n.h"
#include "platform/secure_storage.h"
#include "platform/signal_wait.h"
#include "root/application_composition.h"
#include "shell/app_gate_host.h"
#include "shell/shell_composition.h"
#include "shell/window_chrome.h"
#include "shell/workspace.h"
#include "shell/workspace_router.h"
#include "ui/overlay_layer.h"
#include "ui/theme/app_theme.h"
#include "ui/tokens/app_fonts.h"
#include "ui/ui_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

// A failed start-up leaves no window to show: say why and end the program.
QCoro::Task<> startOrExit(UiGuard<QWidget> view)
{
    std::optional<QString> failure;
    try {
        auto startup = runStartup(view);
        co_await std::move(startup);
    } catch (const std::exception& error) {
        failure = failureText(error);
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (failure) {
        std::fprintf(stderr, "Start-up failed: %s\n", qPrintable(*failure));
        QCoreApplication::exit(1);
    }
}

// Says when a task has ended; outlives the wait for it.
class Ended : public QObject {
    Q_OBJECT
public:
    bool ended = false;
signals:
    void done();
};

// Waits for `task` at most `limit`; the task runs on to its end either way.
QCoro::Task<> awaitAtMost(QCoro::Task<> task, std::chrono::milliseconds limit)
{
    auto ended = std::make_shared<Ended>();
    auto watch = [](QCoro::Task<> running, std::shared_ptr<Ended> ended) -> QCoro::Task<> {
        co_await std::move(running);
        ended->ended = true;
        emit ended->done();
    };
    runDetached(watch(std::move(task), ended), QStringLiteral("a start-up step"));
    if (!ended->ended)
        co_await platform::signalWithin(ended.get(), &Ended::done, limit);
}

// The keyring reads start-up needs: the saved language first, then the saved session's keys, which
// the session's restore reads once the sign-in side is installed. The keyring answers one read at
// a time, each on a turn of the event loop: sent now, together, none waits behind the window's
// first paints.
QCoro::Task<> readKeyringAhead()
{
    auto language = I18n::instance().load();
    auto session = ApiClient::instance().prefetchTokens();
    co_await std::move(language);
    co_await std::move(session);
}

}  // namespace

MintoraApp::MintoraApp(std::function<void()> signOut, QWidget* parent)
    : QWidget(parent), delegate_(new WorkspaceRouterDelegate(this)), signOut_(std::move(signOut))
{
    setObjectName(QStringLiteral("mintoraApp"));
    setWindowTitle(QStringLiteral("Mintora"));
    const UiGuard<WorkspaceRouterDelegate> delegate(delegate_);
    gateHost_ = new AppGateHost([this, delegate](QWidget* parent) -> QWidget* {
        WorkspaceOptions options;
        options.onSelect =
            delegate.bind([](WorkspaceRouterDelegate& shown, Section section) { shown.select(section); });
        options.signOut = signOut_;
        return new Workspace(delegate_->section(), std::move(options), parent);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(windowChromeBuilder(gateHost_));
    // A new location (or a switch the workspace reported itself, which it already shows).
    connect(delegate_, &WorkspaceRouterDelegate::changed, this, [this] {
        if (Workspace* shown = workspace())
            shown->adoptSection(delegate_->section());
    });
}

MintoraApp::~MintoraApp() = default;

Workspace* MintoraApp::workspace() const
{
    return qobject_cast<Workspace*>(gateHost_->workspace());
}

bool MintoraApp::event(QEvent* event)
{
    // Sheets, dialogs and toasts live in the main window's overlay layer.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        OverlayLayer::install(window());
    return QWidget::event(event);
}

QCoro::Task<> runStartup(UiGuard<QWidget> view)
{
    // The saved language is in force before the window shows, unless the keyring waits for its
    // password: then the window does not wait with it (the gate says what it waits for), and the
    // language follows when the keyring answers. The keyring is the slowest step, so its reads
    // are sent first and the fonts and theme load while it answers.
    auto language = awaitAtMost(readKeyringAhead(), platform::keyringPromptAfter);
    loadAppFonts();
    applyAppTheme(buildAppTheme());
    // The interface's own languages go through the translations, not the locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    co_await std::move(language);
    auto chrome = initWindowChrome();
    co_await std::move(chrome);
    // Not awaited: the gate shows its spinner until the saved session is restored or not.
    installAccountAuth();
    if (!view)
        co_return;

    auto* root = new MintoraApp([] { accountSignOut(); }, view.get());
    auto* layout = view->layout() ? view->layout() : new QVBoxLayout(view.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    root->show();
    showWindowWithContent(view.get());
}

void startApplication(QWidget* view, QStringList)
{
    stall_watch::startFromEnvironment();
    registerShellComposition(&applicationComposition());
    // The host registers its plug-ins (secure storage, window manager, ...) right after the view
    // exists; the steps read them, so they start on the next turn of the event loop.
    QTimer::singleShot(0, view, [view] { runDetached(startOrExit(view), QStringLiteral("start-up")); });
}

#include "application_root.moc"
