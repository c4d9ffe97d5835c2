// A document's message, its PDF from the service, the print preview and billing's send dialog.
#include "features/billing/document_sending.h"

#include "api/api_paths.h"
#include "api/downloads.h"
#include "core/state_error.h"
#include "features/billing/invoice_document.h"
#include "features/common/share_dialog.h"
#include "i18n/i18n.h"
#include "state/billing_bill.h"
#include "state/billing_store.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_guard.h"

#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace billing {
namespace {

constexpr int kPreviewWidth = 700;

// A document without a number still gets a file name that is not just an extension.
QString numberStem(const QString& number)
{
    // Trimming serves the test only: a number of blanks becomes "document", while " 12 " is
    // returned with its spaces.
    return number.trimmed().isEmpty() ? QStringLiteral("document") : number;
}

}  // namespace

QString shareTextFor(const DemoStore& store, const DemoBill& document)
{
    const BillingBill rules(document);
    QString text = document.number + QStringLiteral(" — ") + BillingStore::billPartyName(store, document) +
        QStringLiteral("\nTotal: ") + formatMoney(document.total());
    // The due amount is added only for a partly paid bill. With nothing received the total already
    // says it, and with nothing due there is no more to say. A bill of 1000 with 400 received and
    // 600 due ends in "(Due: 600)", with the amounts formatted as money.
    if (!document.isEstimate && rules.balanceDue() > Money() && rules.received() > Money())
        text += QStringLiteral("  (Due: ") + formatMoney(rules.balanceDue()) + QLatin1Char(')');
    if (document.isEstimate && document.validUntil && document.validUntil->isValid())
        text += QStringLiteral("\nValid till ") + formatDate(*document.validUntil);
    return text;
}

// Judges by the form of the id alone: exactly 24 hexadecimal digits count as saved, and an empty
// id does not. Neither the store nor the service is asked whether the document exists.
bool isSavedDocument(const DemoBill& document)
{
    static const QRegularExpression saved(QStringLiteral("^[a-fA-F0-9]{24}$"));
    return saved.match(document.id).hasMatch();
}

// Makes no saved check of its own; a caller that wants one asks isSavedDocument first.
QString documentPdfPath(const DemoBill& document)
{
    return recordPath(document.isEstimate ? QStringLiteral("/estimates") : QStringLiteral("/bills"), document.id,
                      QStringLiteral("pdf"));
}

// Every character outside ASCII letters, digits, underscore and hyphen becomes an underscore, so
// "INV/24 7" gives "INV_24_7.pdf". An empty number gives "document.pdf".
QString documentPdfName(const QString& number)
{
    QString name = numberStem(number);
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        const bool kept =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!kept)
            c = QLatin1Char('_');
    }
    return name + QStringLiteral(".pdf");
}

