// The totals panel of the editor and its round-off dialog.
#include "features/billing/invoice_editor_page.h"
#include "features/billing/round_off_dialog.h"

#include "core/detached_task.h"
#include "i18n/i18n.h"
#include "state/billing_bill.h"
#include "ui/app_icon_button.h"
#include "ui/app_panel.h"
#include "ui/app_switch.h"
#include "ui/dialog.h"
#include "ui/dropdown.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_style.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace billing {
namespace {

constexpr int kEditIcon = 28;

// Makes an empty figure label. No text is set here: refreshTotals() fills in each one, so a label
// added with this helper shows nothing until that method sets it.
QLabel* amountLabel(const char* name, const TextStyle& style = AppText::body())
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, style);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A row of the totals: the caption at the left, the rest at the right.
QWidget* totalRow(const QString& english, const QList<QWidget*>& right, const TextStyle& style = AppText::body())
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::s8);
    // The stretch of 1 gives the caption all the spare width, which pushes the widgets in `right`
    // against the right edge.
    layout->addWidget(new Tr(UiText(english), style), 1);
    for (QWidget* w : right)
        layout->addWidget(w);
    return row;
}

// "+₹0.30", "-₹0.45".
QString signedRupees(Money amount)
{
    // The sign is written by hand and the digits come from abs(), so a negative amount does not
    // get two minus signs. Zero counts as positive and would read with a "+".
    return (amount >= Money() ? trKey(QStringLiteral("+")) : trKey(QStringLiteral("-"))) + trKey(QStringLiteral("₹")) +
        amount.abs().fixedText();
}

}  // namespace

