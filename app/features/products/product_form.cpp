/*
 * Builds the product form as one column of photo, details, pricing and inventory, all bound to a
 * shared ProductDraft. Text fields write each edit into the draft through typing(), while the
 * dropdowns, the date and the stock toggle go through update(). The draft's changed signal runs
 * refresh(), which copies photo, category, unit, date and visibility back to the widgets but
 * leaves the text fields alone. Edits in the three price fields also run refreshHints(), which
 * recomputes the GST chips, the split line and the margin line. Saving goes through the static
 * submit(), which validates before it hands the draft on.
 */
#include "features/products/product_form.h"

#include "features/products/product_thumb.h"
#include "features/products/catalog_model.h"
#include "features/products/products.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/demo_store.h"
#include "state/product_meta.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/app_icon_button.h"
#include "ui/choice_chips.h"
#include "ui/dropdown.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_style.h"
#include "ui/fields/form_scope.h"
#include "ui/fields/input_filter.h"
#include "ui/focus_rule.h"
#include "ui/form_grid.h"
#include "ui/toggle_row.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace products {
namespace {

constexpr int kThumbSide = 64;
// Shared cap for the SKU, barcode and batch number fields.
constexpr int kCodeLength = 64;
constexpr int kHsnLength = 8;
// A typed rate outside this list is still accepted; it just leaves no chip selected.
const QList<int> kQuickRates{0, 5, 12, 18, 28};

// Plain text matters here: the photo line shows a file name picked by the user, and markup
// characters in it must appear as typed.
QLabel* hintLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    applyTextStyle(label, AppText::caption());
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The pattern names single characters, so it does not limit how many points are typed: "1.2.3" is
// made of allowed characters and is turned down later by readDecimal() in the validators.
InputFilter decimalOnly()
{
    return InputFilters::allow(QRegularExpression(QStringLiteral("[0-9.]")));
}

}  // namespace

// The sections must be built before refresh() runs, since it uses the thumb, dropdowns, date field
// and hint labels they create without null checks. The same order keeps a changed signal from
// reaching a half-built form.
ProductFormBody::ProductFormBody(std::shared_ptr<ProductDraft> draft, QWidget* parent)
    : QWidget(parent), draft_(std::move(draft))
{
    setObjectName(QStringLiteral("productForm"));
    // submit() finds this scope again with FormScope::of() to validate the fields.
    new FormScope(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s24);
    column->addWidget(photoRow());
    column->addWidget(detailsSection());
    column->addWidget(pricingSection());
    column->addWidget(inventorySection());
    column->addStretch(1);
    connect(draft_.get(), &ProductDraft::changed, this, &ProductFormBody::refresh);
    refresh();
}

// The member pointer picks which string of ProductFields the field edits, so one helper serves all
// the text inputs. The label and hint are set inside the retranslate callback, which holds its own
// copies of the source strings.
AppTextField* ProductFormBody::textField(const QString& label, const QString& hint, QString ProductFields::*field)
{
    auto* edit = new AppTextField;
    retranslate(edit, [edit, label, hint] {
        edit->setLabel(UiText(label));
        edit->setHint(UiText(hint));
    });
    // Filled before the connection below is made, so the starting text is not written back to the
    // draft as if it had been typed.
    edit->setText(draft_->fields().*field);
    connect(edit, &AppTextField::changed, this, [this, field](const QString& text) { draft_->typing().*field = text; });
    return edit;
}

QWidget* ProductFormBody::photoRow()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(AppSpacing::s16);
    // A new product has no existing record, so the thumb starts with an empty URL.
    const QString url = draft_->existing() ? productImageUrl(*draft_->existing()) : QString();
    thumb_ = new ProductThumb(kThumbSide, AppSpacing::s12, url);
    thumb_->setObjectName(QStringLiteral("productFormThumb"));
    line->addWidget(thumb_, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(AppSpacing::s6);
    text->addWidget(new Tr(u"Product photo", AppText::bodyStrong()));
    choosePhoto_ = new AppButton(u"Choose image", AppButtonVariant::secondary, AppButtonSize::sm);
    choosePhoto_->setObjectName(QStringLiteral("productFormChoosePhoto"));
    choosePhoto_->setIcon(AppIcon("upload"));
    choosePhoto_->setOnPressed([this] {
        // The callback holds its own shared_ptr to the draft, so picking a photo does not need
        // this widget to reach it. The chosen image comes back to the screen through refresh().
        runUiAction(this, [draft = draft_] { return ProductDraft::pickPhoto(draft); },
                    {.key = QStringLiteral("photo"), .button = choosePhoto_});
    });
    text->addWidget(choosePhoto_, 0, Qt::AlignLeft);
    photoName_ = hintLine(row);
    text->addWidget(photoName_);
    line->addLayout(text, 1);
    return row;
}

