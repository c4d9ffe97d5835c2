// The editor's form column: the estimate notice, the error banner, the details panel, the items,
// notes beside totals, and the payment panel of bills or the status panel of estimates.
#include "features/billing/invoice_editor_page.h"

#include "core/detached_task.h"
#include "i18n/i18n.h"
#include "state/billing_bill.h"
#include "state/demo_store.h"
#include "ui/app_panel.h"
#include "ui/avatar_initials.h"
#include "ui/dropdown.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_box.h"
#include "ui/fields/field_label.h"
#include "ui/fields/field_style.h"
#include "ui/fields/form_scope.h"
#include "ui/fields/glyph.h"
#include "ui/form_grid.h"
#include "ui/inline_banner.h"
#include "ui/status_badge.h"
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

constexpr int kCustomerAvatar = 24;
constexpr int kTotalsWidth = 340;
constexpr int kEstimateStatusWidth = 260;
constexpr int kNotesMax = 240;
constexpr int kTermsMax = 400;
// Both date fields of the editor are limited to this range through dateField().
const QDate kFirstDate(2020, 1, 1);
const QDate kLastDate(2100, 1, 1);

// Wraps each value in an optional, the item type AppDropdown takes. The order is kept and no empty
// entry is added, so the list itself offers no way to choose nothing.
std::vector<std::optional<QString>> choices(const QStringList& values)
{
    std::vector<std::optional<QString>> items;
    for (const QString& value : values)
        items.push_back(value);
    return items;
}

// Fixed choices (statuses, payment modes) are translated where they are shown.
UiText translatedChoice(const std::optional<QString>& value)
{
    return value ? UiText(*value) : UiText();
}

// For values that must read the same in every language, such as number series; no value gives an
// empty text.
UiText plainChoice(const std::optional<QString>& value)
{
    return UiText::asIs(value.value_or(QString()));
}

// Sets up what the two date fields share. The caller adds the validator and the changed handler,
// which depend on the field and on the kind of document.
AppDatePickerField* dateField(const QString& name, const UiText& label, QWidget* parent)
{
    auto* field = new AppDatePickerField(parent);
    field->setObjectName(name);
    field->setLabel(label);
    field->setHint(u"dd/mm/yyyy");
    field->setFirstDate(kFirstDate);
    field->setLastDate(kLastDate);
    return field;
}

}  // namespace

// Creates the widgets that refreshDetails() and refreshPayment() later write to, so it has to run
// before either of them. The column is returned without a parent; the caller places it.
QWidget* InvoiceEditorPage::buildFormColumn()
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("editorForm"));
    // Checks run only when a save asks for them.
    form_ = new FormScope(column);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(AppSpacing::s24, AppSpacing::s20, AppSpacing::s24, AppSpacing::s32);
    layout->setSpacing(AppSpacing::s16);
    // The kind is read while building and decides which widgets exist, so a form built for a bill
    // cannot turn into one for an estimate.
    if (state_.isEstimate()) {
        auto* notice =
            new InlineBanner(u"This is an ESTIMATE, not a tax invoice. You can convert it to a bill anytime.",
                             BadgeTone::warning, AppIcon("info"), column);
        notice->setObjectName(QStringLiteral("estimateNotice"));
        layout->addWidget(notice);
    }
    // Created empty and hidden, so it takes no room in the column until there is an error to show.
    errorBanner_ = new InlineBanner(UiText(), BadgeTone::danger, AppIcon("error_outline"), column);
    errorBanner_->setObjectName(QStringLiteral("editorError"));
    errorBanner_->hide();
    layout->addWidget(errorBanner_);
    layout->addWidget(buildDetails());
    layout->addWidget(buildItems());
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpacing::s16);
    // The notes take the width left over beside the totals, which stay at 340. Both are aligned to
    // the top, so the shorter one is not stretched to the height of the other.
    row->addWidget(buildNotes(), 1, Qt::AlignTop);
    QWidget* totals = buildTotals();
    totals->setFixedWidth(kTotalsWidth);
    row->addWidget(totals, 0, Qt::AlignTop);
    layout->addLayout(row);
    // Either builder sets status_, but received_, paymentMode_, balance_ and balanceBadge_ are
    // created only for bills. Code that touches those four must first check the kind, as
    // refreshPayment() does.
    layout->addWidget(state_.isEstimate() ? buildEstimateStatus() : buildPayment());
    // Takes up the spare height, so the panels keep their own height at the top of the column.
    layout->addStretch(1);
    return column;
}

