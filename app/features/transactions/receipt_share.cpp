/*
 * Lets the user hand on a receipt as text or as a PDF. showShareReceiptDialog wraps a
 * ReceiptShareBody in a dialog, and its buttons copy the message, open it in WhatsApp or download
 * the PDF. The message is fixed when the body is made, so the label, the clipboard and the
 * WhatsApp link carry the same text. The WhatsApp and download steps run as UI actions that can
 * finish after the dialog has closed, so their toasts first check that the body is alive and still
 * in an open overlay.
 */
#include "features/transactions/receipt_share.h"

#include "api/downloads.h"
#include "core/state_error.h"
#include "features/common/share_links.h"
#include "features/transactions/transactions.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "platform/url_launcher.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/fields/field_style.h"
#include "ui/flow_layout.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace transactions {
namespace {

// A failure's toast, only while the dialog is still shown.
std::function<void(const std::exception&)> toastWhileOpen(const UiGuard<ReceiptShareBody>& self)
{
    // The guard is captured by value because the handler outlives this call. It is tested before
    // get() is used, since the body may be gone by the time the failure arrives.
    return [self](const std::exception& failure) {
        if (self && inOpenOverlay(self.get()))
            AppToast::error(self.get(), UiText(failureText(failure)));
    };
}

AppButton* actionButton(const QString& name, const UiText& label, AppIcon icon)
{
    auto* button = new AppButton(label, AppButtonVariant::secondary, AppButtonSize::md);
    button->setObjectName(name);
    button->setIcon(icon);
    return button;
}

}  // namespace

// The arguments are moved into the members, so the constructor body must read text_ and not the
// emptied message parameter.
ReceiptShareBody::ReceiptShareBody(QString fileStem, QString pdfPath, QString message, QWidget* parent)
    : QWidget(parent), fileStem_(std::move(fileStem)), pdfPath_(std::move(pdfPath)), text_(std::move(message))
{
    setObjectName(QStringLiteral("receiptShare"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("receiptShareMessage"));
    applyTextStyle(message_, AppText::body());
    // Plain text keeps a "<" or "&" in a party's name or reference as typed; by default QLabel
    // would guess and might render it as markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    message_->setText(text_);
    column->addWidget(message_);

    auto* buttons = new QWidget(this);
    auto* flow = new FlowLayout(AppSpacing::s8, AppSpacing::s8, buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    const UiGuard<ReceiptShareBody> self(this);
    copy_ = actionButton(QStringLiteral("receiptShareCopy"), u"Copy text", AppIcon("content_copy"));
    copy_->setOnPressed(self.bind([](ReceiptShareBody& body) { body.copy(); }));
    whatsApp_ = actionButton(QStringLiteral("receiptShareWhatsApp"), u"WhatsApp", AppIcon("chat"));
    whatsApp_->setOnPressed(self.bind([](ReceiptShareBody& body) { body.openWhatsApp(); }));
    download_ = actionButton(QStringLiteral("receiptShareDownload"), u"Download PDF", AppIcon("download"));
    download_->setOnPressed(self.bind([](ReceiptShareBody& body) { body.download(); }));
    for (AppButton* button : {copy_, whatsApp_, download_})
        flow->addWidget(button);
    column->addWidget(buttons);

    auto* hint = new Tr(u"Review and send the message in WhatsApp.", AppText::caption(), this);
    hint->setObjectName(QStringLiteral("receiptShareHint"));
    hint->setWordWrap(true);
    column->addWidget(hint);
}

void ReceiptShareBody::copy()
{
    // The clipboard is set before the overlay is checked: the text is copied even when there is no
    // open dialog to show the toast on.
    platform::clipboard().setText(text_);
    if (inOpenOverlay(this))
        AppToast::success(this, u"Receipt text copied");
}

void ReceiptShareBody::openWhatsApp()
{
    // The link is parsed as already percent-encoded, so its escapes are not encoded a second time.
    // toLatin1 would turn a character outside Latin-1 into "?", so whatsAppLink has to return an
    // escaped link.
    const QUrl link = QUrl::fromEncoded(common::whatsAppLink(text_).toLatin1(), QUrl::StrictMode);
    // A launcher that answers "not opened" is told apart from one that fails.
    const UiGuard<ReceiptShareBody> self(this);
    runUiAction(this,
                [link, self]() -> QCoro::Task<> {
                    // The order matters: the launcher is called first whatever the state of the
                    // dialog, and only a "not opened" answer goes on to test the guard and then
                    // the overlay.
                    if (!platform::urlLauncher().open(link) && self && inOpenOverlay(self.get()))
                        AppToast::error(self.get(), u"Unable to open WhatsApp");
                    // This statement makes the lambda a coroutine. It awaits nothing, so without
                    // it the lambda would be a plain function that returns no task.
                    co_return;
                },
                {.key = QStringLiteral("whatsapp"), .exclusive = false, .onFailure = toastWhileOpen(self)});
}

void ReceiptShareBody::download()
{
    // No busy state: every press is its own download, saved beside the earlier ones.
    const UiGuard<ReceiptShareBody> self(this);
    // The path and the name are copied into the action, so the download does not read the body's
    // members. A stem of "Transaction_42" is saved as "Transaction_42.pdf".
    runUiAction(
        this,
        [path = pdfPath_, name = fileStem_ + QStringLiteral(".pdf")]() -> QCoro::Task<> {
            co_await downloadApiFile(path, name);
        },
        {.key = QStringLiteral("download"), .exclusive = false, .onFailure = toastWhileOpen(self), .onSuccess = [self] {
             if (self && inOpenOverlay(self.get()))
                 AppToast::success(self.get(), u"Receipt downloaded");
         }});
}

}  // namespace transactions

QCoro::Task<> showShareReceiptDialog(QWidget* context, QString fileStem, QString pdfPath, UiText subtitle,
                                     QString message)
{
    auto* body = new transactions::ReceiptShareBody(std::move(fileStem), std::move(pdfPath), std::move(message));
    AppDialogOptions options{.subtitle = std::move(subtitle), .scrollable = true};
    co_await showAppDialog<bool>(context, body, UiText(u"Share receipt"), AppSizes::dialog500, std::move(options));
}