QWidget* ProductFormBody::detailsSection()
{
    name_ = textField(QStringLiteral("Product name"), QStringLiteral("e.g. Rice Basmati"), &ProductFields::name);
    name_->setRequired(true);
    name_->setValidator(checkName);

    // No items are given here: refresh() fills the list, because it depends on the store and on
    // the draft's current category.
    category_ = new AppDropdown<QString>;
    category_->setLabel(u"Category");
    category_->setSearchable(true);
    category_->setOnChanged([this](const std::optional<QString>& chosen) {
        draft_->update([&](ProductFields& f) { f.category = chosen.value_or(QString()); });
    });

    sku_ = textField(QStringLiteral("SKU (optional)"), QStringLiteral("e.g. RIC-001"), &ProductFields::sku);
    sku_->setMaxLength(kCodeLength);
    hsn_ = textField(QStringLiteral("HSN code (optional)"), QStringLiteral("e.g. 1006"), &ProductFields::hsn);
    // HSN takes digits alone, while the SKU and batch number accept letters too.
    hsn_->setInputFilters({InputFilters::digitsOnly()});
    hsn_->setKeyboardType(KeyboardType::number);
    hsn_->setMaxLength(kHsnLength);

    barcode_ = textField(QStringLiteral("Barcode (optional)"), QStringLiteral("Scan or type the code"),
                         &ProductFields::barcode);
    barcode_->setHelper(u"Leave empty to generate a product code when saved.");
    barcode_->setMaxLength(kCodeLength);
    barcode_->setValidator(checkBarcode);
    auto* scan = new AppIconButton(AppIcon("qr_code_scanner"), 32);
    scan->setObjectName(QStringLiteral("productFormScan"));
    scan->setTooltip(u"Scan product barcode");
    // The widget turns into a QPointer at this call, so the scan can tell later whether the form
    // still exists.
    scan->setOnPressed([this] { scanInto(this); });
    scan_ = scan;
    barcode_->setSuffix(scan);

    batch_ =
        textField(QStringLiteral("Batch number (optional)"), QStringLiteral("e.g. B2411"), &ProductFields::batchNumber);
    batch_->setMaxLength(kCodeLength);

    auto* expiryBox = new QWidget;
    auto* expiryColumn = new QVBoxLayout(expiryBox);
    expiryColumn->setContentsMargins(0, 0, 0, 0);
    expiryColumn->setSpacing(AppSpacing::s4);
    expiry_ = new AppDatePickerField;
    expiry_->setLabel(u"Expiry date (optional)");
    expiry_->setHint(u"dd/mm/yyyy");
    // The range follows the platform clock's current year: in 2025 it runs from 1 January 2020 to
    // 1 January 2045.
    const int year = platform::clock().today().year();
    expiry_->setFirstDate(QDate(year - 5, 1, 1));
    expiry_->setLastDate(QDate(year + 20, 1, 1));
    connect(expiry_, &AppDatePickerField::changed, this,
            [this](const QDate& date) { draft_->update([&](ProductFields& f) { f.expiryDate = date; }); });
    expiryColumn->addWidget(expiry_);
    clearDate_ = new AppButton(u"Clear date", AppButtonVariant::ghost, AppButtonSize::sm);
    clearDate_->setObjectName(QStringLiteral("productFormClearDate"));
    // Resets the optional instead of storing an empty date, because refresh() shows this button by
    // has_value().
    clearDate_->setOnPressed([this] { draft_->update([](ProductFields& f) { f.expiryDate.reset(); }); });
    expiryColumn->addWidget(clearDate_, 0, Qt::AlignLeft);

    description_ = textField(QStringLiteral("Description (optional)"), QStringLiteral("e.g. 1kg pack, premium quality"),
                             &ProductFields::description);
    description_->setLines(2);

    auto* grid = new FormGrid(
        {new FormSpan(name_), category_, sku_, hsn_, barcode_, batch_, expiryBox, new FormSpan(description_)}, 2);
    return new FormSection(u"Product details", grid);
}