// Builds the fields without their values, which refreshDetails() fills in from state_. In the
// other direction each handler writes the edit to state_ and then calls touch().
QWidget* InvoiceEditorPage::buildDetails()
{
    const bool estimate = state_.isEstimate();

    customerBox_ = new FieldBox;
    customerBox_->setObjectName(QStringLiteral("customerBox"));
    auto* avatar = new AvatarInitials(QString(), kCustomerAvatar, customerBox_);
    // refreshDetails() casts this member back to AvatarInitials without a check, so nothing else
    // may be stored in it.
    customerAvatar_ = avatar;
    customerName_ = new QLabel(customerBox_);
    customerName_->setObjectName(QStringLiteral("customerName"));
    // Without this QLabel guesses the format, and a name holding something like "<b>" would be
    // drawn as markup.
    customerName_->setTextFormat(Qt::PlainText);
    applyTextStyle(customerName_, AppText::bodyStrong());
    customerKind_ = new Tr(UiText(), AppText::caption(), customerBox_);
    customerPlaceholder_ =
        new Tr(u"Click to select customer", AppText::body().withColor(AppColors::faint), customerBox_);
    auto* texts = new QHBoxLayout;
    // The name and its kind share this row with the placeholder; refreshDetails() shows either the
    // first two or the last.
    texts->setSpacing(AppSpacing::s8);
    texts->addWidget(customerName_);
    texts->addWidget(customerKind_);
    texts->addWidget(customerPlaceholder_);
    texts->addStretch(1);
    customerBox_->row()->addWidget(avatar);
    customerBox_->row()->addLayout(texts, 1);
    customerBox_->row()->addWidget(new Glyph(AppIcon("expand_more"), 20, AppColors::muted, customerBox_));
    connect(customerBox_, &FieldBox::tapped, this,
            [this] { runDetached(pickCustomerNow(), QStringLiteral("editor customer pick")); });
    auto* customer = new FieldLabel;
    customer->setLabel(estimate ? UiText(u"Customer") : UiText(u"Bill to (customer)"));
    // Only an estimate marks the customer as required.
    customer->setRequired(estimate);
    customer->setChild(customerBox_);

    series_ = new AppDropdown<QString>;
    series_->setObjectName(QStringLiteral("series"));
    series_->setLabel(u"Number series");
    // The series on offer depend on the kind of document alone, so they are set once here and
    // refreshDetails() only changes the chosen one.
    series_->setItems(choices(seriesOf(estimate)), plainChoice);
    series_->setOnChanged([this](const std::optional<QString>& series) {
        // An empty choice leaves the series as it was, though touch() still runs.
        if (series)
            state_.setSeries(*series);
        touch();
    });

    gstin_ = new AppTextField;
    gstin_->setObjectName(QStringLiteral("customerGstin"));
    gstin_->setLabel(u"Customer GST Number");
    gstin_->setHelper(u"Optional, 15 characters");
    connect(gstin_, &AppTextField::changed, this, [this](const QString& text) {
        state_.gstinText = text;
        touch();
    });

    number_ = new AppTextField;
    number_->setObjectName(QStringLiteral("number"));
    number_->setLabel(estimate ? UiText(u"Estimate no.") : UiText(u"Bill no."));
    number_->setRequired(true);
    number_->setHelper(u"Auto-generated, editable");
    // The validator ignores the text it is handed and asks state_, which works because the changed
    // handler below has already stored what was typed. A handler that stopped writing to state_
    // would leave the check judging an old number.
    number_->setValidator([this](const QString&) { return shownMessage(state_.numberError()); });
    // Only typing marks the number as the user's: a series change fills it from code.
    connect(number_, &AppTextField::changed, this, [this](const QString& text) {
        state_.typeNumber(text);
        touch();
    });

    date_ = dateField(QStringLiteral("date"), estimate ? UiText(u"Date") : UiText(u"Bill date"), nullptr);
    date_->setRequired(true);
    connect(date_, &AppDatePickerField::changed, this, [this](const QDate& day) {
        state_.setDate(day);
        touch();
    });
    // One widget serves both kinds: on an estimate it edits validUntil, on a bill dueDate. Its
    // object name, label, validator and handler must all follow the same kind, and
    // refreshDetails() picks the date to show by the same test.
    dueOrValid_ = dateField(estimate ? QStringLiteral("validUntil") : QStringLiteral("dueDate"),
                            estimate ? UiText(u"Valid till") : UiText(u"Due date"), nullptr);
    if (estimate) {
        dueOrValid_->setValidator([this](std::optional<QDate>) { return shownMessage(state_.validUntilError()); });
        connect(dueOrValid_, &AppDatePickerField::changed, this, [this](const QDate& day) {
            state_.setValidUntil(day);
            touch();
        });
    } else {
        dueOrValid_->setValidator([this](std::optional<QDate>) { return shownMessage(state_.dueDateError()); });
        connect(dueOrValid_, &AppDatePickerField::changed, this, [this](const QDate& day) {
            state_.setDueDate(day);
            touch();
        });
    }

    // The dropdown sits in a cell of its own because refreshDetails() hides it when GST is off.
    // Only the dropdown goes; the cell stays in the grid, so the other fields keep their places.
    auto* placeCell = new QWidget;
    auto* placeLayout = new QVBoxLayout(placeCell);
    placeLayout->setContentsMargins(0, 0, 0, 0);
    placeOfSupply_ = new AppDropdown<QString>(placeCell);
    placeOfSupply_->setObjectName(QStringLiteral("placeOfSupply"));
    placeOfSupply_->setLabel(u"Place of supply");
    placeOfSupply_->setItems(choices(supplyStates()), translatedChoice);
    placeOfSupply_->setOnChanged([this](const std::optional<QString>& place) {
        if (place)
            state_.placeOfSupply = *place;
        touch();
    });
    placeLayout->addWidget(placeOfSupply_);

    auto* grid = new FormGrid({new FormSpan(customer), series_, gstin_, number_, date_, dueOrValid_, placeCell}, 3);
    auto* panel = new AppPanel(estimate ? UiText(u"Estimate details") : UiText(u"Bill details"), grid);
    panel->setObjectName(QStringLiteral("detailsPanel"));
    return panel;
}

