#include "shell/app_gate_host.h"

#include "state/app_session.h"

#include <QStackedLayout>

AuthGateBuilder& authGateBuilder()
{
    static AuthGateBuilder builder;
    return builder;
}

AppGateHost::AppGateHost(WorkspaceFactory workspaceFactory, QWidget* parent)
    : AppGateHost(std::move(workspaceFactory), AppSession::instance(), parent)
{
}

AppGateHost::AppGateHost(WorkspaceFactory workspaceFactory, AppSession& session, QWidget* parent)
    : QWidget(parent), m_workspaceFactory(std::move(workspaceFactory)), m_session(session),
      m_layout(new QStackedLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_session, &AppSession::changed, this, &AppGateHost::rebuild);
    rebuild();
}

void AppGateHost::retire(QPointer<QWidget>& screen)
{
    if (!screen)
        return;
    // Later, not now: the sign-out may have been started from inside this very screen.
    m_layout->removeWidget(screen);
    screen->hide();
    screen->deleteLater();
    screen = nullptr;
}

void AppGateHost::rebuild()
{
    const AuthGateBuilder& builder = authGateBuilder();
    const bool showGate = !m_session.signedIn() && builder;
    if (!m_session.signedIn())
        retire(m_workspace);

    if (showGate) {
        if (!m_gate) {
            m_gate = builder(this, m_session);
            if (m_gate)
                m_layout->addWidget(m_gate);
        }
        if (m_gate)
            m_layout->setCurrentWidget(m_gate);
        return;
    }

    retire(m_gate);
    if (!m_workspace && m_workspaceFactory) {
        m_workspace = m_workspaceFactory(this);
        if (m_workspace)
            m_layout->addWidget(m_workspace);
    }
    if (m_workspace)
        m_layout->setCurrentWidget(m_workspace);
}