// The document is taken by value because the coroutine outlives the call: a reference could point
// to a bill that is gone once the download completes. Failures end as a toast here and are not
// thrown on, so a caller that awaits this cannot tell success from failure.
QCoro::Task<> downloadDocument(QWidget* context, DemoBill document)
{
    const UiGuard<QWidget> screen(context);
    if (!isSavedDocument(document)) {
        AppToast::info(context, u"Save this document before downloading its PDF.");
        co_return;
    }
    // The message is carried out of the handler so that one check of the screen covers both
    // outcomes.
    std::optional<QString> failure;
    try {
        auto download = downloadApiFile(documentPdfPath(document), documentPdfName(document.number));
        co_await std::move(download);
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    // The widget may have been destroyed during the download; then there is nowhere to show a
    // toast.
    if (!screen)
        co_return;
    if (failure)
        AppToast::error(screen.get(), UiText(*failure));
    else
        AppToast::success(screen.get(), u"PDF downloaded. Open the file to print.");
}

// Works like downloadDocument but stays silent on success, since the opened PDF is answer enough.
QCoro::Task<> viewDocument(QWidget* context, DemoBill document)
{
    const UiGuard<QWidget> screen(context);
    if (!isSavedDocument(document)) {
        AppToast::info(context, u"Save this document before viewing its PDF.");
        co_return;
    }
    std::optional<QString> failure;
    try {
        auto view = viewApiPdf(documentPdfPath(document));
        co_await std::move(view);
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    if (screen && failure)
        AppToast::error(screen.get(), UiText(*failure));
}

QCoro::Task<> showShareDialog(QWidget* context, DocumentShare share)
{
    // The title is passed as is because shareWith puts a document number there, not a phrase to
    // translate. Whether the dialog has a PDF to offer follows from onDownload being set.
    ShareRequest request{.title = UiText::asIs(share.title),
                         .subtitle = UiText(u"Send to customer"),
                         .text = share.message,
                         .fileName = share.fileName,
                         .hasPdf = static_cast<bool>(share.onDownload),
                         .onDownload = share.onDownload,
                         .onViewPdf = share.onView};
    // The leading :: picks the function outside billing that has the same name as this one.
    auto dialog = ::showShareDialog(context, std::move(request));
    co_await std::move(dialog);
}

namespace {

// The send dialog of a saved document; `view` opens its PDF.
QCoro::Task<> shareWith(QWidget* context, std::shared_ptr<DemoStore> store, DemoBill document,
                        std::function<QCoro::Task<>()> view, QString downloadName)
{
    // The path is worked out up front so that the download handler needs two strings and not the
    // whole document. The handler is a coroutine lambda, which reads its captures from the lambda
    // object, so that object has to stay alive until the task it returned has finished.
    const QString path = documentPdfPath(document);
    DocumentShare share{
        .title = document.number,
        .message = shareTextFor(*store, document),
        .fileName = document.number,
        .onView = std::move(view),
        .onDownload = [path, downloadName]() -> QCoro::Task<> { co_await downloadApiFile(path, downloadName); }};
    auto dialog = showShareDialog(context, std::move(share));
    co_await std::move(dialog);
}

}  // namespace

QCoro::Task<> shareDocument(QWidget* context, std::shared_ptr<DemoStore> store, DemoBill document)
{
    // The download asks for the PDF without the saved check: the service refuses an unsaved one
    // and the dialog says so.
    auto view = [context = QPointer<QWidget>(context), document]() -> QCoro::Task<> {
        if (context)
            co_await viewDocument(context, document);
    };
    const QString name = numberStem(document.number) + QStringLiteral(".pdf");
    auto dialog = shareWith(context, std::move(store), document, std::move(view), name);
    co_await std::move(dialog);
}

// Opens the PDF directly, without the saved check and the toast of viewDocument, so a failure
// leaves the handler as an exception for the dialog to deal with. It also needs no widget to
// report on.
QCoro::Task<> shareListedDocument(QWidget* context, std::shared_ptr<DemoStore> store, DemoBill document)
{
    auto view = [path = documentPdfPath(document)]() -> QCoro::Task<> { co_await viewApiPdf(path); };
    const QString name = numberStem(document.number) + QStringLiteral(".pdf");
    auto dialog = shareWith(context, std::move(store), document, std::move(view), name);
    co_await std::move(dialog);
}

// Downloads first, then offers to send the document. Since downloadDocument reports its own errors
// and returns normally, the send dialog also opens after a failed download. An unsaved document
// has already had its toast by then, and the repeated saved check ends the call there.
QCoro::Task<> downloadAndShare(QWidget* context, std::shared_ptr<DemoStore> store, DemoBill document)
{
    const UiGuard<QWidget> screen(context);
    auto download = downloadDocument(context, document);
    co_await std::move(download);
    // Only over a sheet or preview still shown: one closed meanwhile (an Esc pressed while the
    // PDF came) gets no dialog, which would take the next key or click meant for the page.
    if (!screen || !screen->isVisible() || inClosingOverlay(screen.get()) || !isSavedDocument(document))
        co_return;
    auto view = [context = QPointer<QWidget>(context), document]() -> QCoro::Task<> {
        if (context)
            co_await viewDocument(context, document);
    };
    auto dialog =
        shareWith(screen.get(), std::move(store), document, std::move(view), documentPdfName(document.number));
    co_await std::move(dialog);
}

QCoro::Task<> showPrintPreview(QWidget* context, std::shared_ptr<DemoStore> store, DemoBill document)
{
    // Leaves before any widget is built; the body and the buttons start without a parent, so a
    // later exit would leak them.
    if (!context || !store)
        co_return;
    // The document lies on a light grey panel.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("printPreview"));
    // A plain QWidget does not fill itself with its palette colour unless told to, so without this
    // the grey would not show.
    body->setAutoFillBackground(true);
    QPalette shade = body->palette();
    shade.setColor(QPalette::Window, AppColors::surfaceMuted);
    body->setPalette(shade);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(AppSpacing::s16, AppSpacing::s16, AppSpacing::s16, AppSpacing::s16);
    column->setSpacing(AppSpacing::s12);
    auto* drawn = new InvoiceDocument(store, true);
    drawn->setDocument(document);
    column->addWidget(drawn);
    auto* note = new Tr(u"Download the server-generated PDF to save or print this document.", AppText::caption());
    note->setWordWrap(true);
    column->addWidget(note);

    // Each action answers on its own button.
    auto* view = new AppButton(u"View PDF", AppButtonVariant::secondary, AppButtonSize::md);
    view->setObjectName(QStringLiteral("previewViewPdf"));
    view->setIcon(AppIcon("visibility"));
    // The button passes itself as context, so its toasts depend on the button still existing.
    // QCoro::connect lets the task run on without blocking the handler, and the empty callback
    // means nothing is left to do at the end.
    view->setOnPressed([view, document] { QCoro::connect(viewDocument(view, document), view, [] {}); });
    auto* download = new AppButton(u"Download PDF", AppButtonVariant::secondary, AppButtonSize::md);
    download->setObjectName(QStringLiteral("previewDownloadPdf"));
    download->setIcon(AppIcon("download"));
    // Unlike Print, this goes on to the send dialog once the download is over.
    download->setOnPressed(
        [download, store, document] { QCoro::connect(downloadAndShare(download, store, document), download, [] {}); });
    auto* print = new AppButton(u"Print", AppButtonVariant::primary, AppButtonSize::md);
    print->setObjectName(QStringLiteral("previewPrint"));
    print->setIcon(AppIcon("print"));
    // Print sends nothing to a printer: it downloads the PDF, and the success toast tells the user
    // to print from the opened file.
    print->setOnPressed([print, document] { QCoro::connect(downloadDocument(print, document), print, [] {}); });

    // Estimate and bill each have a whole phrase of their own, so a translation can place the
    // number where its language needs it.
    const UiText title = (document.isEstimate ? UiText(u"Estimate %1") : UiText(u"Bill %1")).arg(document.number);
    AppDialogOptions options{.subtitle = UiText(u"Print preview"), .actions = {view, download, print}};
    co_await showAppDialog<bool>(context, body, title, kPreviewWidth, std::move(options));
}

}  // namespace billing