// Copies state_ into the details widgets, the reverse of the handlers set in buildDetails(). It
// reads nothing back from the widgets except to see whether a text has changed.
void InvoiceEditorPage::refreshDetails()
{
    // The name alone decides between customer and placeholder. The id only chooses the caption, so
    // a typed name without an id reads "One-off name".
    const bool named = !state_.customerName.isEmpty();
    static_cast<AvatarInitials*>(customerAvatar_)->setName(state_.customerName);
    customerAvatar_->setVisible(named);
    customerName_->setVisible(named);
    customerName_->setText(state_.customerName);
    customerKind_->setVisible(named);
    customerKind_->setText(state_.customerId ? UiText(u"Ledger customer") : UiText(u"One-off name"));
    customerPlaceholder_->setVisible(!named);
    customerBox_->setError(state_.customerMissing);

    series_->setValue(state_.series());
    // Written only when it differs, as with the number below: setting the text again while the
    // user types could move the cursor away from where they are editing.
    if (gstin_->text() != state_.gstinText)
        gstin_->setText(state_.gstinText);
    if (number_->text() != state_.numberText)
        number_->setText(state_.numberText);
    date_->setValue(state_.date.date());
    // Both branches are the same optional type, so this refers to the field in state_ without
    // copying it. When it holds no date, the picker is cleared.
    const auto& second = state_.isEstimate() ? state_.validUntil : state_.dueDate;
    dueOrValid_->setValue(second ? std::optional<QDate>(second->date()) : std::nullopt);
    // Hiding the field does not clear it: the place stays in state_ and is shown again when GST is
    // turned back on.
    placeOfSupply_->setVisible(state_.includeGst);
    placeOfSupply_->setValue(state_.placeOfSupply);
    // The shop's state is one of the choices above: named as the list names it.
    const Message supplyHelp = state_.placeOfSupplyHelp();
    // The argument is wrapped in UiText as well, so the state's name is translated along with the
    // sentence around it.
    placeOfSupply_->setHelper(UiText(supplyHelp.text).arg(UiText(supplyHelp.arg)));
}

