/*
 * Builds the dialog that adds or edits one item line. showTxItemDialog wraps an ItemEditor in a
 * titled dialog with two buttons, and the submit button closes it with a TxLine only when submit()
 * accepts the fields. The text fields hold their own values, while productId_ and unitValue_ hold
 * the two dropdown choices. Typing a quantity, price or GST rate, picking a product, pressing a
 * chip and changing the language all end in follow(), which brings the help text, chips and stock
 * warning back in line with the fields.
 */
#include "features/transactions/tx_item_dialog.h"

#include "features/transactions/transactions.h"
#include "features/transactions/tx_form_controller.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/form_scope.h"
#include "ui/form_grid.h"
#include "ui/overlay_route.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"

#include <QVBoxLayout>

#include <cmath>

namespace transactions {
namespace {

constexpr int kNameLength = 80;
const QList<double> kGstRates{0, 5, 12, 18, 28};

UiText chipLabel(double rate)
{
    if (rate == 0)
        return u"No GST";
    // A whole rate shows no decimals and any other shows two: 18 gives "18%", 2.5 gives "2.50%".
    return UiText::asIs((rate == std::floor(rate) ? QString::number(rate, 'f', 0) : QString::number(rate, 'f', 2)) +
                        QLatin1Char('%'));
}

}  // namespace

const QStringList& txUnits()
{
    // "unit" has to stay in the list, because the editor uses it as its default and as the
    // fallback when the dropdown reports no value.
    static const QStringList units{QStringLiteral("unit"), QStringLiteral("pcs"), QStringLiteral("kg"),
                                   QStringLiteral("g"),    QStringLiteral("L"),   QStringLiteral("ml"),
                                   QStringLiteral("box"),  QStringLiteral("pack")};
    return units;
}

std::optional<UiText> itemGstError(const QString& text)
{
    // Text that gives no number counts as 0 and passes, which keeps the field optional. The limit
    // itself is allowed: 100 passes, 100.5 does not.
    const std::optional<double> value = numberOf(text);
    if (value.value_or(0) > 100)
        return UiText(u"GST cannot exceed 100%");
    return std::nullopt;
}

std::optional<UiText> positiveError(const QString& text, const QString& thing)
{
    // No number, zero, a negative, NaN and infinity all get the message; "0.5" passes.
    const std::optional<double> value = numberOf(text);
    if (value && std::isfinite(*value) && *value > 0)
        return std::nullopt;
    // Each whole sentence has its own row, so the thing is part of the key.
    const QString english = QStringLiteral("Enter %1 above zero").arg(thing);
    return UiText(english);
}

ItemEditor::ItemEditor(std::shared_ptr<DemoStore> store, std::optional<TxLine> line, QWidget* parent)
    : QWidget(parent), store_(std::move(store))
{
    setObjectName(QStringLiteral("itemEditor"));
    form_ = new FormScope(this);
    productId_ = line && line->productId ? *line->productId : QString();
    // A line whose unit is not in txUnits() starts at the default "unit" instead.
    if (line && txUnits().contains(line->unit))
        unitValue_ = line->unit;

    product_ = new AppDropdown<QString>;
    product_->setObjectName(QStringLiteral("itemProduct"));
    // The first entry is an empty id, not a missing one, so it matches an empty productId_ and
    // stands for "Custom item".
    std::vector<std::optional<QString>> products{QString()};
    for (const ProductPtr& product : store_->products())
        products.emplace_back(product->id);
    // An edited line may name a product the store does not have. Its id still gets an entry,
    // labelled with the id itself, so the line's choice has a match in the list.
    if (!productId_.isEmpty() && !store_->productFor(productId_))
        products.emplace_back(productId_);
    product_->setItems(products, [store = store_](const std::optional<QString>& id) {
        if (!id || id->isEmpty())
            return UiText(u"Custom item");
        const ProductPtr product = store->productFor(*id);
        return UiText::asIs(product ? product->name + QStringLiteral(" · ") + formatMoney(product->price) : *id);
    });
    product_->setValue(productId_);
    product_->setOnChanged([this](const std::optional<QString>& id) { pick(id.value_or(QString())); });

    const auto redraw = [this](AppTextField* field) {
        connect(field, &AppTextField::changed, this, [this] { follow(); });
    };
    name_ = new AppTextField;
    name_->setObjectName(QStringLiteral("itemName"));
    name_->setRequired(true);
    name_->setPrefixIcon(AppIcon("inventory_2", IconStyle::outlined));
    name_->setAutofocus(true);
    name_->setMaxLength(kNameLength);
    name_->setValidator([](const QString& text) -> std::optional<UiText> {
        if (text.trimmed().isEmpty())
            return UiText(u"Enter an item name");
        return std::nullopt;
    });

    // Quantity, price and GST rate share this input filter; their validators then check the range.
    const InputFilter money = [](const QString& text) { return moneyInput(text); };
    qty_ = new AppTextField;
    qty_->setObjectName(QStringLiteral("itemQuantity"));
    qty_->setRequired(true);
    qty_->setKeyboardType(KeyboardType::decimal);
    qty_->setInputFilters({money});
    qty_->setValidator([](const QString& text) { return positiveError(text, QStringLiteral("a quantity")); });
    redraw(qty_);

    unit_ = new AppDropdown<QString>;
    unit_->setObjectName(QStringLiteral("itemUnit"));
    unit_->setItems(textItems(txUnits()),
                    [](const std::optional<QString>& unit) { return UiText::asIs(unit.value_or(QString())); });
    unit_->setValue(unitValue_);
    unit_->setOnChanged(
        [this](const std::optional<QString>& unit) { unitValue_ = unit.value_or(QStringLiteral("unit")); });

    rate_ = new AppTextField;
    rate_->setObjectName(QStringLiteral("itemPrice"));
    rate_->setRequired(true);
    rate_->setPrefixText(QStringLiteral("₹ "));
    rate_->setKeyboardType(KeyboardType::decimal);
    rate_->setInputFilters({money});
    rate_->setValidator([](const QString& text) { return positiveError(text, QStringLiteral("a price")); });
    redraw(rate_);

    gst_ = new AppTextField;
    gst_->setObjectName(QStringLiteral("itemGst"));
    gst_->setHint(UiText::asIs(QStringLiteral("0")));
    gst_->setKeyboardType(KeyboardType::decimal);
    gst_->setInputFilters({money});
    gst_->setValidator([](const QString& text) { return itemGstError(text); });
    redraw(gst_);

    if (line) {
        name_->setText(line->name);
        qty_->setText(formatGstNumber(line->quantity));
        rate_->setText(plainNumber(line->rate));
        // A zero rate leaves the field blank, so its "0" hint stands in for it.
        gst_->setText(line->gstRate != 0 ? plainNumber(line->gstRate) : QString());
    } else {
        qty_->setText(QStringLiteral("1"));
    }

    // Created after the fields are filled, because the starting chip is read from the GST text: a
    // line at 18 starts on 18, a new line on 0.
    chips_ = new ChoiceChips<double>(
        UiText(), kGstRates, numberOf(gst_->text()).value_or(0), [](const double& rate) { return chipLabel(rate); },
        [this](double rate) {
            // The text field holds the rate that submit() reads, so a chip only writes there: 5
            // becomes "5", and "No GST" clears the field.
            gst_->setText(rate == 0 ? QString() : QString::number(rate, 'f', 0));
            follow();
        });
    chips_->setObjectName(QStringLiteral("itemGstChips"));

    warning_ = new Tr(UiText(), AppText::caption().withColor(AppColors::warning));
    warning_->setObjectName(QStringLiteral("itemStockWarning"));
    warning_->setWordWrap(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);
    column->addWidget(product_);
    column->addWidget(name_);
    column->addWidget(new FormGrid({qty_, unit_, rate_, gst_}, 2));
    column->addWidget(chips_);
    column->addWidget(warning_);

    // Comes last because retranslate runs the function at once, and follow() needs chips_ and
    // warning_ to exist. Later runs renew the labels and the product help in the new language.
    retranslate(this, [this] {
        product_->setLabel(u"Product (optional)");
        name_->setLabel(u"Item name");
        qty_->setLabel(u"Quantity");
        unit_->setLabel(u"Unit");
        rate_->setLabel(u"Price (₹)");
        gst_->setLabel(u"GST % (CGST + SGST)");
        follow();
    });
}

QString ItemEditor::productHelp() const
{
    if (store_->products().isEmpty())
        return trText(QStringLiteral("No products yet. Type the item name below."));
    const ProductPtr product = productId_.isEmpty() ? nullptr : store_->productFor(productId_);
    if (!product)
        return trText(QStringLiteral("Pick a product to fill the name and price"));
    // Stock equal to lowStockAt already counts as low. The number goes in after translation, so
    // the table key keeps its "%1".
    return product->stock <= product->lowStockAt
        ? trText(QStringLiteral("In stock: %1 (low stock)")).arg(product->stock)
        : trText(QStringLiteral("In stock: %1")).arg(product->stock);
}

void ItemEditor::pick(const QString& productId)
{
    productId_ = productId;
    product_->setValue(productId_);
    // Only a product found in the store overwrites the name and price. Going back to "Custom item"
    // keeps what the fields hold, and quantity, unit and GST rate are untouched either way.
    if (const ProductPtr product = productId_.isEmpty() ? nullptr : store_->productFor(productId_)) {
        name_->setText(product->name);
        rate_->setText(plainNumber(product->price));
    }
    follow();
}

void ItemEditor::follow()
{
    product_->setHelper(UiText::asIs(productHelp()));  // translated; made again on a language change
    // Typed rates reach the chips too: "18" sets their value to 18, a blank field sets 0.
    chips_->setValue(numberOf(gst_->text()).value_or(0));
    const ProductPtr product = productId_.isEmpty() ? nullptr : store_->productFor(productId_);
    const double quantity = numberOf(qty_->text()).value_or(0);
    // Only a quantity above the stock warns: with 5 in stock, 5 is silent and 5.5 warns. The
    // warning does not block submit(), and a custom item has no stock to compare.
    const bool over = product && quantity > double(product->stock);
    warning_->setVisible(over);
    if (over)
        warning_->setText(UiText(u"Quantity is more than the %1 in stock. You can still add it.").arg(product->stock));
}

std::optional<TxLine> ItemEditor::submit()
{
    // Must run before the fields are read, since the value_or(0) fallbacks below would otherwise
    // turn unreadable text into a zero quantity or price.
    if (!form_->validate())
        return std::nullopt;
    TxLine line;
    // An empty productId_ means a custom item, stored as no product at all.
    line.productId = productId_.isEmpty() ? std::nullopt : std::optional<QString>(productId_);
    line.name = name_->text().trimmed();
    line.quantity = numberOf(qty_->text()).value_or(0);
    line.rate = numberOf(rate_->text()).value_or(0);
    line.unit = unitValue_;
    // Here the fallback is a real case: a blank GST field is valid and means 0.
    line.gstRate = numberOf(gst_->text()).value_or(0);
    return line;
}

}  // namespace transactions

