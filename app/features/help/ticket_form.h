#pragma once

#include "api/api_upload.h"
#include "features/help/ticket_model.h"
#include "ui/ui_guard.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppButton;
class AppTextField;
class ChangeIntent;
class FormScope;
class InlineNotice;
class UiText;
template <typename T>
class AppDropdown;

namespace help {

// The body of the "Raise a Ticket" sheet: category, subject, message and up to three files, then
// the success view of the created ticket (the form never returns from it). `helpPage` is where
// "View ticket" opens the new ticket's sheet.
class TicketForm : public QWidget {
    Q_OBJECT
public:
    explicit TicketForm(QWidget* helpPage, QWidget* parent = nullptr);

    // Editing.
    AppDropdown<QString>* categoryField() const { return category_; }
    AppTextField* subjectField() const { return subject_; }
    AppTextField* messageField() const { return message_; }
    AppButton* attachButton() const { return attach_; }
    AppButton* submitButton() const { return submit_; }
    InlineNotice* errorNotice() const { return error_; }
    QWidget* fileChips() const { return chips_; }
    const QList<ApiUpload>& files() const { return files_; }
    // Submitted: the success view and its ticket (null while editing).
    QWidget* successView() const { return success_; }
    const TicketPtr& created() const { return created_; }

    void attach();
    void submit();

private:
    static QCoro::Task<> pickFiles(UiGuard<TicketForm> form);
    void addFiles(const QList<platform::PickedFile>& picked);
    void removeFile(int index);
    void refreshFiles();
    void showError(const UiText& message);
    void showSuccess(TicketPtr ticket);

    QPointer<QWidget> helpPage_;
    QString categoryLabel_;
    QList<ApiUpload> files_;
    TicketPtr created_;
    // The new ticket's change: the same press after a lost answer is the same ticket.
    std::shared_ptr<ChangeIntent> change_;
    QWidget* editor_;
    FormScope* scope_;
    InlineNotice* error_;
    AppDropdown<QString>* category_;
    AppTextField* subject_;
    AppTextField* message_;
    AppButton* attach_;
    QWidget* chips_;
    AppButton* submit_;
    QWidget* success_ = nullptr;
};

}  // namespace help