QWidget* ProductFormBody::pricingSection()
{
    salePrice_ = textField(QStringLiteral("Sale price (₹)"), QStringLiteral("0"), &ProductFields::salePrice);
    salePrice_->setRequired(true);
    salePrice_->setValidator(checkSalePrice);
    unit_ = new AppDropdown<QString>;
    unit_->setLabel(u"Unit");
    std::vector<std::optional<QString>> units;
    for (const QString& unit : productUnits())
        units.emplace_back(unit);
    unit_->setItems(units, [](const std::optional<QString>& unit) { return UiText::asIs(unit.value_or(QString())); });
    unit_->setOnChanged([this](const std::optional<QString>& chosen) {
        // A cleared choice falls back to "unit", the same default ProductFields starts with, so
        // the draft does not end up with an empty unit.
        draft_->update([&](ProductFields& f) { f.unit = chosen.value_or(QStringLiteral("unit")); });
    });
    purchasePrice_ =
        textField(QStringLiteral("Purchase price (₹)"), QStringLiteral("0"), &ProductFields::purchasePrice);
    purchasePrice_->setValidator(checkPurchasePrice);
    gst_ = textField(QStringLiteral("GST %"), QStringLiteral("0"), &ProductFields::gst);
    gst_->setValidator(checkGst);
    // The three money and rate fields share one setup; each keeps the validator set above.
    for (AppTextField* field : {salePrice_, purchasePrice_, gst_}) {
        field->setKeyboardType(KeyboardType::decimal);
        field->setInputFilters({decimalOnly()});
        // Connected after textField() made its own connection. Qt calls slots in connection order,
        // so the draft already holds the new text when the hints are recomputed.
        connect(field, &AppTextField::changed, this, [this] { refreshHints(); });
    }

    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s12);
    column->addWidget(new FormGrid({salePrice_, unit_, purchasePrice_, gst_}, 2));
    // An empty host keeps the chips' place between the price grid and the hint lines, since
    // refreshChips() deletes and recreates the row.
    chipsHost_ = new QWidget;
    auto* chipsLayout = new QVBoxLayout(chipsHost_);
    chipsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chipsHost_);
    split_ = hintLine(section);
    split_->setObjectName(QStringLiteral("productFormGstSplit"));
    column->addWidget(split_);
    margin_ = hintLine(section);
    margin_->setObjectName(QStringLiteral("productFormMargin"));
    column->addWidget(margin_);
    return new FormSection(u"Pricing", section);
}

QWidget* ProductFormBody::inventorySection()
{
    auto* track = new ToggleRow(u"Track stock", u"Get low-stock alerts and see stock on the products list.",
                                draft_->fields().track,
                                [this](bool on) { draft_->update([on](ProductFields& f) { f.track = on; }); });
    track->setObjectName(QStringLiteral("productFormTrack"));
    // The toggle is the connection's context, so the link ends with it. The raw draft pointer is
    // enough because the slot runs while that same draft is emitting; a captured shared_ptr would
    // make the draft hold itself alive through its own connection.
    connect(draft_.get(), &ProductDraft::changed, track,
            [track, draft = draft_.get()] { track->setValue(draft->fields().track); });
    auto* trackBox = new AppCard(track, QMargins(AppSpacing::s14, AppSpacing::s12, AppSpacing::s14, AppSpacing::s12));

    stock_ = textField(QStringLiteral("Current stock"), QStringLiteral("0"), &ProductFields::stock);
    stock_->setValidator(checkStock);
    threshold_ =
        textField(QStringLiteral("Low stock alert threshold"), QStringLiteral("5"), &ProductFields::lowStockAt);
    for (AppTextField* field : {stock_, threshold_}) {
        field->setKeyboardType(KeyboardType::number);
        field->setInputFilters({InputFilters::digitsOnly()});
    }
    // refresh() hides the threshold through this pointer when tracking is off; the current stock
    // field stays visible.
    thresholdHost_ = threshold_;

    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s14);
    column->addWidget(trackBox);
    column->addWidget(new FormGrid({stock_, threshold_}, 2));
    return new FormSection(u"Inventory", section);
}