QCoro::Task<std::optional<TxLine>> showTxItemDialog(QWidget* context, std::shared_ptr<DemoStore> store,
                                                    std::optional<TxLine> line)
{
    // The line is passed as a copy, not moved, because its presence still decides the button
    // caption and the title below.
    auto* body = new transactions::ItemEditor(std::move(store), line);
    auto* cancel = new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md);
    cancel->setObjectName(QStringLiteral("itemCancel"));
    cancel->setOnPressed([cancel] { closeOverlay(cancel); });
    auto* submit =
        new AppButton(line ? UiText(u"Save item") : UiText(u"Add item"), AppButtonVariant::primary, AppButtonSize::md);
    submit->setObjectName(QStringLiteral("itemSubmit"));
    // The button's handler holds the editor weakly, so a press after the editor is gone does
    // nothing.
    const QPointer<transactions::ItemEditor> editor(body);
    submit->setOnPressed([editor] {
        if (!editor)
            return;
        // With an invalid field there is no result, and the dialog stays open with the messages
        // showing.
        if (const std::optional<TxLine> result = editor->submit())
            closeOverlay(editor.data(), *result);
    });
    AppDialogOptions options{.actions = {cancel, submit}};
    // A named value: g++ 12 destroys a temporary of a conditional inside a co_await twice.
    const UiText title = line ? UiText(u"Edit item") : UiText(u"Add item");
    co_return co_await showAppDialog<TxLine>(context, body, title, AppSizes::dialog480, std::move(options));
}
