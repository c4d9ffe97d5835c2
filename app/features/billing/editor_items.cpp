// The items panel of the editor: one LineRow per line, kept by its line's key.
#include "features/billing/invoice_editor_page.h"
#include "features/billing/line_row.h"

#include "core/detached_task.h"
#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "ui/app_button.h"
#include "ui/app_icon_button.h"
#include "ui/app_panel.h"
#include "ui/dropdown.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_style.h"
#include "ui/focus_rule.h"
#include "ui/kit_tr.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace billing {
namespace {

constexpr int kIconButton = 32;

// Makes the quantity, rate and discount boxes alike. They hold text, not numbers, so a half-typed
// "12." can stay as it is; the rules of LineDraft judge it later.
AppTextField* numberField(const QString& name, int width, QWidget* parent)
{
    auto* field = new AppTextField(parent);
    field->setObjectName(name);
    field->setFixedWidth(width);
    field->setKeyboardType(KeyboardType::decimal);
    field->setInputFilters({InputFilters::allow(QRegularExpression(QStringLiteral("[0-9.]")))});
    return field;
}

void setIfDifferent(AppTextField* field, const QString& text)
{
    // Leaves a field alone when it already shows the text, so a refresh does not disturb the box
    // the user is typing in.
    if (field->text() != text)
        field->setText(text);
}

// The column heads over the rows; they also name each row's fields.
struct ColumnHeads {
    UiText item = u"ITEM";
    UiText qty = u"QTY";
    UiText rate = u"RATE (₹)";
    UiText discount = u"DISC (₹)";
    UiText gst = u"GST %";
};

// What assistive technology calls a control of the line numbered `number`: "QTY, line 2".
QString onLine(const UiText& what, int number)
{
    // The result is a finished string in the current language, so it does not follow a language
    // change by itself; refreshNames() has to build it again.
    return UiText(u"%1, line %2").arg(what).arg(number).shown();
}

}  // namespace

