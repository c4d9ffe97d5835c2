/*
 * Builds the editable part of the transaction form: the fields themselves and the panel that lists
 * the item lines, both working on one shared TxFormController. Input goes one way, from a widget's
 * callback into a setter of the controller, and state comes back the other way, when refresh()
 * copies the controller's values into the widgets. TxFormFields::refresh() also refreshes the
 * items panel, which does not listen to the controller itself. The entry's kind decides which
 * fields are shown and checked, and a payment's own entry has most of them locked.
 */
#include "features/transactions/tx_form_sheet.h"

#include "features/transactions/transactions.h"
#include "features/transactions/tx_form_controls.h"
#include "i18n/i18n.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/app_chip.h"
#include "ui/app_icon_button.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/flow_layout.h"
#include "ui/form_grid.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace transactions {
namespace {

// The earliest day the date field offers; the latest is today.
const QDate kFirstDay(2020, 1, 1);
// Full GST rates in percent, one chip each. Captions show the two halves, so 18 reads as 9% CGST +
// 9% SGST, and 0 reads as "No GST".
const QList<double> kGstRates{0, 5, 12, 18, 28};
constexpr int kIconButton = 30;

// Whole quantities lose their decimals and others get exactly two: 3 gives "3", 2.5 gives "2.50".
QString quantityText(double quantity)
{
    return quantity == std::floor(quantity) ? QString::number(quantity, 'f', 0) : QString::number(quantity, 'f', 2);
}

// A refresh can come while the user is typing in this very field. If the field already holds the
// model's text, it is left untouched.
void setTextIfChanged(AppTextField* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
}

}  // namespace

// Splits the full rate into equal central and state halves: 18 gives 9 for each. The pattern uses
// %1 twice, and a single arg() call fills both places.
QString gstSplit(double rate)
{
    const QString half = formatGstNumber(rate / 2);
    return trText(QStringLiteral("%1% CGST + %1% SGST")).arg(half);
}

// ---- ItemsPanel ----

