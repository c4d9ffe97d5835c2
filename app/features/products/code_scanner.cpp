/*
 * Gets a product code from a keyboard scanner or typing and finds the product for it.
 * scanCatalogProduct waits for scanProductCode, which shows a ProductScanner in a dialog; its
 * submit checks the text with scannedCode and closes the dialog with the code as the result. The
 * store then looks the code up. Both waits can outlast the widget that started them, so it is
 * checked again after each.
 */
#include "features/products/code_scanner.h"

#include "core/state_error.h"
#include "features/products/products.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/fields/app_text_field.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_guard.h"

#include <QVBoxLayout>

namespace products {
namespace {

constexpr int kMaxCode = 64;

}  // namespace

std::optional<QString> scannedCode(const QString& text)
{
    const QString code = text.trimmed();
    // Measured after trimming, so blanks around a 64-character code do not count against it.
    if (code.isEmpty() || code.size() > kMaxCode)
        return std::nullopt;
    // Trimming has removed tabs and line ends at the edges; one left inside, as in "AB", a tab,
    // "12", refuses the whole code.
    for (const QChar c : code) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return std::nullopt;
    }
    return code;
}

ProductScanner::ProductScanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productScanner"));
    auto* intro = new Tr(u"Use a USB / Bluetooth barcode scanner or type the code. Camera scanning is "
                         u"available in the web app.",
                         AppText::body().withColor(AppColors::muted), this);
    intro->setWordWrap(true);

    field_ = new AppTextField(this);
    field_->setObjectName(QStringLiteral("scanCode"));
    field_->setLabel(u"Product barcode or SKU");
    field_->setHelper(u"Focus this field and scan. Scanners configured to send Enter submit automatically.");
    field_->setMaxLength(kMaxCode);
    field_->setAutofocus(true);
    // error_ is created further down and read only when the signal arrives, so the field's text
    // must not change before then.
    connect(field_, &AppTextField::changed, this, [this] { error_->hide(); });
    connect(field_, &AppTextField::submitted, this, [this] { submit(); });

    error_ = new Tr(u"Enter a valid product barcode or SKU (up to 64 characters).",
                    AppText::caption().withColor(AppColors::danger), this);
    error_->setObjectName(QStringLiteral("scanError"));
    error_->setWordWrap(true);
    error_->hide();

    use_ = new AppButton(u"Use code", AppButtonVariant::primary, AppButtonSize::md, this);
    use_->setObjectName(QStringLiteral("scanUse"));
    use_->setIcon(AppIcon("search"));
    use_->setOnPressed([this] { submit(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s14);
    column->addWidget(intro);
    column->addWidget(field_);
    column->addWidget(error_);
    column->addWidget(use_, 0, Qt::AlignRight);
}

void ProductScanner::submit()
{
    if (submitted_)
        return;
    const std::optional<QString> code = scannedCode(field_->text());
    // submitted_ stays false here, so the user can correct the text and submit again.
    if (!code) {
        error_->show();
        return;
    }
    // A scanner that sends Enter twice must not return the code twice.
    submitted_ = true;
    closeOverlay(this, *code);
}

}  // namespace products

QCoro::Task<std::optional<QString>> scanProductCode(QWidget* context)
{
    AppDialogOptions options;
    options.subtitle = UiText(u"Scan a label, use a USB scanner, or enter its exact code or SKU.");
    // The dialog's result type must match what submit passes to closeOverlay, a QString; a dialog
    // closed without one gives none.
    co_return co_await showAppDialog<QString>(context, new products::ProductScanner,
                                              UiText(u"Scan product QR / barcode"), AppSizes::dialog520,
                                              std::move(options));
}

QCoro::Task<ProductPtr> scanCatalogProduct(QWidget* context, std::shared_ptr<DemoStore> store)
{
    // The context may be destroyed during either wait; the guard then tests false.
    const UiGuard<QWidget> guard(context);
    const std::optional<QString> code = co_await scanProductCode(context);
    if (!code || !guard)
        co_return ProductPtr();
    // Carries the failure's text out of the catch block, so that the widget is checked before a
    // toast is shown on it.
    std::optional<QString> failure;
    ProductPtr product;
    try {
        product = co_await store->lookupProductCode(*code);
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    if (!guard)
        co_return ProductPtr();
    if (failure) {
        AppToast::error(guard.get(), UiText(*failure));
        co_return ProductPtr();
    }
    // A null product is also what a dismissed dialog, a vanished context or a failed lookup
    // returns; only the failure is shown to the user, so callers need no message for it.
    co_return product;
}
