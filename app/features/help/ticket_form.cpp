/*
 * Builds the form that raises a support ticket, sends it, and opens the form in a side sheet. The
 * category callback keeps categoryLabel_ current, and files_ is the list from which refreshFiles()
 * redraws the chips and the attach label. attach() leads through pickFiles() to addFiles(), which
 * takes a whole pick or refuses it. submit() validates, sends copies of the input through
 * AccountStore, and on success passes the ticket to showSuccess(), which hides the editor. Picking
 * and sending can outlast the form, so the picker checks a guard and the request works on its own
 * copies.
 */
#include "features/help/ticket_form.h"

#include "core/detached_task.h"
#include "features/help/clear_layout.h"
#include "features/help/help.h"
#include "features/help/overlay_wait.h"
#include "i18n/i18n.h"
#include "state/account_store.h"
#include "state/change_intent.h"
#include "ui/app_button.h"
#include "ui/app_chip.h"
#include "ui/dropdown.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/form_scope.h"
#include "ui/flow_layout.h"
#include "ui/icon_bubble.h"
#include "ui/inline_notice.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/status_badge.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <vector>

namespace help {

namespace {

// Whitespace counts as empty: three spaces give the message, while "a " passes. submit() trims the
// text the same way, so what passes here is not blank when sent. The message is captured by value
// because the validator is kept by the field after this call returns.
AppTextField::Validator required(UiText message)
{
    return [message](const QString& text) -> std::optional<UiText> {
        if (text.trimmed().isEmpty())
            return message;
        return std::nullopt;
    };
}

Tr* centredLine(const QString& english, const TextStyle& style, QWidget* parent)
{
    auto* line = new Tr(UiText(english), style, parent);
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    return line;
}

}  // namespace

// Fills the sheet with the editor alone; the success view is created later, under the same outer
// layout. The category starts as the first label and the ChangeIntent is made once here, so every
// submission from this form shares it.
TicketForm::TicketForm(QWidget* helpPage, QWidget* parent)
    : QWidget(parent),
      helpPage_(helpPage),
      categoryLabel_(ticketCategoryLabels().first()),
      change_(std::make_shared<ChangeIntent>())
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    editor_ = new QWidget(this);
    outer->addWidget(editor_);
    // The scope is tied to editor_, the parent of all the fields, and submit() asks it to validate
    // them together.
    scope_ = new FormScope(editor_);

    auto* column = new QVBoxLayout(editor_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);

    error_ = new InlineNotice(UiText(), BadgeTone::danger, editor_);
    error_->setObjectName(QStringLiteral("ticketFormError"));
    error_->hide();
    column->addWidget(error_);

    category_ = new AppDropdown<QString>(editor_);
    category_->setObjectName(QStringLiteral("ticketCategory"));
    // The dropdown has to show the label that categoryLabel_ already holds, since submit() sends
    // the member and does not read the dropdown.
    category_->setValue(categoryLabel_);
    category_->setOnChanged([this](const std::optional<QString>& label) {
        // An empty choice keeps the previous label, so a ticket is not sent without a category.
        if (label)
            categoryLabel_ = *label;
    });
    column->addWidget(category_);

    subject_ = new AppTextField(editor_);
    subject_->setObjectName(QStringLiteral("ticketSubject"));
    subject_->setLines(1);
    subject_->setRequired(true);
    subject_->setValidator(required(u"Subject is required"));
    column->addWidget(subject_);

    message_ = new AppTextField(editor_);
    message_->setObjectName(QStringLiteral("ticketMessage"));
    message_->setLines(6, 5);
    message_->setRequired(true);
    message_->setValidator(required(u"Description is required"));
    column->addWidget(message_);

    // Everything that depends on the language is set in this one callback. The values stay the
    // untranslated labels, so the picked value and the category sent with the ticket do not vary
    // with the language.
    retranslate(editor_, [this] {
        // The labels are the values; the menu shows them translated.
        std::vector<std::optional<QString>> items;
        for (const QString& label : ticketCategoryLabels())
            items.emplace_back(label);
        category_->setItems(std::move(items),
                            [](const std::optional<QString>& label) { return UiText(label.value_or(QString())); });
        category_->setLabel(u"Category");
        subject_->setLabel(u"Subject");
        subject_->setHint(u"Brief description of your issue");
        message_->setLabel(u"Message");
        message_->setHint(
            u"Describe your issue in detail — include order numbers, amounts, screenshots if relevant...");
    });

