#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppButton;
class AppTextField;
class InlineNotice;
class QVBoxLayout;

namespace account {

// The mobile field shared by the login and register steps: "+91" prefix, digits only, ten at
// most; Enter submits the step.
AppTextField* makePhoneField(QWidget* parent, const QString& emptyMessage);

// "<words> Terms and Privacy Policy." with both links opening the published document.
QWidget* makeLegalFooter(const QString& words, QWidget* parent);

// "Language: <English name>", following the account store; opens the language dialog.
AppButton* makeLanguageButton(QWidget* parent);

// A step with one request behind its button: busy flag, error notice above the form.
class RequestStep : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    bool busy() const { return busy_; }
    std::optional<QString> errorText() const { return error_; }
    AppButton* actionButton() const { return action_; }

protected:
    void setBusy(bool busy);
    void setError(std::optional<QString> error);

    // The form's column inside `body`, with the error notice's place at its top.
    QVBoxLayout* beginForm(QWidget* body);
    // The step's one button, full width, at the end of `column`.
    void addAction(QVBoxLayout* column, const QString& label, std::function<void()> onPressed);
    // Whether a request may start now (not busy, the form valid); if so, marks the step busy.
    bool startRequest(AppTextField* anyField);
    // Awaits `request`: a failure shows its message; success runs `onDone`, unless the step is gone.
    void runRequest(QCoro::Task<> request, std::function<void()> onDone, const QString& what);

    QVBoxLayout* noticeSlot_ = nullptr;
    AppButton* action_ = nullptr;

private:
    bool busy_ = false;
    std::optional<QString> error_;
    QPointer<InlineNotice> notice_;
};

class LoginStep : public RequestStep {
    Q_OBJECT
public:
    LoginStep(const QString& phone, std::function<void(QString)> onCodeSent, std::function<void()> onRegister,
              QWidget* parent = nullptr);

    AppTextField* mobileField() const { return mobile_; }
    void submit();

private:
    std::function<void(QString)> onCodeSent_;
    AppTextField* mobile_;
};

class RegisterStep : public RequestStep {
    Q_OBJECT
public:
    RegisterStep(std::function<void(QString)> onRegistered, std::function<void()> onLogin, QWidget* parent = nullptr);

    AppTextField* nameField() const { return name_; }
    AppTextField* shopField() const { return shop_; }
    AppTextField* mobileField() const { return mobile_; }
    void submit();

private:
    std::function<void(QString)> onRegistered_;
    AppTextField* name_;
    AppTextField* shop_;
    AppTextField* mobile_;
};

class BlockedStep : public QWidget {
    Q_OBJECT
public:
    BlockedStep(std::function<void()> onBack, QWidget* parent = nullptr);
    AppButton* backButton() const { return back_; }
    // The support line with the deployment's address and number.
    static QString supportLine();

private:
    AppButton* back_;
};

}  // namespace account
