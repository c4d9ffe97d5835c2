#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class AppSession;
class QVBoxLayout;

// The signed-out user's way in: login, register, the one-time code and the blocked screen.
// It ends by signing the session in once a code is verified.
class AccountAuthFlow : public QWidget {
    Q_OBJECT
public:
    enum class Step { login, register_, otp, blocked };

    AccountAuthFlow(AppSession& session, QWidget* parent = nullptr);

    Step step() const { return step_; }
    QString phone() const { return phone_; }
    bool registration() const { return registration_; }
    QWidget* stepWidget() const { return current_; }

private:
    void go(Step step);
    // A number was accepted: on to its one-time code.
    void toCode(const QString& phone, bool registration);

    AppSession& session_;
    Step step_ = Step::login;
    QString phone_;
    bool registration_ = false;
    QVBoxLayout* layout_;
    QPointer<QWidget> current_;
};