// Builds the panel's widgets without any amounts and keeps the changing ones in members for
// refreshTotals(). Rows that come and go are built here and later only hidden. Whether this is an
// estimate is read once, for the captions and the discount field, so a change of kind needs a new
// panel.
QWidget* InvoiceEditorPage::buildTotals()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s10);

    subtotal_ = amountLabel("totalsSubtotal");
    column->addWidget(totalRow(trKey(QStringLiteral("Subtotal")), {subtotal_}));
    itemDiscounts_ = amountLabel("totalsItemDiscounts");
    // The row is kept next to its label so that caption and amount can be hidden together.
    itemDiscountsRow_ = totalRow(trKey(QStringLiteral("Item discounts")), {itemDiscounts_});
    column->addWidget(itemDiscountsRow_);

    // The callback writes the state before it calls touch(), so that whatever follows from touch()
    // works with the new value. The other fields of this panel keep the same order.
    gstSwitch_ = new AppSwitch(state_.includeGst, [this](bool on) {
        state_.setIncludeGst(on);
        touch();
    });
    gstSwitch_->setObjectName(QStringLiteral("gstSwitch"));
    column->addWidget(totalRow(state_.isEstimate() ? trKey(QStringLiteral("Include GST in estimate"))
                                                   : trKey(QStringLiteral("Include GST in bill")),
                               {gstSwitch_}));

    // Everything that depends on GST being on sits in this one container, so a single setVisible()
    // in refreshTotals() covers the dropdown and the tax rows.
    gstRows_ = new QWidget;
    auto* gstColumn = new QVBoxLayout(gstRows_);
    gstColumn->setContentsMargins(0, 0, 0, 0);
    gstColumn->setSpacing(AppSpacing::s10);
    defaultGst_ = new AppDropdown<double>;
    defaultGst_->setObjectName(QStringLiteral("defaultGst"));
    defaultGst_->setLabel(u"Default GST for new items");
    std::vector<std::optional<double>> rates;
    for (double rate : gstRates())
        rates.push_back(rate);
    // The dropdown works on optional values, so the label function must also answer for "nothing
    // chosen", which gets an empty text.
    defaultGst_->setItems(rates,
                          [](const std::optional<double>& rate) { return rate ? UiText(gstLabel(*rate)) : UiText(); });
    // An empty choice leaves the default rate in the state as it was.
    defaultGst_->setOnChanged([this](const std::optional<double>& rate) {
        if (rate)
            state_.setDefaultGst(*rate);
        touch();
    });
    gstColumn->addWidget(defaultGst_);
    igst_ = amountLabel("totalsIgst");
    igstRow_ = totalRow(trKey(QStringLiteral("IGST")), {igst_});
    gstColumn->addWidget(igstRow_);
    // CGST and SGST share a container because they are shown as a pair, in place of the IGST row.
    cgstRows_ = new QWidget;
    auto* cgstColumn = new QVBoxLayout(cgstRows_);
    cgstColumn->setContentsMargins(0, 0, 0, 0);
    cgstColumn->setSpacing(AppSpacing::s10);
    cgst_ = amountLabel("totalsCgst");
    sgst_ = amountLabel("totalsSgst");
    cgstColumn->addWidget(totalRow(trKey(QStringLiteral("CGST")), {cgst_}));
    cgstColumn->addWidget(totalRow(trKey(QStringLiteral("SGST")), {sgst_}));
    gstColumn->addWidget(cgstRows_);
    column->addWidget(gstRows_);

    // A bill takes no discount of its own, but one it was loaded with stays in its total: the row
    // says so, or the rows would not add up to the Total.
    billDiscount_ = amountLabel("totalsBillDiscount");
    billDiscountRow_ = totalRow(trKey(QStringLiteral("Discount")), {billDiscount_});
    column->addWidget(billDiscountRow_);

    // Only an estimate gets this field. For a bill overallDiscount_ is not set here, so code
    // shared by both kinds must not use it unchecked.
    if (state_.isEstimate()) {
        overallDiscount_ = new AppTextField;
        overallDiscount_->setObjectName(QStringLiteral("overallDiscount"));
        overallDiscount_->setLabel(u"Overall discount");
        overallDiscount_->setPrefixText(QStringLiteral("₹ "));
        overallDiscount_->setKeyboardType(KeyboardType::decimal);
        // The pattern covers single characters, so a text such as "1.2.3" consists of allowed ones
        // only. Judging the whole text is left to the validator.
        overallDiscount_->setInputFilters({InputFilters::allow(QRegularExpression(QStringLiteral("[0-9.]")))});
        overallDiscount_->setText(state_.overallDiscountText);
        // The validator ignores the text it is handed and asks the state, which therefore has to
        // hold the latest input.
        overallDiscount_->setValidator([this](const QString&) { return shownMessage(state_.overallDiscountError()); });
        // Connected after setText() above, so filling in the stored text does not run this handler
        // as if the user had typed it.
        connect(overallDiscount_, &AppTextField::changed, this, [this](const QString& text) {
            state_.overallDiscountText = text;
            touch();
        });
        column->addWidget(overallDiscount_);
    }

    roundOffText_ = amountLabel("totalsRoundOff", AppText::caption());
    auto* edit = new AppIconButton(AppIcon("edit"), kEditIcon);
    edit->setObjectName(QStringLiteral("roundOffEdit"));
    edit->setTooltip(u"Set round off manually");
    // editRoundOff() is a coroutine and this callback cannot await it, so the task is started
    // detached.
    edit->setOnPressed([this] { runDetached(editRoundOff(), QStringLiteral("editor round off")); });
    roundOffSwitch_ = new AppSwitch(state_.roundOffOn, [this](bool on) {
        state_.setRoundOffOn(on);
        touch();
    });
    roundOffSwitch_->setObjectName(QStringLiteral("roundOffSwitch"));
    column->addWidget(totalRow(trKey(QStringLiteral("Round off (R/O)")), {roundOffText_, edit, roundOffSwitch_}));

    auto* line = new QWidget;
    line->setFixedHeight(1);
    // A plain QWidget does not paint its palette's window colour unless this is on; without it the
    // line would be invisible.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, AppColors::border);
    line->setPalette(pal);
    column->addWidget(line);
    total_ = amountLabel("totalsTotal", AppText::kpi());
    column->addWidget(
        totalRow(state_.isEstimate() ? trKey(QStringLiteral("Estimate total")) : trKey(QStringLiteral("Total amount")),
                 {total_}, AppText::bodyStrong()));
    // Why this total cannot be saved, as soon as it stands, not only after Save.
    totalError_ = amountLabel("totalsTotalError", AppText::caption().withColor(AppColors::danger));
    // The message can be longer than the panel is wide. The label stays hidden until
    // refreshTotals() finds an error.
    totalError_->setWordWrap(true);
    totalError_->setVisible(false);
    column->addWidget(totalError_);

    auto* panel = new AppPanel(u"Totals", body);
    panel->setObjectName(QStringLiteral("totalsPanel"));
    return panel;
}