    auto* attachRow = new QHBoxLayout;
    attachRow->setSpacing(AppSpacing::s12);
    attach_ = new AppButton(UiText(), AppButtonVariant::secondary, AppButtonSize::md, editor_);
    attach_->setObjectName(QStringLiteral("ticketAttach"));
    attach_->setIcon(AppIcon("attach_file"));
    // It stays enabled while a submission runs: that one sent a copy of the files.
    attach_->setOnPressed([this] { attach(); });
    attachRow->addWidget(attach_);
    auto* note = new Tr(u"Images and PDF files, up to 5 MB each.", AppText::caption(), editor_);
    note->setWordWrap(true);
    attachRow->addWidget(note, 1);
    column->addLayout(attachRow);

    chips_ = new QWidget(editor_);
    chips_->setObjectName(QStringLiteral("ticketFiles"));
    // The layout attaches itself to chips_ through its parent argument; refreshFiles() gets it
    // back with chips_->layout().
    new FlowLayout(AppSpacing::s8, AppSpacing::s8, chips_);
    column->addWidget(chips_);

    submit_ = new AppButton(u"Submit Ticket", AppButtonVariant::primary, AppButtonSize::lg, editor_);
    submit_->setObjectName(QStringLiteral("ticketSubmit"));
    submit_->setIcon(AppIcon("send"));
    submit_->setFullWidth(true);
    submit_->setOnPressed([this] { submit(); });
    column->addWidget(submit_);
    column->addStretch(1);

    // The attach label depends on the file count as well as the language, so it is set through
    // refreshFiles() and not as a fixed text.
    retranslate(attach_, [this] { refreshFiles(); });
}

// Redraws everything that depends on files_, so it has to follow each change of the list. With two
// files the button reads "2/3 attached"; with none it reads "Attach Screenshot / File" and the
// chip row is hidden.
void TicketForm::refreshFiles()
{
    attach_->setLabel(files_.isEmpty() ? UiText(u"Attach Screenshot / File")
                                       : UiText(u"%1/3 attached").arg(qint64(files_.size())));
    QLayout* layout = chips_->layout();
    clearLayout(layout);
    for (int i = 0; i < files_.size(); ++i) {
        auto* chip = new AppChip(UiText::asIs(files_[i].fileName), chips_);
        chip->setObjectName(QStringLiteral("ticketFile"));
        chip->setIcon(AppIcon("image"));
        // Settles the chip's colours: it is never selected or tapped, only removed.
        chip->setSelected(false);
        // The chip remembers its position, not its file. That holds only because the chips are
        // rebuilt after each change: when file 0 of three goes, the former file 1 gets a new chip
        // with index 0.
        chip->setOnRemove([this, i] { removeFile(i); });
        layout->addWidget(chip);
    }
    chips_->setVisible(!files_.isEmpty());
}

void TicketForm::removeFile(int index)
{
    // An index outside the list is ignored, so a call from a chip that no longer matches the list
    // removes nothing.
    if (index < 0 || index >= files_.size())
        return;
    files_.removeAt(index);
    refreshFiles();
}

void TicketForm::showError(const UiText& message)
{
    error_->setMessage(message);
    error_->show();
}

void TicketForm::attach()
{
    // A full list is turned away before the picker opens. With fewer files the picker may still
    // return too many, which addFiles() checks.
    if (files_.size() >= kMaxAttachments) {
        AppToast::warning(this, u"You can attach up to 3 files.", u"Limit reached");
        return;
    }
    UiActionOptions options;
    // The key differs from the "submit" key, which is the one submit() looks up to see whether a
    // submission is running.
    options.key = QStringLiteral("attach");
    runUiAction(
        this, [form = UiGuard<TicketForm>(this)] { return pickFiles(form); }, std::move(options));
}

// Static, with a guard in place of `this`, because the sheet may be closed while the picker is
// open.
QCoro::Task<> TicketForm::pickFiles(UiGuard<TicketForm> form)
{
    platform::FilePickRequest request;
    request.extensions = attachmentExtensions();
    request.multiple = true;
    const QList<platform::PickedFile> picked = co_await platform::filePicker().pick(std::move(request));
    // The guard is tested after the await and before the form is touched; an empty pick changes
    // nothing, not even the error notice.
    if (picked.isEmpty() || !form)
        co_return;
    form->addFiles(picked);
}

// A pick is taken whole or not at all. With two files attached, a pick of two makes 4, over the
// limit of 3, and neither is added.
void TicketForm::addFiles(const QList<platform::PickedFile>& picked)
{
    // A refused pick leaves its message standing; only the next submission clears it.
    if (const auto error = chosenFilesError(int(files_.size()), picked)) {
        showError(*error);
        return;
    }
    // Files are collected here first, so one that cannot be read leaves files_ as it was, even
    // when earlier ones in the pick were read.
    QList<ApiUpload> added;
    for (const platform::PickedFile& file : picked) {
        QByteArray bytes = file.readBytes();
        // Empty bytes for a file that had some: it went away or changed after it was chosen.
        if (bytes.isEmpty() && file.size > 0) {
            showError(UiText(u"Could not read %1.").arg(file.name));
            return;
        }
        added.append(ApiUpload{file.name, std::move(bytes)});
    }
    files_ += added;
    refreshFiles();
}

