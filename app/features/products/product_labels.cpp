/*
 * Shows a product's QR label in a dialog and lets the user copy its code, save the label as a PNG
 * or save a printable HTML sheet. showProductLabels() first makes sure the product has a barcode,
 * then opens ProductLabelsBody with that product. The PNG is a rendering of the preview widget,
 * while the sheet encodes the barcode anew and writes it as SVG for the chosen number of labels.
 * The actions wait on file saving, so they hold the body by QPointer and check it before showing a
 * toast.
 */
#include "features/products/product_labels.h"

#include "api/downloads.h"
#include "core/state_error.h"
#include "features/common/upi_qr.h"
#include "features/products/label_sheet.h"
#include "features/products/products.h"
#include "i18n/i18n.h"
#include "platform/clipboard.h"
#include "platform/qr_code.h"
#include "platform/services.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_style.h"
#include "ui/flow_layout.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace products {
namespace {

// Fixes the PNG's width as well, since renderPreview() takes its size from the card.
constexpr int kCardWidth = 260;
constexpr qreal kSymbolSide = 156;
constexpr int kDialogWidth = 500;

// The label card: white, the width of the saved PNG.
class LabelCard : public QWidget {
public:
    LabelCard() { setFixedWidth(kCardWidth); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppColors::white); }
};

// Word wrap lets a long product name grow downwards inside the fixed card width.
QLabel* centred(const QString& text, const TextStyle& style)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    applyTextStyle(label, style);
    return label;
}

// Errors are thrown as StateError, leaving the action runner to deal with them; this function
// shows the success message alone.
QCoro::Task<> savePng(QPointer<ProductLabelsBody> body)
{
    // The image is taken from the live preview, so a body that is gone or not yet visible cannot
    // supply it.
    if (!body || !body->preview() || !body->preview()->isVisible())
        throw StateError(trText(QStringLiteral("The label is not ready. Try again.")));
    QByteArray bytes;
    {
        // The inner scope ends the buffer's life before the bytes are moved away, because QBuffer
        // works directly on that array.
        const QImage image = body->renderPreview();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (image.isNull() || !image.save(&buffer, "PNG") || bytes.isEmpty())
            throw StateError(trText(QStringLiteral("Could not create the label image.")));
    }
    const QString name = QStringLiteral("product-%1-qr.png").arg(body->product()->id);
    auto saving = saveDownload(std::move(bytes), name);
    const QString path = co_await std::move(saving);
    // The dialog may have closed during the save; the file is still written and just the message
    // is skipped.
    if (body)
        AppToast::success(body.data(), UiText(u"Label saved: %1. Share or print this image.").arg(path));
}

// Needs a live body when called: it is read before the first wait. The product pointer is copied
// out, so the rest does not depend on the dialog.
QCoro::Task<> saveSheet(QPointer<ProductLabelsBody> body, int count)
{
    const ProductPtr product = body->product();
    const platform::QrEncoding qr = platform::encodeQr(product->barcode);
    // Without a matrix there is nothing to print; the encoder's own error text becomes the
    // message.
    if (!qr.matrix)
        throw StateError(trText(qr.error));
    const QString html =
        labelSheetHtml({product->name, product->barcode, formatMoney(product->price)}, labelSvg(*qr.matrix), count);
    auto saving = saveFileBytes(html.toUtf8(), QStringLiteral("product-%1-labels.html").arg(product->id));
    const QString path = co_await std::move(saving);
    if (body)
        AppToast::success(body.data(),
                          UiText(u"Print sheet saved: %1. Open it in a browser and choose Print labels.").arg(path));
}

}  // namespace

