#pragma once

#include <QObject>

#include <memory>

// The signed-in flag that decides whether the workspace or the sign-in gate is shown.
class AppSession : public QObject {
    Q_OBJECT
public:
    static AppSession& instance();
    static void setInstance(std::shared_ptr<AppSession> session);  // tests

    bool signedIn() const { return m_signedIn; }
    void signIn() { setSignedIn(true); }
    void signOut() { setSignedIn(false); }

signals:
    // Only when the flag actually changes.
    void changed();

private:
    void setSignedIn(bool on);
    bool m_signedIn = false;
};
