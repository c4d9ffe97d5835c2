/*
 * Stacks the sign-in gate, the keyring wait page and the workspace in one QStackedLayout, under a
 * notice row that is hidden when not needed. Changes of the session and of the account store both
 * run rebuild(), which works out from their current state which screens must exist, builds or
 * retires them and brings one to the front. The screens are held in QPointers, and a null one
 * means the screen is built when next needed. A change of language refreshes only the notice.
 */
#include "shell/app_gate_host.h"

#include "i18n/i18n.h"
#include "shell/keyring_wait.h"
#include "state/account_store.h"
#include "state/app_session.h"
#include "ui/font_warmup.h"
#include "ui/inline_notice.h"
#include "ui/toast.h"
#include "ui/tokens/app_spacing.h"

#include <QStackedLayout>
#include <QVBoxLayout>

AuthGateBuilder& authGateBuilder()
{
    static AuthGateBuilder builder;
    return builder;
}

AppGateHost::AppGateHost(WorkspaceFactory workspaceFactory, QWidget* parent)
    : AppGateHost(std::move(workspaceFactory), AppSession::instance(), parent)
{}

AppGateHost::AppGateHost(WorkspaceFactory workspaceFactory, AppSession& session, QWidget* parent)
    : QWidget(parent), m_workspaceFactory(std::move(workspaceFactory)), m_session(session)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_noticeRow = new QWidget(this);
    auto* noticeLayout = new QVBoxLayout(m_noticeRow);
    noticeLayout->setContentsMargins(AppSpacing::s16, AppSpacing::s12, AppSpacing::s16, 0);
    m_keyringNotice = new InlineNotice(UiText(), BadgeTone::warning, m_noticeRow);
    m_keyringNotice->setObjectName(QStringLiteral("keyringNotice"));
    noticeLayout->addWidget(m_keyringNotice);
    m_noticeRow->hide();
    column->addWidget(m_noticeRow);
    auto* screens = new QWidget(this);
    m_layout = new QStackedLayout(screens);
    m_layout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(screens, 1);

    connect(&m_session, &AppSession::changed, this, &AppGateHost::rebuild);
    connect(&AccountStore::instance(), &AccountStore::changed, this, &AppGateHost::rebuild);
    connect(&I18n::instance(), &I18n::textsChanged, this, &AppGateHost::showKeyringNotice);
    // The signals report only later changes, so the first screen is chosen here.
    rebuild();
}

void AppGateHost::showKeyringNotice()
{
    const std::optional<QString>& notice = AccountStore::instance().keyringNotice();
    if (notice)
        m_keyringNotice->setMessage(UiText(*notice));
    // After sign-in the row hides and the toast in rebuild() carries the notice instead.
    m_noticeRow->setVisible(notice && !m_session.signedIn());
}

// Nulls the caller's pointer at once, so the next rebuild() can build a new screen while the old
// widget still waits for the event loop to delete it. A null pointer is left as it is, so callers
// need no check.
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
    // An empty builder makes this false, and the code then goes on to the workspace even while
    // signed out.
    const bool showGate = !m_session.signedIn() && builder;
    if (!m_session.signedIn())
        retire(m_workspace);

    showKeyringNotice();
    const bool keyringWaiting = !m_session.signedIn() && AccountStore::instance().keyringWaiting();
    if (keyringWaiting && !m_keyringWait) {
        m_keyringWait = keyringWaitPage(this);
        m_layout->addWidget(m_keyringWait);
    } else if (!keyringWaiting) {
        retire(m_keyringWait);
    }

    if (showGate) {
        if (!m_gate) {
            m_gate = builder(this, m_session);
            if (m_gate)
                m_layout->addWidget(m_gate);
        }
        // The gate is already built behind the wait page, so it can come forward as soon as the
        // wait ends.
        if (m_keyringWait)
            m_layout->setCurrentWidget(m_keyringWait);
        else if (m_gate)
            m_layout->setCurrentWidget(m_gate);
        // While the user signs in, not while a saved session is restored (the workspace follows).
        if (m_gate && m_warmedGate != m_gate && !AccountStore::instance().busy()) {
            // Remembering the gate limits the warm-up to one run per gate, however often rebuild()
            // is called.
            m_warmedGate = m_gate;
            warmFontsAfterFirstPaint(m_gate);
        }
        return;
    }

    retire(m_gate);
    // Built only when there is none, so notifications that arrive while signed in leave the open
    // workspace and its state alone.
    if (!m_workspace && m_workspaceFactory) {
        m_workspace = m_workspaceFactory(this);
        if (m_workspace) {
            m_layout->addWidget(m_workspace);
            // Said once, when the workspace of the sign-in it concerns opens.
            if (const std::optional<QString>& notice = AccountStore::instance().keyringNotice())
                AppToast::warning(m_workspace, UiText(*notice));
        }
    }
    if (m_workspace)
        m_layout->setCurrentWidget(m_workspace);
}
