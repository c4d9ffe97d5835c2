#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class AppButton;
class AppTextField;
class InlineNotice;

namespace settings {

// The body of "Delete Account": what goes, the registered number typed as confirmation, and
// "Delete Forever". A deletion that succeeds signs the application out, also when the dialog was
// closed while it ran; its errors show inside the dialog, never as toasts.
class DeleteAccountBody : public QWidget {
    Q_OBJECT
public:
    explicit DeleteAccountBody(QWidget* parent = nullptr);

    // What "Delete Forever" does.
    void confirm();

    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }
    AppTextField* phoneField() const { return phone_; }
    AppButton* deleteButton() const { return delete_; }
    AppButton* cancelButton() const { return cancel_; }
    InlineNotice* notice() const { return notice_; }

private:
    void setError(std::optional<QString> error);
    void setBusy(bool busy);

    AppTextField* phone_;
    InlineNotice* notice_;
    AppButton* cancel_;
    AppButton* delete_;
    bool busy_ = false;
    std::optional<QString> error_;
};

// Opens the dialog over the screen of `context`; returns when it closes.
QCoro::Task<> showDeleteDialog(QWidget* context);

}  // namespace settings
