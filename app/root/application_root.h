#pragma once

#include "ui/ui_guard.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class AppGateHost;
class Workspace;
class WorkspaceRouterDelegate;

// The root of the application: the router delegate with the current section, and its one page,
// the sign-in gate over the workspace, inside the window's own frame. Every sign-in gets a new
// workspace that opens on the delegate's section; the delegate outlives it.
class MintoraApp : public QWidget {
    Q_OBJECT
public:
    // `signOut` is the profile menu's full sign-out, handed to every workspace.
    explicit MintoraApp(std::function<void()> signOut = {}, QWidget* parent = nullptr);
    ~MintoraApp() override;

    WorkspaceRouterDelegate& delegate() const { return *delegate_; }
    AppGateHost* gateHost() const { return gateHost_; }
    // The workspace while one is shown, else null.
    Workspace* workspace() const;

protected:
    bool event(QEvent* event) override;

private:
    WorkspaceRouterDelegate* delegate_;
    AppGateHost* gateHost_;
    std::function<void()> signOut_;
};

// The start-up steps, each awaited before the next: the fonts and the theme, the saved language,
// the window's own frame, the sign-in side (which starts restoring a saved session); then the root
// fills `view`. A failure of any step
// passes on to the caller, and the root is not shown.
QCoro::Task<> runStartup(UiGuard<QWidget> view);

// The application's start-up inside the engine's root view. Called once by the library's entry
// point; it starts once the host has registered its plug-ins. A failed start-up is reported on
// standard error and ends the program with status 1.
void startApplication(QWidget* view, QStringList arguments);