// Brings the whole panel in line with the state. It uses the widgets without null checks, so
// buildTotals() must have run first. All the amounts come from one snapshot and therefore belong
// together.
void InvoiceEditorPage::refreshTotals()
{
    const DemoBill doc = state_.snapshot();
    const DocumentSums sums = doc.sums();
    subtotal_->setText(formatMoney(sums.subtotal, true));
    itemDiscountsRow_->setVisible(sums.discountTotal > Money());
    // Discounts are held as positive amounts and negated for display, so the column reads as a
    // sum.
    itemDiscounts_->setText(formatMoney(-sums.discountTotal, true));
    gstSwitch_->setValue(state_.includeGst);
    gstRows_->setVisible(state_.includeGst);
    defaultGst_->setValue(state_.defaultGstRate);
    // Exactly one of the two is switched on, but both lie inside gstRows_, so with GST off neither
    // appears.
    igstRow_->setVisible(doc.interState);
    cgstRows_->setVisible(!doc.interState);
    igst_->setText(formatMoney(sums.igst, true));
    cgst_->setText(formatMoney(sums.cgst, true));
    sgst_->setText(formatMoney(sums.sgst, true));
    // An estimate has its own input field for this discount, so the row is for bills only.
    billDiscountRow_->setVisible(!state_.isEstimate() && sums.billDiscount > Money());
    billDiscount_->setText(formatMoney(-sums.billDiscount, true));
    const Money roundOff = sums.roundOff;
    roundOffSwitch_->setValue(state_.roundOffOn);
    // A round-off of zero shows no text, even with the switch on. Otherwise 0.30 found
    // automatically reads "Automatic +₹0.30", and a manual -0.45 reads "Manual -₹0.45".
    roundOffText_->setVisible(state_.roundOffOn && !roundOff.isZero());
    roundOffText_->setText(
        trText(state_.manualRoundOff ? trKey(QStringLiteral("Manual %1")) : trKey(QStringLiteral("Automatic %1")))
            .arg(signedRupees(roundOff)));
    total_->setText(formatMoney(doc.total(), true));
    const std::optional<Message> refused = state_.totalError();
    totalError_->setVisible(refused.has_value());
    totalError_->setText(refused ? refused->shown() : QString());
}

// Lets the user set the round-off in a dialog that starts from the automatic amount, the switch
// and any manual amount. The state changes only once the dialog has returned a result.
QCoro::Task<> InvoiceEditorPage::editRoundOff()
{
    const UiGuard<InvoiceEditorPage> self(this);
    auto* body = new RoundOffDialog(state_.automaticRoundOffNow(), state_.roundOffOn, state_.manualRoundOff);
    AppDialogOptions options;
    // The actions are taken out of the body before the body itself is handed to the dialog.
    options.actions = body->takeActions();
    const std::optional<RoundOffResult> result = co_await showAppDialog<RoundOffResult>(
        this, body, UiText(u"Round off"), AppSizes::dialog420, std::move(options));
    // The page may be destroyed while the dialog is open, so the guard is tested before any member
    // is used. No result means that nothing is changed.
    if (!self || !result)
        co_return;
    self->state_.applyRoundOff(*result);
    self->touch();
}

}  // namespace billing