// Unlike the details, these two texts are filled in here and are not rewritten by refreshDetails()
// or refreshPayment(). A change made to them in state_ from elsewhere would not show by way of
// those methods.
QWidget* InvoiceEditorPage::buildNotes()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s14);
    notes_ = new AppTextField(body);
    notes_->setObjectName(QStringLiteral("notes"));
    notes_->setLabel(u"Notes");
    notes_->setLines(3, 3);
    notes_->setMaxLength(kNotesMax);
    notes_->setHint(state_.isEstimate() ? UiText(u"Validity, special terms...") : UiText(u"Payment terms, notes..."));
    // Filled before the handler is connected, so loading the saved text cannot count as an edit
    // and call touch(). The terms below keep the same order.
    notes_->setText(state_.notesText);
    connect(notes_, &AppTextField::changed, this, [this](const QString& text) {
        state_.notesText = text;
        touch();
    });
    terms_ = new AppTextField(body);
    terms_->setObjectName(QStringLiteral("terms"));
    terms_->setLabel(u"Terms & conditions");
    terms_->setLines(3, 3);
    terms_->setMaxLength(kTermsMax);
    terms_->setHint(u"Goods once sold will not be taken back...");
    terms_->setText(state_.termsText);
    connect(terms_, &AppTextField::changed, this, [this](const QString& text) {
        state_.termsText = text;
        touch();
    });
    column->addWidget(notes_);
    column->addWidget(terms_);
    auto* panel = new AppPanel(u"Notes & terms", body);
    panel->setObjectName(QStringLiteral("notesPanel"));
    return panel;
}

// Builds the payment panel of a bill. The status choices, the badge and the balance stay empty
// until refreshPayment() runs, since they depend on the lines and on the money received.
QWidget* InvoiceEditorPage::buildPayment()
{
    status_ = new AppDropdown<QString>;
    status_->setObjectName(QStringLiteral("status"));
    status_->setLabel(u"Status");
    // An empty choice is passed on too, unlike the series and payment mode handlers, which skip
    // it; chooseStatus() decides what it means.
    status_->setOnChanged([this](const std::optional<QString>& status) {
        state_.chooseStatus(status);
        touch();
    });

    received_ = new AppTextField;
    received_->setObjectName(QStringLiteral("received"));
    // When editing, the field only displays the amount: it has no validator and no handler, so it
    // cannot change receivedText.
    if (state_.isEdit()) {
        // Payments of a saved bill go through "Record payment" on the bill.
        received_->setLabel(u"Received so far");
        received_->setReadOnly(true);
        received_->setEnabled(false);
        received_->setText(formatMoney(state_.existingReceived(), true));
    } else {
        received_->setLabel(u"Amount received now");
        received_->setPrefixText(QStringLiteral("₹ "));
        received_->setKeyboardType(KeyboardType::decimal);
        // The filter looks at single characters, not at the number they form; receivedError()
        // judges the amount when a save runs the checks.
        received_->setInputFilters({InputFilters::allow(QRegularExpression(QStringLiteral("[0-9.]")))});
        received_->setValidator([this](const QString&) { return shownMessage(state_.receivedError()); });
        connect(received_, &AppTextField::changed, this, [this](const QString& text) {
            state_.receivedText = text;
            touch();
        });
    }

    paymentMode_ = new AppDropdown<QString>;
    paymentMode_->setObjectName(QStringLiteral("paymentMode"));
    paymentMode_->setLabel(u"Payment mode");
    paymentMode_->setItems(choices(paymentModes()), translatedChoice);
    paymentMode_->setEnabled(!state_.paymentLocked());
    paymentMode_->setOnChanged([this](const std::optional<QString>& mode) {
        if (mode)
            state_.paymentMode = *mode;
        touch();
    });

    auto* balanceRow = new QWidget;
    auto* row = new QHBoxLayout(balanceRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s8);
    balance_ = new QLabel(balanceRow);
    balance_->setObjectName(QStringLiteral("balanceAfterSaving"));
    balance_->setTextFormat(Qt::PlainText);
    applyTextStyle(balance_, AppText::bodyStrong());
    balanceBadge_ = new StatusBadge(UiText(), BadgeTone::success, balanceRow);
    balanceBadge_->setObjectName(QStringLiteral("balanceBadge"));
    row->addWidget(balance_);
    row->addWidget(balanceBadge_);
    row->addStretch(1);

    auto* grid = new FormGrid({status_, received_, paymentMode_, new FormSpan(balanceRow)}, 3);
    auto* panel = new AppPanel(u"Payment", grid);
    panel->setObjectName(QStringLiteral("paymentPanel"));
    panel->setSubtitle(state_.isEdit() ? UiText(u"Use \"Record payment\" on the bill to add more payments.")
                                       : UiText(u"Optional. Record an advance or full payment received now."));
    return panel;
}

