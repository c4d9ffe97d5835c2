/*
 * Keeps the one session shared by the whole process and signals a change only when the signed-in
 * flag really flips.
 */
#include "state/app_session.h"

namespace {

std::shared_ptr<AppSession>& sessionSlot()
{
    static std::shared_ptr<AppSession> session;
    // Also true after setInstance() was given null: the next use then builds a fresh, signed-out
    // session.
    if (!session)
        session = std::make_shared<AppSession>();
    return session;
}

}  // namespace

AppSession& AppSession::instance()
{
    return *sessionSlot();
}
void AppSession::setInstance(std::shared_ptr<AppSession> session)
{
    sessionSlot() = std::move(session);
}

void AppSession::setSignedIn(bool on)
{
    if (m_signedIn == on)
        return;
    m_signedIn = on;
    emit changed();
}
