#pragma once

#include <QPointer>
#include <QWidget>

class AppSession;
class QStackedLayout;

// What the gate shows while signed out, decided at every notification of the account store:
// a spinner while it is busy, the restore-failure screen while a saved session could not be
// restored, otherwise the sign-in flow (whose state survives notifications).
class AuthGate : public QWidget {
    Q_OBJECT
public:
    enum class Face { spinner, restoreFailure, flow };

    AuthGate(AppSession& session, QWidget* parent = nullptr);

    Face face() const { return face_; }
    QWidget* current() const { return current_; }

private:
    void rebuild();
    QWidget* buildRestoreFailure();

    AppSession& session_;
    QStackedLayout* layout_;
    Face face_ = Face::spinner;
    bool built_ = false;
    QPointer<QWidget> current_;
};