// The row keeps its line's key, not a pointer to the line, and hands that key to every action.
// Lines can then be added, removed or moved in the state without leaving the row with a stale
// pointer. The actions are called without a test for being empty, so the caller must set them all.
LineRow::LineRow(int key, Actions actions, QWidget* parent) : QWidget(parent), key_(key), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("lineRow"));
    name_ = new AppTextField(this);
    name_->setObjectName(QStringLiteral("lineName"));
    name_->setHint(u"Search / add product");
    pick_ = new AppIconButton(AppIcon("search"), kIconButton);
    pick_->setObjectName(QStringLiteral("linePick"));
    pick_->setTooltip(u"Pick from products");
    pick_->setOnPressed([this] { actions_.pickProduct(key_); });
    name_->setSuffix(pick_);
    connect(name_, &AppTextField::changed, this, [this](const QString& text) { actions_.typedName(key_, text); });

    qty_ = numberField(QStringLiteral("lineQty"), qtyWidth, this);
    rate_ = numberField(QStringLiteral("lineRate"), rateWidth, this);
    discount_ = numberField(QStringLiteral("lineDiscount"), discountWidth, this);
    // One handler serves all three boxes, because the edited action reads the three texts again
    // whichever of them changed.
    for (AppTextField* field : {qty_, rate_, discount_})
        connect(field, &AppTextField::changed, this, [this] { actions_.edited(key_); });
    // Turns a rule of LineDraft into a validator. The line is looked up when the check runs, so
    // the rule sees the current text, and a row whose line is already gone reports no error.
    const auto check = [this](std::optional<Message> (LineDraft::*rule)() const) {
        return [this, rule](const QString&) -> std::optional<UiText> {
            const LineDraft* line = actions_.line(key_);
            return line ? shownMessage((line->*rule)()) : std::nullopt;
        };
    };
    qty_->setValidator(check(&LineDraft::qtyError));
    rate_->setValidator(check(&LineDraft::rateError));
    discount_->setValidator(check(&LineDraft::discountError));

    gst_ = new AppDropdown<double>(this);
    gst_->setObjectName(QStringLiteral("lineGst"));
    gst_->setFixedWidth(gstWidth);
    std::vector<std::optional<double>> rates;
    for (double rate : gstRates())
        rates.push_back(rate);
    gst_->setItems(
        rates, [](const std::optional<double>& rate) { return UiText::asIs(rate ? lineGstLabel(*rate) : QString()); });
    gst_->setOnChanged([this](const std::optional<double>& rate) { actions_.choseGst(key_, rate); });

    amount_ = new QLabel(this);
    amount_->setObjectName(QStringLiteral("lineAmount"));
    amount_->setTextFormat(Qt::PlainText);
    applyTextStyle(amount_, AppText::bodyStrong());
    amount_->setFixedWidth(amountWidth);
    // As tall as a field's box, so the total sits on the middle of the fields beside it.
    amount_->setFixedHeight(FieldMetrics::boxHeight);
    amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    remove_ = new AppIconButton(AppIcon("delete_outline"), kIconButton, this);
    remove_->setObjectName(QStringLiteral("lineRemove"));
    remove_->setTooltip(u"Remove item");
    remove_->setColor(AppColors::danger);
    remove_->setOnPressed([this] { actions_.remove(key_); });

    warning_ = new QLabel(this);
    warning_->setObjectName(QStringLiteral("lineStockWarning"));
    warning_->setTextFormat(Qt::PlainText);
    applyTextStyle(warning_, AppText::caption().withColor(AppColors::warning));
    warning_->hide();

    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpacing::s8);
    row->addWidget(name_, 1, Qt::AlignTop);
    row->addWidget(qty_, 0, Qt::AlignTop);
    row->addWidget(rate_, 0, Qt::AlignTop);
    row->addWidget(discount_, 0, Qt::AlignTop);
    row->addWidget(gst_, 0, Qt::AlignTop);
    row->addWidget(amount_, 0, Qt::AlignTop);
    // The button is smaller than a field, so it is centred in a box as tall as one. The box's
    // width is the same removeWidth that buildItems() leaves free at the end of the heads.
    auto* removeBox = new QWidget(this);
    removeBox->setFixedSize(removeWidth, FieldMetrics::boxHeight);
    auto* removeLayout = new QHBoxLayout(removeBox);
    removeLayout->setContentsMargins(0, 0, 0, 0);
    removeLayout->addWidget(remove_, 0, Qt::AlignCenter);
    row->addWidget(removeBox, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s2);
    column->addLayout(row);
    column->addWidget(warning_);

    // After the buttons' own handlers, which name them by their tooltips alone.
    kit::onLanguageChanged(this, [this] { refreshNames(); });
    // The callback above runs only on a change of language, so the first names are set here.
    refreshNames();
}

void LineRow::setNumber(int number)
{
    // refreshItems() passes the number on every refresh; the names are rebuilt only when the line
    // has really moved.
    if (number_ == number)
        return;
    number_ = number;
    refreshNames();
}

void LineRow::refreshNames()
{
    // The fields show no caption of their own: each is read by its column's head and its line, the
    // name box with its hint as the description (Qt's line edit reads its placeholder so).
    const ColumnHeads heads;
    name_->editor()->setAccessibleName(onLine(heads.item, number_));
    qty_->editor()->setAccessibleName(onLine(heads.qty, number_));
    rate_->editor()->setAccessibleName(onLine(heads.rate, number_));
    discount_->editor()->setAccessibleName(onLine(heads.discount, number_));
    // A choice reads its chosen rate as its name: the column and line are what it is.
    gst_->setAccessibleDescription(onLine(heads.gst, number_));
    pick_->setAccessibleName(onLine(u"Pick from products", number_));
    remove_->setAccessibleName(onLine(u"Remove item", number_));
}

