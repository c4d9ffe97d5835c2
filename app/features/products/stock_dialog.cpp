/*
 * Builds and runs the dialog that adds to or takes from the stock of one product.
 * showStockAdjustDialog puts a StockAdjustBody in a dialog and waits for it; the body's submit()
 * validates the form, gathers the fields into an adjustment and hands it to the store through
 * runUiAction. One ChangeIntent lives with the body and goes along with each attempt, so that a
 * press after a lost answer repeats the same movement. On success the dialog closes first, and the
 * toast then appears on the widget that opened it.
 */
#include "features/products/stock_dialog.h"

#include "features/products/product_form_rules.h"
#include "features/products/products.h"
#include "i18n/i18n.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/product_meta.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/dropdown.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_style.h"
#include "ui/fields/form_scope.h"
#include "ui/fields/input_filter.h"
#include "ui/form_grid.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace products {
namespace {

// The largest single movement, inclusive: 1,000,000 passes and 1,000,001 is refused. The message
// in checkStockQuantity spells the number out, so the two must change together.
constexpr qint64 kMaxQuantity = 1'000'000;

// The shaded box with the product's name and its stock now.
class StockSummary : public QWidget {
public:
    explicit StockSummary(QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(AppSpacing::s14, AppSpacing::s12, AppSpacing::s14, AppSpacing::s12);
        name_ = new QLabel;
        name_->setTextFormat(Qt::PlainText);
        applyTextStyle(name_, AppText::bodyStrong());
        stock_ = new QLabel;
        stock_->setTextFormat(Qt::PlainText);
        applyTextStyle(stock_, AppText::hint().withColor(AppColors::muted));
        row->addWidget(name_, 1);
        row->addWidget(stock_);
    }
    void set(const QString& name, const QString& stock)
    {
        name_->setText(name);
        stock_->setText(stock);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::surfaceMuted);
        painter.drawRoundedRect(rect(), AppSpacing::s10, AppSpacing::s10);
    }

private:
    QLabel* name_;
    QLabel* stock_;
};

}  // namespace

// Neither list may become empty, since the constructor calls first() on the result.
QStringList stockReasons(bool add)
{
    if (add)
        return {QStringLiteral("Purchase"), QStringLiteral("Return"), QStringLiteral("Adjustment"),
                QStringLiteral("Other")};
    return {QStringLiteral("Sale"), QStringLiteral("Damage/Loss"), QStringLiteral("Adjustment"),
            QStringLiteral("Other")};
}

// Compares the label as stockReasons spells it, so a change to that text has to be made here too;
// otherwise the full label would go to the store.
QString reasonForStore(const QString& label)
{
    return label == QLatin1String("Damage/Loss") ? QStringLiteral("Damage") : label;
}

// The first check that fails gives the message. Taking out of a stock of 5, "0" and "abc" are not
// valid quantities, "6" exceeds the stock, and "5" passes and would leave nothing.
std::optional<UiText> checkStockQuantity(const QString& text, bool add, qint64 currentStock)
{
    bool ok = false;
    // Empty text, other characters and numbers too large for 64 bits all leave ok false, so they
    // share the first message.
    const qint64 quantity = text.trimmed().toLongLong(&ok);
    if (!ok || quantity <= 0)
        return UiText(u"Enter a valid quantity");
    if (quantity > kMaxQuantity)
        return UiText(u"Enter at most 1,000,000");
    if (!add && currentStock < quantity)
        return UiText(u"Cannot exceed current stock");
    return std::nullopt;
}