// Uses the same status_ member and object name as buildPayment(), which lets refreshPayment() fill
// the dropdown for both kinds. Only one of the two builders runs for a form.
QWidget* InvoiceEditorPage::buildEstimateStatus()
{
    status_ = new AppDropdown<QString>;
    status_->setObjectName(QStringLiteral("status"));
    status_->setLabel(u"Estimate status");
    status_->setFixedWidth(kEstimateStatusWidth);
    status_->setOnChanged([this](const std::optional<QString>& status) {
        state_.chooseStatus(status);
        touch();
    });
    auto* body = new QWidget;
    auto* layout = new QHBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(status_);
    layout->addStretch(1);
    auto* panel = new AppPanel(u"Status", body);
    panel->setObjectName(QStringLiteral("statusPanel"));
    panel->setSubtitle(u"Converting to a bill is available from the estimate list or detail.");
    return panel;
}

// Shows the status for both kinds, then the payment fields for bills. It works out the balance
// afresh from state_, so it has to run after an edit to the lines as well as after one to the
// payment.
void InvoiceEditorPage::refreshPayment()
{
    // The choices can change with the state, so they are replaced before the value is set; the
    // value then has its own entry in the list.
    status_->setItems(choices(state_.statusChoices()), translatedChoice);
    status_->setValue(state_.shownStatus());
    status_->setEnabled(!state_.statusLocked());
    // The widgets used from here on were never created for an estimate, so going further would
    // follow pointers that buildEstimateStatus() does not set.
    if (state_.isEstimate())
        return;
    status_->setHelper(state_.statusLocked() ? UiText(u"Follows payments received")
                                             : UiText(u"Becomes Paid / Partial when money is received"));
    // A saved bill's payments are the store's: one recorded elsewhere shows after the reload.
    if (state_.isEdit())
        received_->setText(formatMoney(state_.existingReceived(), true));
    // buildPayment() sets this too, but the lock can change while the form is open, so it is read
    // again here.
    paymentMode_->setEnabled(!state_.paymentLocked());
    paymentMode_->setValue(state_.paymentMode);

    // The snapshot holds the form as it stands now, so the total includes edits that are not saved
    // yet.
    const DemoBill doc = state_.snapshot();
    const Money total = doc.total();
    const Money received = state_.panelReceived();
    // Held at zero when more is received than is due: a total of 1,000 with 1,200 received shows a
    // balance of 0, not -200.
    const Money balance = std::max(Money(), total - received);
    balance_->setText(trText(QStringLiteral("Balance due after saving: %1")).arg(formatMoney(balance, true)));
    // QLabel draws its text in the WindowText colour, so changing that role recolours the amount
    // and leaves the rest of its style alone.
    QPalette pal = balance_->palette();
    pal.setColor(QPalette::WindowText, balance > Money() ? AppColors::danger : AppColors::success);
    balance_->setPalette(pal);
    balanceBadge_->setVisible(received > Money());
    // With a total of 1,000, nothing received hides the badge, 400 shows "Partial" beside a
    // balance of 600, and 1,000 or more shows "Paid".
    if (received > Money()) {
        const bool paid = received >= total;
        balanceBadge_->setLabel(paid ? UiText(u"Paid") : UiText(u"Partial"));
        balanceBadge_->setTone(paid ? BadgeTone::success : BadgeTone::warning);
    }
}

}  // namespace billing