// Shows the line's current values in the row. The amount and the stock warning come from the page
// state, not from the line alone, so every row needs this call after an edit.
void LineRow::sync(const LineDraft& line, const InvoiceEditorPageState& state)
{
    setIfDifferent(name_, line.name);
    setIfDifferent(qty_, line.qtyText);
    setIfDifferent(rate_, line.rateText);
    setIfDifferent(discount_, line.discountText);
    // Hidden together with gstHead_, so the remaining columns stay under their heads.
    gst_->setVisible(state.includeGst);
    gst_->setValue(line.gstRate);
    amount_->setText(formatMoney(state.lineAmount(line)));
    // No value means there is nothing to warn about and hides the label. A value of 3 reads "Only
    // 3 in stock"; zero or less reads "Out of stock".
    const std::optional<qint64> stock = state.stockShort(line);
    warning_->setVisible(stock.has_value());
    if (stock) {
        warning_->setText(*stock > 0 ? trText(QStringLiteral("Only %1 in stock")).arg(*stock)
                                     : trText(QStringLiteral("Out of stock")));
    }
}

// Builds the heads, an empty column for the rows and the "Add item" button. The rows themselves
// are made by refreshItems(), which needs gstHead_, linesColumn_ and itemsPanel_ from here.
QWidget* InvoiceEditorPage::buildItems()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s10);

    auto* heads = new QHBoxLayout;
    heads->setSpacing(AppSpacing::s8);
    // A width of 0 marks the head that stretches. The item head does so just as the name box does
    // in a row; with the same fixed widths and the same spacing for the others, heads and rows
    // line up. A width changed in only one of the two places would break that.
    const auto head = [&](const UiText& text, int width, Qt::Alignment align = Qt::AlignLeft) {
        auto* label = new Tr(text, AppText::overline(), body);
        label->setAlignment(align | Qt::AlignVCenter);
        if (width > 0)
            label->setFixedWidth(width);
        heads->addWidget(label, width > 0 ? 0 : 1);
        return label;
    };
    const ColumnHeads columns;
    head(columns.item, 0);
    head(columns.qty, LineRow::qtyWidth);
    head(columns.rate, LineRow::rateWidth);
    head(columns.discount, LineRow::discountWidth);
    gstHead_ = head(columns.gst, LineRow::gstWidth);
    head(u"TOTAL", LineRow::amountWidth, Qt::AlignRight);
    // Stands in for the remove button, which has no head; without it the heads would drift to the
    // right of their fields.
    heads->addSpacing(LineRow::removeWidth);
    column->addLayout(heads);

    linesColumn_ = new QVBoxLayout;
    linesColumn_->setSpacing(AppSpacing::s10);
    column->addLayout(linesColumn_);

    itemsPanel_ = new AppPanel(state_.isEstimate() ? UiText(u"Items / services") : UiText(u"Items"), body);
    itemsPanel_->setObjectName(QStringLiteral("itemsPanel"));
    auto* add = new AppButton(u"Add item", AppButtonVariant::secondary, AppButtonSize::sm);
    add->setObjectName(QStringLiteral("addItem"));
    add->setIcon(AppIcon("add"));
    // The order matters: the line is added, touch() gives the page the chance to build its row,
    // and only then is the row looked up to take the focus. If there is no row for the key yet,
    // the focus stays where it is.
    add->setOnPressed([this] {
        const int key = state_.addLine();
        touch();
        if (LineRow* row = lineRows_.value(key))
            focus_rule::give(row->nameField()->editor());
    });
    itemsPanel_->setTrailing(add);
    return itemsPanel_;
}

