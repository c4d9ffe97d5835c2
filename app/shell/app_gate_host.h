#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class AppSession;
class InlineNotice;
class QStackedLayout;

// Builds the screen shown instead of the workspace while signed out (the sign-in gate). The
// sign-in installer fills the slot once at start-up; it is never cleared.
using AuthGateBuilder = std::function<QWidget*(QWidget* parent, AppSession& session)>;
AuthGateBuilder& authGateBuilder();

// Shows the sign-in gate while the session is signed out (and a gate builder is installed), else
// the workspace. Each sign-in gets a fresh workspace from the factory; sign-out destroys it, so
// no state of one account outlives it. Only a change of the signed-in flag switches the screen:
// the gate keeps its own state across account notifications.
//
// The keyring gets its word here too: while the saved session waits for the keyring's password,
// a page says so in place of the gate; the account store's keyring notice stands above the gate,
// and is shown once as a toast when the workspace of a sign-in it concerns opens.
class AppGateHost : public QWidget {
    Q_OBJECT
public:
    using WorkspaceFactory = std::function<QWidget*(QWidget* parent)>;

    explicit AppGateHost(WorkspaceFactory workspaceFactory, QWidget* parent = nullptr);
    AppGateHost(WorkspaceFactory workspaceFactory, AppSession& session, QWidget* parent = nullptr);

    QWidget* workspace() const { return m_workspace; }
    QWidget* gate() const { return m_gate; }

private:
    void rebuild();
    void showKeyringNotice();
    void retire(QPointer<QWidget>& screen);

    WorkspaceFactory m_workspaceFactory;
    AppSession& m_session;
    QStackedLayout* m_layout;
    QWidget* m_noticeRow;
    InlineNotice* m_keyringNotice;
    QPointer<QWidget> m_workspace;
    QPointer<QWidget> m_gate;
    QPointer<QWidget> m_warmedGate;  // the gate whose wait loads the workspace's fonts
    QPointer<QWidget> m_keyringWait;
};