// Text fields are left out on purpose of this copy: code that changes their value, such as a scan
// or a GST chip, sets the field itself.
void ProductFormBody::refresh()
{
    const ProductFields& f = draft_->fields();
    if (const auto& photo = draft_->photo()) {
        thumb_->setImageBytes(photo->bytes);
        photoName_->setText(photo->fileName);  // the file's own name, as picked
    } else {
        photoName_->setText(trText(QStringLiteral("Choose a JPG, PNG or WebP image.")));
    }
    std::vector<std::optional<QString>> categories;
    for (const QString& category : productCategories(*draft_->store(), f.category))
        categories.emplace_back(category);
    // The label callback keeps a raw store pointer, so the store must live as long as the dropdown
    // may ask for labels.
    category_->setItems(categories, [store = draft_->store().get()](const std::optional<QString>& c) {
        return categoryLabel(*store, c.value_or(QString()));
    });
    // The value follows the items, so it is set against the new list and not the previous one.
    category_->setValue(f.category);
    unit_->setValue(f.unit);
    expiry_->setValue(f.expiryDate);
    clearDate_->setVisible(f.expiryDate.has_value());
    thresholdHost_->setVisible(f.track);
    refreshHints();
}

// Picks the chip matching the GST text and replaces the row when that choice has changed.
void ProductFormBody::refreshChips()
{
    // Rebuilt with the selected rate: the chips show the value they were made with.
    const double gst = gstRead(gst_->text());
    // The second test rejects fractions: "12.5" cuts to 12, which is in the list, but 12.0 differs
    // from 12.5, so the result is -1, no chip. "18" and "18.0" both select 18, and an empty field
    // reads as 0 and selects the 0 chip.
    const int selected = kQuickRates.contains(int(gst)) && double(int(gst)) == gst ? int(gst) : -1;
    // Keeps the existing row when the selection is the same, so typing in the price fields does
    // not rebuild it at each key.
    if (chips_ && static_cast<ChoiceChips<int>*>(chips_)->value() == selected)
        return;
    delete chips_;
    auto* chips = new ChoiceChips<int>(
        u"Quick GST", kQuickRates, selected,
        [](const int& rate) { return UiText::asIs(QString::number(rate) + QLatin1Char('%')); },
        [this](int rate) {
            gst_->setText(QString::number(rate));
            draft_->typing().gst = gst_->text();
            refreshHints();
        });
    chips->setObjectName(QStringLiteral("productFormGstChips"));
    chipsHost_->layout()->addWidget(chips);
    // Made after the fields below them: without this Tab would reach them last.
    focus_rule::keepInPlace(chipsHost_);
    chips_ = chips;
}

// Prices and rate are read from the fields, but the unit comes from the draft, so a unit change
// gets here by way of refresh(). A line without text is hidden, which leaves no blank row.
void ProductFormBody::refreshHints()
{
    refreshChips();
    const QString split = gstSplitLine(gst_->text()).shown();
    split_->setText(split);
    split_->setVisible(!split.isEmpty());
    const QString margin = marginLine(salePrice_->text(), purchasePrice_->text(), draft_->fields().unit).shown();
    margin_->setText(margin);
    margin_->setVisible(!margin.isEmpty());
}

// Static with a QPointer because the form can be closed while the scan is pending; after the wait,
// no member may be used before the pointer is checked.
QCoro::Task<> ProductFormBody::scanInto(QPointer<ProductFormBody> body)
{
    auto scanning = scanProductCode(body.data());
    const std::optional<QString> code = co_await std::move(scanning);
    // A scan that ends without a code leaves the typed barcode as it was.
    if (!body || !code)
        co_return;
    body->barcode_->setText(*code);
    // Written to the draft directly too, so the code is stored whether or not setText() emits
    // changed.
    body->draft_->typing().barcode = *code;
}

// False means the form is gone or a field is invalid. A failed save that throws is different: the
// exception passes through the co_await to the caller.
QCoro::Task<bool> ProductFormBody::submit(QPointer<ProductFormBody> body)
{
    if (!body || !FormScope::of(body)->validate())
        co_return false;
    // The save receives the shared draft, and nothing after the wait touches the form, so closing
    // it meanwhile does no harm here.
    auto saving = ProductDraft::save(body->draft_);
    co_await std::move(saving);
    co_return true;
}

}  // namespace products