void TicketForm::submit()
{
    // The running check comes first, so a second press during a submission neither validates again
    // nor sends another request.
    if (uiActionRunning(this, QStringLiteral("submit")) || !scope_->validate())
        return;
    submit_->setLabel(u"Submitting...");
    // Carries the new ticket from the coroutine to onSuccess, which share this pointer.
    auto created = std::make_shared<TicketPtr>();
    UiActionOptions options;
    options.key = QStringLiteral("submit");
    options.button = submit_;
    options.notice = error_;
    options.onSuccess = [this, created] { showSuccess(*created); };
    // Files, texts and category are copied at the press, so editing the form during the request
    // does not change what is sent. The ChangeIntent is shared instead of copied: a retry passes
    // the same object, which marks it as the same ticket.
    auto work = [created, files = files_, label = categoryLabel_, message = message_->text().trimmed(),
                 subject = subject_->text().trimmed(), change = change_]() -> QCoro::Task<> {
        const auto account = AccountStore::instanceHandle();
        *created = co_await account->createTicket(files, label, message, subject, change);
    };
    // Puts the label back once the action's task has finished. With `this` as the context, the
    // callback is dropped if the form is destroyed first.
    QCoro::connect(runUiAction(this, std::move(work), std::move(options)), this,
                   [this] { submit_->setLabel(u"Submit Ticket"); });
}

void TicketForm::showSuccess(TicketPtr ticket)
{
    created_ = std::move(ticket);
    // Hidden and not deleted, because submit() still resets the label of submit_ and the accessors
    // keep returning the fields inside it.
    editor_->hide();

    success_ = new QWidget(this);
    success_->setObjectName(QStringLiteral("ticketSuccess"));
    auto* column = new QVBoxLayout(success_);
    column->setContentsMargins(0, AppSpacing::s24, 0, 0);
    column->setSpacing(AppSpacing::s12);
    column->addWidget(new IconBubble(AppIcon("check"), AppColors::success, 64, success_), 0, Qt::AlignHCenter);
    column->addWidget(centredLine(QStringLiteral("Ticket Submitted!"), AppText::pageTitle(), success_));
    column->addWidget(centredLine(QStringLiteral("Our team will respond within 24 hours."), AppText::body(), success_));
    column->addWidget(centredLine(QStringLiteral("You’ll receive an update on your registered mobile number."),
                                  AppText::body(), success_));
    auto* badge = new StatusBadge(UiText(), BadgeTone::brand, success_);
    badge->setObjectName(QStringLiteral("ticketNumber"));
    badge->setLabel(UiText(u"Ticket #%1").arg(created_->displayId));
    column->addWidget(badge, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::s10);
    buttons->addStretch(1);
    auto* done = new AppButton(u"Done", AppButtonVariant::secondary, AppButtonSize::md, success_);
    done->setObjectName(QStringLiteral("ticketDone"));
    done->setOnPressed([this] { closeOverlay(this); });
    buttons->addWidget(done);
    auto* view = new AppButton(u"View ticket", AppButtonVariant::primary, AppButtonSize::md, success_);
    view->setObjectName(QStringLiteral("ticketView"));
    view->setOnPressed([this] {
        // Page and ticket are copied to locals before the overlay closes, so nothing after
        // closeOverlay() reads this form's members. The page is a QPointer: if it is gone, no
        // ticket sheet is opened.
        const QPointer<QWidget> page = helpPage_;
        const TicketPtr ticket = created_;
        closeOverlay(this);
        if (page)
            runDetached(showTicketDetail(page, ticket), QStringLiteral("ticket sheet"));
    });
    buttons->addWidget(view);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addWidget(
        centredLine(QStringLiteral("Your ticket has been sent to the support team."), AppText::caption(), success_));
    column->addStretch(1);
    layout()->addWidget(success_);
    // The result's primary button ("View ticket") takes the focus, so Enter and Esc work.
    refocusOverlay(this);
}

}  // namespace help

QCoro::Task<> showTicketSheet(QWidget* context)
{
    SideSheetOptions options;
    options.subtitle = u"We respond within 24 hours";
    // The page is held as a QPointer, so the form receives null, not a dangling pointer, if the
    // page is gone when the body is built.
    SheetBodyBuilder body = [page = QPointer<QWidget>(context)](QWidget* sheet) -> QWidget* {
        return new help::TicketForm(page, sheet);
    };
    return help::untilClosed(
        showSideSheet<bool>(context, std::move(body), u"Raise a Ticket", AppSizes::sheet520, std::move(options)));
}
