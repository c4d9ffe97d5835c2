#pragma once

#include "i18n/ui_text.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppButton;
class AppTextField;
class InlineNotice;
class QVBoxLayout;
class UiText;

namespace account {

// The mobile field shared by the login and register steps: "+91" prefix, digits only, ten at
// most; Enter submits the step.
AppTextField* makePhoneField(QWidget* parent, const UiText& emptyMessage);

// "<words> Terms and Privacy Policy." with both links opening the published document.
QWidget* makeLegalFooter(const QString& words, QWidget* parent);

// "Language: <English name>", following the account store; opens the language dialog.
AppButton* makeLanguageButton(QWidget* parent);

// A step with one request behind its button: the button's spinner while it runs, a failure's
// message in a notice above the form.
class RequestStep : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    bool busy() const;
    std::optional<QString> errorText() const;
    AppButton* actionButton() const { return action_; }

protected:
    // The form's column inside `body`, with the error notice at its top.
    QVBoxLayout* beginForm(QWidget* body);
    // The step's one button, full width, at the end of `column`.
    void addAction(QVBoxLayout* column, const UiText& label, std::function<void()> onPressed);
    // Whether a request may start now: none running and the form valid.
    bool mayStart(AppTextField* anyField) const;
    // Runs `request` as the step's action; success runs `onDone` while the step exists.
    void runRequest(std::function<QCoro::Task<>()> request, std::function<void()> onDone);

    AppButton* action_ = nullptr;

private:
    InlineNotice* notice_ = nullptr;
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