// Brings the rows into step with state_.lines, matching them by key. Rows whose line still exists
// are reused rather than rebuilt, so they keep the focus and cursor.
void InvoiceEditorPage::refreshItems()
{
    // Counts only lines that are not blank, so the subtitle can give a smaller number than there
    // are rows.
    const int count = state_.nonBlankCount();
    itemsPanel_->setSubtitle(UiText::counted(count,
                                             QStringLiteral("%1 item. Use the search icon to pick from products."),
                                             QStringLiteral("%1 items. Use the search icon to pick from products.")));
    gstHead_->setVisible(state_.includeGst);

    // Rows of removed lines go; new lines get a row; every row shows its line, in order.
    QSet<int> keys;
    for (const LineDraft& line : state_.lines)
        keys.insert(line.key);
    for (auto it = lineRows_.begin(); it != lineRows_.end();) {
        if (!keys.contains(it.key())) {
            // Deletion waits for the event loop, because the removal may have come from this row's
            // own button, whose handler is still running. Until then the row is hidden so that it
            // does not linger on screen.
            it.value()->deleteLater();
            it.value()->hide();
            // erase() returns the next entry, so the loop steps forward by hand only when it keeps
            // a row.
            it = lineRows_.erase(it);
        } else {
            ++it;
        }
    }
    // Set when a row is created or changes place. Dropping the last row leaves it false, which is
    // enough: Qt takes a destroyed widget out of the tab order itself.
    bool rowsMoved = false;
    QList<QWidget*> rowsInOrder;
    for (int i = 0; i < state_.lines.size(); ++i) {
        const LineDraft& line = state_.lines[i];
        LineRow* row = lineRows_.value(line.key);
        if (!row) {
            rowsMoved = true;
            LineRow::Actions actions;
            actions.typedName = [this](int key, const QString& text) {
                state_.typeName(key, text);
                touch();
            };
            // Finds both row and line by key and copies all three texts into the line. The sync()
            // that follows then sees equal texts and leaves the boxes alone.
            actions.edited = [this](int key) {
                if (LineRow* r = lineRows_.value(key); r && state_.line(key)) {
                    LineDraft* l = state_.line(key);
                    l->qtyText = r->qtyField()->text();
                    l->rateText = r->rateField()->text();
                    l->discountText = r->discountField()->text();
                }
                touch();
            };
            actions.choseGst = [this](int key, std::optional<double> rate) {
                state_.setLineGst(key, rate);
                touch();
            };
            actions.pickProduct = [this](int key) {
                runDetached(pickProductFor(key), QStringLiteral("editor product pick"));
            };
            actions.remove = [this](int key) {
                state_.removeLine(key);
                touch();
            };
            actions.line = [this](int key) -> const LineDraft* { return state_.line(key); };
            // Created without a parent; inserting it into linesColumn_ below gives it one.
            row = new LineRow(line.key, std::move(actions));
            lineRows_.insert(line.key, row);
        }
        // A new row has index -1 and so is always inserted. With lines A, B and C, removing B
        // leaves its hidden row in the layout for now, so C is found at 2 instead of 1 and is
        // moved ahead of it.
        if (linesColumn_->indexOf(row) != i) {
            rowsMoved = true;
            linesColumn_->removeWidget(row);
            linesColumn_->insertWidget(i, row);
        }
        row->show();
        row->setNumber(i + 1);
        row->sync(line, state_);
        rowsInOrder.append(row);
    }
    // Chaining the focus again is needed only when the set or order of rows has changed, not on
    // each keystroke that refreshes the page.
    if (rowsMoved) {
        // Tab follows the page from top to bottom: the details, "Add item", the rows, then
        // notes, totals and the payment or status panel (rows are built after all of those).
        QList<QWidget*> groups{findChild<QWidget*>(QStringLiteral("detailsPanel")),
                               findChild<QWidget*>(QStringLiteral("addItem"))};
        groups += rowsInOrder;
        // A form has either the payment or the status panel, so the lookup of the other finds
        // nothing and adds a null entry to the list.
        for (const char* panel : {"notesPanel", "totalsPanel", "paymentPanel", "statusPanel"})
            groups.append(findChild<QWidget*>(QLatin1String(panel)));
        focus_rule::chainInOrder(groups);
    }
}

}  // namespace billing