StockAdjustBody::StockAdjustBody(std::shared_ptr<DemoStore> store, QString productId, bool add,
                                 QPointer<QWidget> opener, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      productId_(std::move(productId)),
      add_(add),
      opener_(std::move(opener)),
      chosenReason_(stockReasons(add).first()),
      change_(std::make_shared<ChangeIntent>())
{
    setObjectName(QStringLiteral("stockAdjust"));
    // Not kept in a member: submit() finds it again with FormScope::of.
    new FormScope(this);
    // The product can be missing from the store; the summary then shows a general name and a stock
    // of 0.
    const ProductPtr product = store_->productFor(productId_);
    const QString unit = ProductMeta::instance().of(productId_).unit;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);
    auto* summary = new StockSummary;
    summary->set(
        product ? product->name : trText(QStringLiteral("Product")),
        trText(QStringLiteral("Current stock: %1 %2")).arg(QString::number(product ? product->stock : 0), unit));
    column->addWidget(summary);

    quantity_ = new AppTextField;
    quantity_->setObjectName(QStringLiteral("stockQuantity"));
    quantity_->setLabel(u"Quantity");
    quantity_->setRequired(true);
    quantity_->setAutofocus(true);
    quantity_->setKeyboardType(KeyboardType::number);
    quantity_->setInputFilters({InputFilters::digitsOnly()});
    auto* unitSuffix = new QLabel(unit);
    unitSuffix->setTextFormat(Qt::PlainText);
    applyTextStyle(unitSuffix, AppText::hint().withColor(AppColors::muted));
    quantity_->setSuffix(unitSuffix);
    // Owned by the field, a child of this body.
    quantity_->setValidator([this](const QString& text) {
        // Looked up at each check rather than kept from the constructor, so the limit follows the
        // store's stock at that moment.
        const ProductPtr now = store_->productFor(productId_);
        // The reloaded stock may already hold the movement whose answer was lost: then it is
        // not taken out of the stock a second time.
        const qint64 quantity = text.trimmed().toLongLong();
        // Example: the stock was 10, 8 were taken out and the answer was lost. The reloaded stock
        // is 2, which equals 10 - 8, so pressing again with "8" must pass although 8 is more than
        // 2. Checking as an addition keeps the format and upper limit but skips the stock limit. A
        // different quantity than the one sent gets the ordinary check.
        if (change_->lost() && text.trimmed() == sentQuantity_ && now && change_->before().isDouble() &&
            now->stock == qint64(change_->before().toDouble()) + (add_ ? quantity : -quantity))
            return checkStockQuantity(text, true, 0);
        // A product that is gone counts as stock 0, so taking out is refused for every quantity.
        return checkStockQuantity(text, add_, now ? now->stock : 0);
    });
    connect(quantity_, &AppTextField::submitted, this, [this] { submit(); });

    reason_ = new AppDropdown<QString>;
    reason_->setObjectName(QStringLiteral("stockReason"));
    reason_->setLabel(u"Reason");
    std::vector<std::optional<QString>> reasons;
    for (const QString& reason : stockReasons(add))
        reasons.emplace_back(reason);
    reason_->setItems(reasons, [](const std::optional<QString>& r) { return UiText(r.value_or(QString())); });
    reason_->setValue(chosenReason_);
    // An empty choice is ignored, so submit() still has the last real reason to send.
    reason_->setOnChanged([this](const std::optional<QString>& r) {
        if (r)
            chosenReason_ = *r;
    });

    note_ = new AppTextField;
    note_->setObjectName(QStringLiteral("stockNote"));
    note_->setLabel(u"Note (optional)");
    note_->setHint(u"e.g. Diwali stock-up, damaged goods");
    note_->setLines(2);
    column->addWidget(new FormGrid({quantity_, reason_, new FormSpan(note_)}, 2));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::s8);
    buttons->addStretch(1);
    auto* cancel = new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md);
    cancel->setObjectName(QStringLiteral("stockCancel"));
    cancel->setOnPressed([this] { closeOverlay(this); });
    buttons->addWidget(cancel);
    submit_ = new AppButton(add ? UiText(u"Add to stock") : UiText(u"Remove from stock"), AppButtonVariant::primary,
                            AppButtonSize::md);
    submit_->setObjectName(QStringLiteral("stockSubmit"));
    submit_->setIcon(add ? AppIcon("add") : AppIcon("remove"));
    submit_->setOnPressed([this] { submit(); });
    buttons->addWidget(submit_);
    column->addLayout(buttons);
}

void StockAdjustBody::submit()
{
    // The quantity's validator has to pass before the text is converted below, which is why that
    // conversion takes no ok flag.
    if (!FormScope::of(this)->validate())
        return;
    const ProductPtr product = store_->productFor(productId_);
    // Name and unit are read now and copied into the callback, so the toast can still use them
    // once the dialog has closed.
    const QString name = product ? product->name : trText(QStringLiteral("Product"));
    const QString unit = ProductMeta::instance().of(productId_).unit;
    const qint64 quantity = quantity_->text().trimmed().toLongLong();
    StockAdjustment adjustment{.add = add_,
                               .note = note_->text(),
                               .productId = productId_,
                               .quantity = quantity,
                               .reason = reasonForStore(chosenReason_)};
    // Written by the task and read by onSuccess, both after submit() may have returned, hence
    // shared on the heap.
    auto answer = std::make_shared<bool>(false);
    // Stored trimmed because the validator compares it with trimmed text, and stored before the
    // sending so that it is there if the answer gets lost.
    sentQuantity_ = quantity_->text().trimmed();
    QPointer<StockAdjustBody> self(this);
    UiActionOptions options;
    // A second press while this one saves does nothing (a change from elsewhere is refused).
    options.button = submit_;
    options.onSuccess = [self, answer, name, unit, quantity, add = add_] {
        if (!self)
            return;
        // The action finished but the store answered no: the dialog stays open with its entries,
        // so the quantity can be corrected.
        if (!*answer) {
            AppToast::error(self.data(), u"Stock could not be updated. Check the quantity.", u"Update failed");
            return;
        }
        // Copied out before closing, since the body may go with the dialog and take opener_ with
        // it.
        const QPointer<QWidget> opener = self->opener_;
        closeOverlay(self.data());
        if (!opener)
            return;
        if (add)
            AppToast::success(
                opener.data(),
                UiText(u"\"%1\" stock increased by %2 %3").arg(name).arg(QString::number(quantity)).arg(unit),
                u"Stock added");
        else
            AppToast::success(
                opener.data(),
                UiText(u"\"%1\" stock reduced by %2 %3").arg(name).arg(QString::number(quantity)).arg(unit),
                u"Stock reduced");
    };
    runUiAction(
        this,
        [store = store_, adjustment, answer, change = change_]() -> QCoro::Task<> {
            // The task works on its own copies of the store, the adjustment and the change, not
            // through the body, so it does not need the dialog to stay open.
            auto adjusting = store->adjustProductStock(adjustment, change);
            *answer = co_await std::move(adjusting);
        },
        std::move(options));
}

}  // namespace products

QCoro::Task<> showStockAdjustDialog(QWidget* context, std::shared_ptr<DemoStore> store, ProductPtr product, bool add)
{
    if (!product)
        co_return;
    // The body gets only the product's id and looks the product up itself; context becomes the
    // opener that later carries the success toast.
    auto* body = new products::StockAdjustBody(store, product->id, add, context);
    AppDialogOptions options;
    const UiText title = add ? UiText(u"Add stock (purchase)") : UiText(u"Reduce stock (sold)");
    auto showing = showAppDialog<bool>(context, body, title, AppSizes::dialog460, std::move(options));
    co_await std::move(showing);
}