// Expects a product that already has its barcode, since the symbol, the caption and the copy
// action all use it.
ProductLabelsBody::ProductLabelsBody(ProductPtr product, QWidget* parent)
    : QWidget(parent), product_(std::move(product))
{
    setObjectName(QStringLiteral("productLabels"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    preview_ = new LabelCard;
    preview_->setObjectName(QStringLiteral("labelPreview"));
    auto* card = new QVBoxLayout(preview_);
    card->setContentsMargins(AppSpacing::s16, AppSpacing::s16, AppSpacing::s16, AppSpacing::s16);
    card->setSpacing(0);
    card->addWidget(centred(product_->name, AppText::bodyStrong()));
    card->addSpacing(AppSpacing::s8);
    symbol_ = new UpiQrView(product_->barcode, kSymbolSide);
    card->addSpacing(AppSpacing::s24);
    card->addWidget(symbol_, 0, Qt::AlignHCenter);
    card->addSpacing(AppSpacing::s24);
    card->addSpacing(AppSpacing::s8);
    card->addWidget(centred(product_->barcode, AppText::caption()));
    card->addWidget(centred(formatMoney(product_->price), AppText::bodyStrong()));
    column->addWidget(preview_, 0, Qt::AlignHCenter);

    column->addSpacing(AppSpacing::s16);
    count_ = new AppTextField;
    count_->setObjectName(QStringLiteral("labelCount"));
    count_->setLabel(u"Number of labels");
    count_->setKeyboardType(KeyboardType::number);
    count_->setText(QStringLiteral("1"));
    count_->setValidateOnInput(true);
    // Uses labelCount() for the check, the same function that reads the number on press, so a text
    // that passes here also yields a count there.
    count_->setValidator([](const QString& text) -> std::optional<UiText> {
        if (labelCount(text))
            return std::nullopt;
        return UiText(u"Choose between 1 and 100 labels.");
    });
    column->addWidget(count_);

    column->addSpacing(AppSpacing::s14);
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(AppSpacing::s8, AppSpacing::s8, buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    copy_ = new AppButton(u"Copy code", AppButtonVariant::secondary, AppButtonSize::md);
    copy_->setObjectName(QStringLiteral("labelCopy"));
    copy_->setIcon(AppIcon("content_copy"));
    png_ = new AppButton(u"Download PNG", AppButtonVariant::secondary, AppButtonSize::md);
    png_->setObjectName(QStringLiteral("labelPng"));
    png_->setIcon(AppIcon("image"));
    sheet_ = new AppButton(u"Download print sheet", AppButtonVariant::primary, AppButtonSize::md);
    sheet_->setObjectName(QStringLiteral("labelSheet"));
    sheet_->setIcon(AppIcon("print"));
    flow->addWidget(copy_);
    flow->addWidget(png_);
    flow->addWidget(sheet_);
    column->addWidget(buttons);

    column->addSpacing(AppSpacing::s12);
    auto* help = new Tr(u"Scan this QR in Products to open the item, or in a bill / estimate product picker "
                        u"to add it. Download the PNG to share the label. The print sheet opens in any "
                        u"browser and supports Print / Save as PDF.",
                        AppText::caption());
    help->setWordWrap(true);
    column->addWidget(help);

    // One of the three at a time: they share the body's one action.
    copy_->setOnPressed([this] {
        QPointer<ProductLabelsBody> self(this);
        runUiAction(this, [self, code = product_->barcode]() -> QCoro::Task<> {
            platform::clipboard().setText(code);
            if (self)
                AppToast::success(self.data(), u"Product code copied.");
            co_return;
        });
    });
    png_->setOnPressed(
        [this] { runUiAction(this, [self = QPointer(this)] { return savePng(self); }, {.button = png_}); });
    sheet_->setOnPressed([this] {
        // Checked before validation, so a press during another action changes nothing, not even
        // the field's message.
        if (uiActionRunning(this))
            return;
        // The field's validate() is true when there is an error to show, the reverse of
        // FormScope::validate() in the product form.
        if (count_->validate())
            return;  // the field shows its message
        // Dereferenced without a test because the validator has just accepted this text through
        // labelCount().
        const int count = *labelCount(count_->text());
        runUiAction(this, [self = QPointer(this), count] { return saveSheet(self, count); }, {.button = sheet_});
    });
}

// Draws the card at its logical size with a pixel ratio of 1, so the PNG is 260 pixels wide on any
// screen scaling.
QImage ProductLabelsBody::renderPreview() const
{
    if (!preview_)
        return {};
    QImage image(preview_->size(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(1);
    // A new QImage has undefined pixels, so it is filled before the widget is drawn over it.
    image.fill(AppColors::white);
    // DrawChildren is what brings in the name, symbol, code and price, which are child widgets of
    // the card.
    preview_->render(&image, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    return image;
}

}  // namespace products

QCoro::Task<> showProductLabels(QWidget* context, std::shared_ptr<DemoStore> store, ProductPtr product)
{
    // Guards the calling screen across the wait below, as it may be closed before the barcode is
    // ready.
    QPointer<QWidget> screen(context);
    ProductPtr withCode;
    try {
        // Done before the dialog is built, because the body draws the QR from the barcode in its
        // constructor.
        auto ensuring = store->ensureProductBarcode(product);
        withCode = co_await std::move(ensuring);
    } catch (const std::exception& failure) {
        // A failure ends here with a toast, if the screen still exists, and is not passed to the
        // caller.
        if (screen)
            AppToast::error(screen.data(), UiText(failureText(failure)));
        co_return;
    }
    if (!screen || !withCode)
        co_return;
    auto* body = new products::ProductLabelsBody(withCode);
    AppDialogOptions options;
    options.subtitle = UiText(u"The saved product code stays the same when you generate labels again.");
    auto showing = showAppDialog<bool>(screen.data(), body, UiText(u"Product QR labels"), products::kDialogWidth,
                                       std::move(options));
    // Waits on the dialog, so a caller awaiting this task resumes after it is done; its result is
    // not used.
    co_await std::move(showing);
}