ItemsPanel::ItemsPanel(std::shared_ptr<TxFormController> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model))
{
    setObjectName(QStringLiteral("itemsPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(AppSpacing::s6);
    box_ = new AppCard;
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s10);
    auto* header = new QHBoxLayout;
    header->addWidget(new Tr(u"Items", AppText::bodyStrong()), 1);
    add_ = new AppButton(u"Add item", AppButtonVariant::secondary, AppButtonSize::sm);
    add_->setObjectName(QStringLiteral("itemsAdd"));
    add_->setIcon(AppIcon("add"));
    // A payment's own entry keeps its lines: the buttons show that they do nothing.
    if (!model_->paymentsOwn()) {
        // No index means a new line. The press returns at once, and the coroutine goes on by
        // itself while the item dialog is open.
        add_->setOnPressed(UiGuard<ItemsPanel>(this).bind(
            [](ItemsPanel& panel) { QCoro::connect(panel.editLine(std::nullopt), &panel, [] {}); }));
    }
    header->addWidget(add_);
    column->addLayout(header);
    empty_ = new Tr(u"No items added yet", AppText::body().withColor(AppColors::muted));
    empty_->setObjectName(QStringLiteral("itemsEmpty"));
    column->addWidget(empty_);
    lines_ = new QVBoxLayout;
    lines_->setSpacing(AppSpacing::s8);
    column->addLayout(lines_);
    box_->setChild(inner);
    outer->addWidget(box_);
    error_ = new Tr(UiText(), AppText::caption().withColor(AppColors::danger));
    error_->setObjectName(QStringLiteral("itemsError"));
    outer->addWidget(error_);
    // The rows hold finished strings, with the GST part already translated by gstSplit(), so only
    // a full refresh() can show them in another language.
    retranslate(this, [this] { refresh(); });
}

// Throws away the rows and builds them again from the model's lines. The button handlers of a row
// carry its position, so rows kept after a line was removed would act on the wrong line. texts_,
// edits_ and removes_ are refilled in step, so one index means the same line in all three.
void ItemsPanel::refresh()
{
    while (QLayoutItem* item = lines_->takeAt(0)) {
        // Hidden at once: a row waiting for its deletion must not show under the new ones.
        if (QWidget* gone = item->widget()) {
            gone->hide();
            // Deleted later, not now: the refresh may be the result of a press on a button inside
            // this row, whose handler is still running.
            gone->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting the item does not delete the widget in
        // it, so the two are released separately.
        delete item;
    }
    texts_.clear();
    edits_.clear();
    removes_.clear();
    const QList<TxLine>& lines = model_->lines();
    empty_->setVisible(lines.isEmpty());
    const UiGuard<ItemsPanel> self(this);
    for (int i = 0; i < lines.size(); ++i) {
        const TxLine& line = lines[i];
        // All three texts go into one arg() call, so a unit that itself contains a % marker is not
        // taken for a place to fill.
        QString detail =
            QStringLiteral("%1 %2 × %3").arg(quantityText(line.quantity), line.unit, formatRate(line.rate));
        // A line with rate 0 says nothing about GST.
        if (line.gstRate > 0)
            detail += QStringLiteral(" · GST ") + gstSplit(line.gstRate);
        // Quantity times rate, before GST: 2 at a rate of 50 shows 100 even when the line has 18%
        // GST. The tax is only named in the detail text.
        const QString amount = formatMoney(Money::times(line.quantity, line.rate));
        texts_.append({line.name, detail, amount});

        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // This one gets no press handler; it only serves as the picture of the row.
        auto* icon = new AppIconButton(AppIcon("inventory_2", IconStyle::outlined), kIconButton);
        layout->addWidget(icon);
        auto* texts = new QVBoxLayout;
        auto* name = new Tr(UiText::asIs(line.name), AppText::bodyStrong());
        // A long name is cut at its end. The text column has the only stretch in the row, so the
        // amount and the buttons keep their places at the right.
        name->setElideMode(Qt::ElideRight);
        texts->addWidget(name);
        texts->addWidget(new Tr(UiText::asIs(detail), AppText::caption().withColor(AppColors::muted)));
        layout->addLayout(texts, 1);
        layout->addWidget(new Tr(UiText::asIs(amount), AppText::bodyStrong()));
        auto* edit = new AppIconButton(AppIcon("edit"), kIconButton);
        edit->setTooltip(u"Edit item");
        // The index is captured by value, as the loop variable is gone by the time of the press.
        // Editing needs the panel, as parent of the dialog, and therefore goes through the guard.
        if (!model_->paymentsOwn())
            edit->setOnPressed(self.bind([i](ItemsPanel& panel) { QCoro::connect(panel.editLine(i), &panel, [] {}); }));
        layout->addWidget(edit);
        auto* remove = new AppIconButton(AppIcon("delete_outline"), kIconButton);
        remove->setTooltip(u"Remove item");
        remove->setColor(AppColors::danger);
        // Removing needs only the model, so the handler shares ownership of it and does not touch
        // the panel.
        if (!model_->paymentsOwn())
            remove->setOnPressed([model = model_, i] { model->removeLine(i); });
        layout->addWidget(remove);
        edits_.append(edit);
        removes_.append(remove);
        lines_->addWidget(row);
    }
    // One error drives both signs, the red border and the message below the box; without an error
    // both go back to normal.
    const std::optional<UiText>& error = model_->linesError();
    box_->setBorderColor(error ? AppColors::danger : AppColors::border);
    error_->setVisible(error.has_value());
    error_->setText(error.value_or(UiText()));
}

QList<QStringList> ItemsPanel::lineTexts() const
{
    return texts_;
}

// Gives null for an index outside the rows. The button belongs to the current rows, so the pointer
// must not be kept across a refresh().
QWidget* ItemsPanel::editButton(int index) const
{
    return edits_.value(index);
}

QWidget* ItemsPanel::removeButton(int index) const
{
    return removes_.value(index);
}

// Opens the item dialog for the line at the index, or for a new line without one, and hands the
// result to the model. The rows are not touched here; they follow with the next refresh().
QCoro::Task<> ItemsPanel::editLine(std::optional<int> index)
{
    // The panel can be destroyed while the dialog is open. The guard tells whether it still
    // exists, and the local model pointer keeps the controller alive, so nothing after the wait
    // reads a member.
    const UiGuard<ItemsPanel> panel(this);
    std::shared_ptr<TxFormController> model = model_;
    std::optional<TxLine> current;
    // The dialog gets a copy of the line, so it does not depend on the model's list while it is
    // open.
    if (index && *index < model->lines().size())
        current = model->lines()[*index];
    const std::optional<TxLine> line = co_await showTxItemDialog(this, model->store(), current);
    // Nothing changes when the dialog gave no line, when the panel is gone, or when the form was
    // closed and its model disposed in the meantime.
    if (!panel || !line || model->disposed())
        co_return;
    if (index)
        model->replaceLine(*index, *line);
    else
        model->addLine(*line);
}

// ---- TxFormFields ----

TxFormFields::TxFormFields(std::shared_ptr<TxFormController> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model))
{
    setObjectName(QStringLiteral("txFormFields"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);
    // The callbacks below capture this copy, so each of them keeps the controller alive and none
    // needs the form itself to reach it.
    const std::shared_ptr<TxFormController> m = model_;

    // The kind can be chosen only for a new entry. An existing one shows it as a badge with a lock
    // and has no tabs, which is why refresh() tests kind_ before using it.
    if (!m->existing()) {
        kind_ =
            new SegmentedTabs<TxCategory>({{TxCategory::simple, u"Simple", AppIcon("add_circle_outline"), std::nullopt},
                                           {TxCategory::gst, u"With GST", AppIcon("percent"), std::nullopt},
                                           {TxCategory::itemized, u"Itemized", AppIcon("list"), std::nullopt}},
                                          m->category(), [m](TxCategory category) { m->setCategory(category); });
        kind_->setObjectName(QStringLiteral("txKind"));
        column->addWidget(kind_, 0, Qt::AlignLeft);
    } else {
        kindBadge_ = new StatusBadge(UiText(txCategoryTitle(m->category())), BadgeTone::neutral);
        kindBadge_->setObjectName(QStringLiteral("txKindBadge"));
        kindBadge_->setIcon(AppIcon("lock"));
        column->addWidget(kindBadge_, 0, Qt::AlignLeft);
    }

    party_ = new PartyPickerField(
        m->store(), m->partyId(), [m](const QString& id) { m->setParty(id); },
        trKey(QStringLiteral("Customer or supplier")));
    column->addWidget(party_);
    direction_ = new DirectionToggle(m->supplier(), m->got(), [m](bool got) { m->setGot(got); });
    column->addWidget(direction_);
    if (m->paymentsOwn()) {
        paymentNote_ = new Tr(u"Change the payment to change these.", AppText::caption().withColor(AppColors::muted));
        paymentNote_->setObjectName(QStringLiteral("txPaymentOwnNote"));
        paymentNote_->setWordWrap(true);
        column->addWidget(paymentNote_);
    }

    // Shared by the amount and the discount, so both accept the same money input.
    const InputFilter money = [](const QString& text) { return moneyInput(text); };
    amount_ = new AppTextField;
    amount_->setObjectName(QStringLiteral("txAmount"));
    amount_->setRequired(true);
    amount_->setHint(UiText::asIs(QStringLiteral("0")));
    amount_->setPrefixText(QStringLiteral("₹ "));
    amount_->setKeyboardType(KeyboardType::decimal);
    amount_->setInputFilters({money});
    amount_->setText(m->amountText());
    amount_->setValidator([](const QString& text) { return amountError(text); });
    connect(amount_, &AppTextField::changed, this, [m](const QString& text) { m->setAmountText(text); });
    column->addWidget(amount_);

    // Holds the chips in a block of its own, which refresh() shows for the GST kind only.
    gstBlock_ = new QWidget;
    auto* gstColumn = new QVBoxLayout(gstBlock_);
    gstColumn->setContentsMargins(0, 0, 0, 0);
    // A chip's value is the full rate, though its caption names the halves; the model is given 18,
    // not 9.
    gstChips_ = new ChoiceChips<double>(
        u"GST rate (CGST + SGST)", kGstRates, m->gstRate(),
        [](const double& rate) {
            return rate == 0 ? UiText(u"No GST") : UiText(u"%1% CGST + %1% SGST").arg(formatGstNumber(rate / 2));
        },
        [m](double rate) { m->setGstRate(rate); });
    gstChips_->setObjectName(QStringLiteral("txGstChips"));
    gstColumn->addWidget(gstChips_);
    column->addWidget(gstBlock_);

    items_ = new ItemsPanel(m);
    column->addWidget(items_);
    discount_ = new AppTextField;
    discount_->setObjectName(QStringLiteral("txDiscount"));
    discount_->setHint(UiText::asIs(QStringLiteral("0")));
    discount_->setPrefixText(QStringLiteral("₹ "));
    discount_->setKeyboardType(KeyboardType::decimal);
    discount_->setInputFilters({money});
    discount_->setText(m->discountText());
    discount_->setValidator([m](const QString& text) { return m->discountError(text); });
    connect(discount_, &AppTextField::changed, this, [m](const QString& text) { m->setDiscountText(text); });
    column->addWidget(discount_);

    // The colour and title given here last only until refresh(), which sets them by direction and
    // kind.
    totals_ = new TotalsBreakdown(m->meta(), AppColors::success, trKey(QStringLiteral("Amount")));
    column->addWidget(totals_);

    date_ = new AppDatePickerField;
    date_->setObjectName(QStringLiteral("txDate"));
    date_->setRequired(true);
    date_->setFirstDate(kFirstDay);
    // Read once, when the form is built: a form left open past midnight keeps the earlier last
    // day.
    date_->setLastDate(platform::clock().today());
    // An existing date outside the range stays as it is; only the check decides.
    date_->setValue(m->date().date());
    // The field knows only a day, so it merely tells whether there is one. The moment that is
    // checked against now comes from the model, with its time of day.
    date_->setValidator([m](std::optional<QDate> day) {
        return dateError(day ? std::optional<QDateTime>(m->date()) : std::nullopt, platform::clock().now());
    });
    // A newly picked day is stored as its midnight, replacing any time the entry had.
    connect(date_, &AppDatePickerField::changed, this,
            [m](const QDate& day) { m->setDate(QDateTime(day, QTime(0, 0))); });
    mode_ = new AppDropdown<QString>;
    mode_->setObjectName(QStringLiteral("txMode"));
    mode_->setItems(textItems(txPaymentModes()),
                    [](const std::optional<QString>& mode) { return mode ? UiText(*mode) : UiText(); });
    mode_->setValue(m->paymentMode());
    // An empty choice is ignored, so the model keeps the last payment method.
    mode_->setOnChanged([m](const std::optional<QString>& mode) {
        if (mode)
            m->setPaymentMode(*mode);
    });
    reference_ = new AppTextField;
    reference_->setObjectName(QStringLiteral("txReference"));
    reference_->setMaxLength(60);
    reference_->setText(m->referenceText());
    connect(reference_, &AppTextField::changed, this, [m](const QString& text) { m->setReferenceText(text); });
    note_ = new AppTextField;
    note_->setObjectName(QStringLiteral("txNote"));
    note_->setLines(3, 2);
    note_->setMaxLength(300);
    note_->setText(m->noteText());
    connect(note_, &AppTextField::changed, this, [m](const QString& text) { m->setNoteText(text); });
    // The wrapper is kept as a member so that refresh() can hide the grid's whole entry and not
    // just the field within it.
    referenceRow_ = new FormSpan(reference_);
    column->addWidget(new FormGrid({date_, mode_, referenceRow_, new FormSpan(note_)}, 2));

    column->addWidget(new Tr(u"Attach bill", AppText::label()));
    chips_ = new QWidget;
    // Constructed with chips_ as parent, it becomes that widget's layout; refreshAttachments()
    // reaches it through chips_->layout().
    new FlowLayout(AppSpacing::s8, AppSpacing::s8, chips_);
    column->addWidget(chips_);
    attach_ = new AppButton(UiText(), AppButtonVariant::secondary, AppButtonSize::sm);
    attach_->setObjectName(QStringLiteral("txAttach"));
    attach_->setIcon(AppIcon("add_a_photo", IconStyle::outlined));
    // The work itself holds the model, not the form. Its result is not needed here, as the files
    // are read from the model in refreshAttachments().
    attach_->setOnPressed(UiGuard<TxFormFields>(this).bind([](TxFormFields& form) {
        (void)runUiAction(&form, [m = form.model_] { return m->attachFile(); }, {.key = QStringLiteral("attach")});
    }));
    column->addWidget(attach_, 0, Qt::AlignLeft);
    saveError_ = new Tr(UiText(), AppText::caption().withColor(AppColors::danger));
    saveError_->setObjectName(QStringLiteral("txSaveError"));
    saveError_->setWordWrap(true);
    column->addWidget(saveError_);
    // A payment's own entry follows its payment: its amount, party, type, date and method are
    // shown, not edited, and look so; the note, reference and files are the entry's own.
    if (m->paymentsOwn()) {
        amount_->setReadOnly(true);
        // Disabling a parent disables its children too, so the buttons inside the items panel are
        // covered. refresh() sets values and visibility but never the enabled state, so the lock
        // stays.
        for (QWidget* locked :
             std::initializer_list<QWidget*>{party_, direction_, amount_, gstBlock_, items_, discount_, date_, mode_})
            locked->setEnabled(false);
    }

    // Only labels with fixed wording are set here. Those that depend on the state, for the amount,
    // the note and the attach button, are set in refresh(), which has to run as well.
    retranslate(this, [this] {
        date_->setLabel(u"Date");
        date_->setHint(u"dd/mm/yyyy");
        mode_->setLabel(u"Payment method");
        reference_->setLabel(u"Reference no.");
        reference_->setHint(u"UPI ref, cheque number, card last digits");
        note_->setHint(u"Add a note for this entry");
        discount_->setLabel(u"Discount");
        discount_->setHelper(u"Taken off the total after GST is added");
        refresh();
    });
}

// Copies the whole state of the model into the widgets and may be called at any time. Hidden
// fields are updated too, so they are right when a change of kind brings them back.
void TxFormFields::refresh()
{
    const TxFormController& m = *model_;
    const TxCategory category = m.category();
    const bool itemized = category == TxCategory::itemized;
    if (kind_)
        kind_->setValue(category);
    party_->setValue(m.partyId());
    party_->setError(m.partyError());
    direction_->setSupplier(m.supplier());
    direction_->setValue(m.got());
    // An itemized entry gets its amount from its lines, so the item panel and the discount take
    // the place of the amount field.
    amount_->setVisible(!itemized);
    amount_->setLabel(category == TxCategory::gst ? UiText(u"Amount (before GST)") : UiText(u"Amount"));
    setTextIfChanged(amount_, m.amountText());
    gstBlock_->setVisible(category == TxCategory::gst);
    gstChips_->setValue(m.gstRate());
    items_->setVisible(itemized);
    items_->refresh();
    discount_->setVisible(itemized);
    setTextIfChanged(discount_, m.discountText());
    // This is the breakdown's own show(), which takes the new figures, and not the one of QWidget.
    // A simple entry is titled "Amount", the other kinds "Total amount".
    totals_->show(m.meta(), m.got() ? AppColors::success : AppColors::danger,
                  category == TxCategory::simple ? trKey(QStringLiteral("Amount"))
                                                 : trKey(QStringLiteral("Total amount")));
    // Only the day is compared, since the field has no time; a model date of 14:30 on the shown
    // day leaves the field alone.
    if (date_->value() != m.date().date())
        date_->setValue(m.date().date());
    mode_->setValue(m.paymentMode());
    // Hidden for cash, and its text kept for when another mode comes back.
    referenceRow_->setVisible(m.paymentMode() != QLatin1String("Cash"));
    setTextIfChanged(reference_, m.referenceText());
    note_->setLabel(itemized ? UiText(u"Note (optional)") : UiText(u"Remark / item names"));
    setTextIfChanged(note_, m.noteText());
    refreshAttachments();
    saveError_->setVisible(m.saveError().has_value());
    saveError_->setText(m.saveError().value_or(UiText()));
}

// Shows stored files and uploads still waiting in one row of chips, stored ones first. The removal
// handlers below rely on that order.
void TxFormFields::refreshAttachments()
{
    const TxFormController& m = *model_;
    QStringList texts = m.attachments();
    for (const ApiUpload& upload : m.pendingUploads())
        texts.append(upload.fileName);
    attach_->setLabel(m.attachments().isEmpty() ? UiText(u"Attach bill") : UiText(u"Attach another"));
    chips_->setVisible(!texts.isEmpty());
    if (texts == chipTexts_ && chips_->layout()->count() == texts.size())
        return;
    chipTexts_ = texts;
    while (QLayoutItem* item = chips_->layout()->takeAt(0)) {
        // Hidden at once: a row waiting for its deletion must not show under the new ones.
        if (QWidget* gone = item->widget()) {
            gone->hide();
            // A chip's own remove handler may have led here, so the chip must outlive this call.
            gone->deleteLater();
        }
        delete item;
    }
    const std::shared_ptr<TxFormController> model = model_;
    for (int i = 0; i < texts.size(); ++i) {
        const bool stored = i < m.attachments().size();
        auto* chip = new AppChip(UiText::asIs(texts[i]));
        chip->setIcon(stored ? AppIcon("image", IconStyle::outlined) : AppIcon("upload"));
        // Turns the position in the joint list into one in the chip's own list: with 2 stored
        // files, the chip at position 3 is the pending upload 1.
        const int index = stored ? i : i - int(m.attachments().size());
        chip->setOnRemove([model, stored, index] {
            if (stored)
                model->removeAttachment(index);
            else
                model->removePendingUpload(index);
        });
        chips_->layout()->addWidget(chip);
    }
}

QStringList TxFormFields::attachmentChips() const
{
    return chipTexts_;
}

// True when the date and the shown money field pass; validate() gives something that tests true on
// an error. It stands left of && so that it runs even after the date has failed, and one attempt
// checks both fields.
bool TxFormFields::validateFields()
{
    // Only the shown fields count: a kind's hidden field keeps its text but not its check.
    bool valid = !date_->validate();
    if (model_->category() == TxCategory::itemized)
        valid = !discount_->validate() && valid;
    else
        valid = !amount_->validate() && valid;
    return valid;
}

}  // namespace transactions
