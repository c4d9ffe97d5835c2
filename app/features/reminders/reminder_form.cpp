/*
 * Builds the form for creating or editing a reminder and saves what it holds. showReminderForm
 * opens a sheet whose builder makes a ReminderFormBody, and the sheet's submit runs save. Choices
 * such as party, type, channel, date, time and repeat live in members that refresh copies to the
 * widgets, while title, message, amount and note stay in their text fields until fields() reads
 * them. save validates, takes a snapshot with fields() and hands it to saveWork, which updates the
 * existing reminder or creates a new one. The work after each wait goes through a UiGuard, because
 * the form can be gone by then.
 */
#include "features/reminders/reminder_form.h"

#include "features/common/form_sheet.h"
#include "features/common/party_card.h"
#include "features/common/party_picker.h"
#include "features/reminders/reminder_rules.h"
#include "features/reminders/reminders.h"
#include "core/state_error.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/quiet_reload.h"
#include "state/resend_lookup.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_box.h"
#include "ui/fields/field_label.h"
#include "ui/fields/field_style.h"
#include "ui/fields/form_scope.h"
#include "ui/fields/glyph.h"
#include "ui/fields/input_filter.h"
#include "ui/fields/money_field.h"
#include "ui/fields/time_picker_dialog.h"
#include "ui/form_grid.h"
#include "ui/inline_banner.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/toggle_row.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"

#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace reminders {
namespace {

constexpr int kFormWidth = 580;
constexpr int kTitleLimit = 120;
constexpr int kMessageLimit = 1000;
// Counted in days from now, this is three times 365 and sets the last date the picker offers, for
// new and edited reminders alike.
constexpr int kDaysAhead = 1095;
const QDate kFirstEditDay(2020, 1, 1);

// These strings are the values kept in interval_ and sent in the fields; recurringLabel turns them
// into text for the chips. The constructor falls back to "monthly", so that entry has to stay in
// the list.
const QStringList kIntervals{QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly")};

// Gives the number only if the whole trimmed text is a plain decimal. "12", "12." and ".5" pass;
// an empty text, ".", "-3", "1e5" and "1.2.3" give nullopt.
std::optional<double> readAmount(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    const double value = trimmed.toDouble();
    // A run of digits too long for a double matches the pattern but converts to infinity, so it is
    // turned away here.
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString timeText(QTime time)
{
    // The date is only a carrier, since fmtTime is given a QDateTime; the time of day is what
    // counts.
    return fmtTime(QDateTime(QDate(2000, 1, 1), time));
}

}  // namespace

// An empty or unreadable text counts as 0, so callers that need to tell "nothing typed" from
// "typed wrongly" must use amountError.
double typedAmount(const QString& text)
{
    return readAmount(text).value_or(0);
}

// The checks run from loose to strict. Empty has to come first: the amount is optional, yet
// readAmount gives nullopt for it and would raise the error. "1.2.3" stops at the second check,
// while "5.123" is readable and goes on to moneyFieldError.
std::optional<UiText> amountError(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    if (!readAmount(text))
        return UiText(u"Enter zero or more");
    // What the service would refuse: a third decimal, or more than the largest amount.
    return moneyFieldError(text);
}

// Only followUp has its own wording; every other type gets the payment title. Both literals end in
// a space because the name is appended directly.
QString titleFor(ReminderType type, const QString& partyName)
{
    return (type == ReminderType::followUp ? QStringLiteral("Follow up with ")
                                           : QStringLiteral("Payment reminder for ")) +
        partyName;
}

// Sets the starting state first, then builds the widgets from it. A null `existing` means a new
// reminder, and a null `handle` gives a form without a submit hook.
ReminderFormBody::ReminderFormBody(std::shared_ptr<DemoStore> store, FormSheetHandle* handle, ReminderPtr existing,
                                   QWidget* parent)
    : QWidget(parent), store_(std::move(store)), existing_(std::move(existing))
{
    setObjectName(QStringLiteral("reminderForm"));
    const UiGuard<ReminderFormBody> self(this);

    // The starting values: the edited reminder's, else a payment reminder for tomorrow at 10:00.
    QString title;
    QString message;
    QString amount;
    QString note;
    // Adding a day to the clock and keeping only the date makes the result independent of the
    // current hour: at 23:30 on the 5th it gives the 6th at 10:00.
    QDateTime moment(platform::clock().now().addSecs(24 * 3600).date(), QTime(10, 0));
    if (existing_) {
        const ReminderMeta meta = ReminderService::metaFor(*existing_);
        party_ = store_->partyFor(existing_->partyId);
        type_ = meta.type;
        moment = meta.scheduledAt;
        recurring_ = meta.isRecurring;
        // A reminder that does not repeat may carry no interval; the fallback gives the chips a
        // selection for when the user turns repeat on.
        interval_ = meta.recurringInterval.value_or(QStringLiteral("monthly"));
        title = meta.title;
        message = meta.message;
        // A zero amount leaves the field empty instead of showing 0, and typedAmount reads the
        // empty field back as 0, so an unchanged edit keeps the value.
        if (existing_->amount > 0)
            amount = plainAmount(existing_->amount);
        note = meta.note;
    }
    date_ = moment.date();
    // Seconds are dropped here, in setTime and in fields(), so a reminder is scheduled on a whole
    // minute.
    time_ = QTime(moment.time().hour(), moment.time().minute());

    form_ = new FormScope(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The task is started with an empty callback because pickParty delivers its result itself,
    // through setParty.
    partyCard_ = new PartyCard(
        party_, UiText(u"Remind"), UiText(u"Select a customer or supplier"), self.bind([](ReminderFormBody& body) {
            QCoro::connect(pickParty(UiGuard<ReminderFormBody>(&body), body.store_), &body, [] {});
        }));
    partyCard_->setObjectName(QStringLiteral("reminderFormParty"));
    column->addWidget(partyCard_);
    // The party card gets no validator, so save checks party_ itself and refresh shows this line
    // through partyMissing_.
    partyError_ =
        new Tr(u"Please select a customer or supplier to remind.", AppText::caption().withColor(AppColors::danger));
    partyError_->setObjectName(QStringLiteral("reminderFormPartyError"));
    partyError_->setContentsMargins(0, AppSpacing::s6, 0, 0);
    partyError_->setWordWrap(true);
    partyError_->hide();
    column->addWidget(partyError_);

    typeField_ = new AppDropdown<ReminderType>;
    typeField_->setObjectName(QStringLiteral("reminderFormType"));
    typeField_->setOnChanged(self.bind([](ReminderFormBody& body, const std::optional<ReminderType>& type) {
        if (type)
            body.setType(*type);
    }));
    channelField_ = new AppDropdown<ReminderChannel>;
    channelField_->setObjectName(QStringLiteral("reminderFormChannel"));
    channelField_->setOnChanged(self.bind([](ReminderFormBody& body, const std::optional<ReminderChannel>& channel) {
        if (channel)
            body.channel_ = *channel;
        // This runs for an empty choice too, which puts the stored channel back into the field.
        body.refresh();
    }));

    title_ = new AppTextField;
    title_->setObjectName(QStringLiteral("reminderFormTitle"));
    title_->setRequired(true);
    title_->setMaxLength(kTitleLimit);
    title_->setText(title);
    // Tests the trimmed text because fields() trims the title as well; a title of blanks would
    // otherwise be saved empty.
    title_->setValidator([](const QString& text) -> std::optional<UiText> {
        if (text.trimmed().isEmpty())
            return UiText(u"Enter a title");
        return std::nullopt;
    });
    // Once this is set, setParty leaves the title alone, so picking another party does not
    // overwrite what the user typed.
    connect(title_, &AppTextField::changed, this, [this] { titleEdited_ = true; });

    message_ = new AppTextField;
    message_->setObjectName(QStringLiteral("reminderFormMessage"));
    message_->setLines(4, 3);
    message_->setMaxLength(kMessageLimit);
    message_->setText(message);
    insertDefault_ = new AppButton(u"Insert default message", AppButtonVariant::ghost, AppButtonSize::sm);
    insertDefault_->setObjectName(QStringLiteral("reminderFormInsertDefault"));
    insertDefault_->setIcon(AppIcon("auto_fix_high"));
    insertDefault_->setOnPressed(self.bind([](ReminderFormBody& body) { body.insertDefaultMessage(); }));
    auto* messageBox = new QWidget;
    auto* messageColumn = new QVBoxLayout(messageBox);
    messageColumn->setContentsMargins(0, 0, 0, 0);
    messageColumn->setSpacing(AppSpacing::s6);
    messageColumn->addWidget(message_);
    auto* insertRow = new QHBoxLayout;
    insertRow->addWidget(insertDefault_);
    insertRow->addStretch(1);
    messageColumn->addLayout(insertRow);

    dateField_ = new AppDatePickerField;
    dateField_->setObjectName(QStringLiteral("reminderFormDate"));
    dateField_->setRequired(true);
    const QDateTime now = platform::clock().now();
    // A new reminder cannot be dated before today, but an edited one may already lie in the past,
    // and its date has to stay within the picker's range.
    dateField_->setFirstDate(existing_ ? kFirstEditDay : now.date());
    dateField_->setLastDate(now.addDays(kDaysAhead).date());
    dateField_->setValue(date_);
    dateField_->setValidator([](std::optional<QDate> date) -> std::optional<UiText> {
        return date ? std::nullopt : std::optional<UiText>(u"Pick a date");
    });
    connect(dateField_, &AppDatePickerField::changed, this, [this](const QDate& picked) {
        date_ = picked;
        refresh();
    });

    timeBox_ = new FieldBox;
    timeBox_->setObjectName(QStringLiteral("reminderFormTime"));
    timeBox_->row()->addWidget(new Glyph(AppIcon("schedule"), 15, AppColors::faint));
    timeBox_->row()->addSpacing(AppSpacing::s8);
    timeText_ = new QLabel;
    timeText_->setTextFormat(Qt::PlainText);
    applyTextStyle(timeText_, AppText::body().withColor(AppColors::ink));
    timeBox_->row()->addWidget(timeText_, 1);
    connect(timeBox_, &FieldBox::tapped, this,
            [this] { QCoro::connect(pickTime(UiGuard<ReminderFormBody>(this)), this, [] {}); });
    auto* timeField = new FieldLabel;
    timeField->setObjectName(QStringLiteral("reminderFormTimeField"));
    timeField->setChild(timeBox_);

    amount_ = new AppTextField;
    amount_->setObjectName(QStringLiteral("reminderFormAmount"));
    amount_->setPrefixText(QStringLiteral("₹ "));
    amount_->setKeyboardType(KeyboardType::decimal);
    // The filter limits which characters get in, not their arrangement: "1.2.3" passes it, so the
    // validator below is still needed.
    amount_->setInputFilters({InputFilters::allow(QRegularExpression(QStringLiteral("[0-9.]")))});
    amount_->setText(amount);
    amount_->setValidator([](const QString& text) { return amountError(text); });

    note_ = new AppTextField;
    note_->setObjectName(QStringLiteral("reminderFormNote"));
    note_->setMaxLength(kNoteLimit);
    note_->setText(note);

    column->addSpacing(AppSpacing::s20);
    column->addWidget(new FormGrid({typeField_, channelField_, new FormSpan(title_), new FormSpan(messageBox),
                                    dateField_, timeField, amount_, note_},
                                   2));

    column->addSpacing(AppSpacing::s20);
    auto* repeatBox = new QWidget;
    auto* repeatColumn = new QVBoxLayout(repeatBox);
    repeatColumn->setContentsMargins(0, 0, 0, 0);
    repeatColumn->setSpacing(0);
    repeat_ = new ToggleRow(u"Repeat", u"Send this reminder again on a schedule", recurring_,
                            self.bind([](ReminderFormBody& body, bool on) {
                                body.recurring_ = on;
                                body.refresh();
                            }));
    repeat_->setObjectName(QStringLiteral("reminderFormRepeat"));
    repeatColumn->addWidget(repeat_);
    // Repeat off hides this box but leaves interval_ as it is, so turning it on again shows the
    // earlier choice.
    frequencyBox_ = new QWidget;
    auto* frequencyColumn = new QVBoxLayout(frequencyBox_);
    frequencyColumn->setContentsMargins(0, AppSpacing::s14, 0, 0);
    frequency_ = new ChoiceChips<QString>(
        u"Frequency", kIntervals, interval_, [](const QString& interval) { return UiText(recurringLabel(interval)); },
        self.bind([](ReminderFormBody& body, const QString& interval) {
            body.interval_ = interval;
            body.refresh();
        }));
    frequency_->setObjectName(QStringLiteral("reminderFormFrequency"));
    frequencyColumn->addWidget(frequency_);
    repeatColumn->addWidget(frequencyBox_);
    column->addWidget(new AppCard(repeatBox));
    // A press whose answer was lost says so on the sheet, beyond the toast's few seconds: the user
    // checks the list before pressing again.
    lostBanner_ = new InlineBanner(UiText(), BadgeTone::danger);
    lostBanner_->setObjectName(QStringLiteral("reminderFormLost"));
    lostBanner_->hide();
    column->addSpacing(AppSpacing::s16);
    column->addWidget(lostBanner_);
    column->addStretch(1);

    // The constructor has no other call to refresh, so the type, channel and time shown at first
    // come from this callback. refresh stays last, so that the dropdowns have their items before a
    // value is set.
    retranslate(this, [this, timeField] {
        typeField_->setLabel(u"Type");
        std::vector<std::optional<ReminderType>> types;
        for (const ReminderType type : reminderTypes())
            types.emplace_back(type);
        typeField_->setItems(std::move(types), [](const std::optional<ReminderType>& type) {
            return type ? UiText(reminderTypeLabel(*type)) : UiText();
        });
        channelField_->setLabel(u"Channel");
        // WhatsApp is the one channel a reminder is sent through.
        channelField_->setItems({ReminderChannel::whatsapp}, [](const std::optional<ReminderChannel>& channel) {
            return channel ? UiText(reminderChannelLabel(*channel)) : UiText();
        });
        title_->setLabel(u"Title");
        message_->setLabel(u"Message");
        message_->setHint(u"Message sent with the reminder");
        dateField_->setLabel(u"Date");
        dateField_->setHint(u"dd/mm/yyyy");
        timeField->setLabel(u"Time");
        amount_->setLabel(u"Amount due (optional)");
        note_->setLabel(u"Note (optional)");
        note_->setHint(u"Internal note");
        refresh();
    });

    if (handle) {
        // The callback is kept outside the form, so it tests the guard before it touches the body.
        handle->setOnSubmit([self]() -> QCoro::Task<> {
            if (self)
                co_await self->save();
        });
    }
}

// Copies state one way, from the members to the widgets, and is called after a member changes. It
// leaves the title, message, amount and note texts alone, so a change of type or time cannot wipe
// what was typed.
void ReminderFormBody::refresh()
{
    partyCard_->setParty(party_);
    partyError_->setVisible(partyMissing_);
    lostBanner_->setVisible(lostText_.has_value());
    lostBanner_->setMessage(UiText(lostText_.value_or(QString())));
    typeField_->setValue(type_);
    typeField_->setPrefixIcon(AppIcon::named(reminderTypeIcon(type_)));
    channelField_->setValue(channel_);
    channelField_->setPrefixIcon(AppIcon::named(reminderChannelIcon(channel_)));
    // Midnight is passed, not time_, so the helper text depends on the chosen day alone.
    dateField_->setHelper(dueText(QDateTime(date_, QTime(0, 0))));
    timeText_->setText(timeText(time_));
    repeat_->setValue(recurring_);
    frequencyBox_->setVisible(recurring_);
    frequency_->setValue(interval_);
}

// A null party keeps the current one, so a party once chosen can be replaced but not cleared. A
// valid one also takes away the missing-party error without waiting for the next save.
void ReminderFormBody::setParty(PartyPtr party)
{
    if (!party)
        return;
    party_ = std::move(party);
    partyMissing_ = false;
    // Only a new reminder's untouched title follows the party.
    if (!titleEdited_ && !existing_)
        title_->setText(titleFor(type_, party_->name));
    refresh();
}

void ReminderFormBody::setType(ReminderType type)
{
    type_ = type;
    refresh();
}

void ReminderFormBody::setTime(QTime time)
{
    if (!time.isValid())
        return;
    time_ = QTime(time.hour(), time.minute());
    refresh();
}

// Replaces the whole message with the default text. That text needs the party's name, hence the
// toast when none is chosen; an amount that cannot be read goes in as 0.
void ReminderFormBody::insertDefaultMessage()
{
    if (!party_) {
        AppToast::info(this, u"Select a customer or supplier first.");
        return;
    }
    message_->setText(defaultReminderMessage(party_->name, typedAmount(amount_->text())));
}

// Takes a snapshot of the form without validating it, so save calls it only after its checks. The
// texts are trimmed, and date_ and time_ are joined into one local date and time.
ReminderFields ReminderFormBody::fields() const
{
    ReminderFields fields;
    fields.channel = channel_;
    const double amount = typedAmount(amount_->text());
    fields.message = message_->text().trimmed();
    // A message of blanks counts as empty after the trim and is replaced by the default text,
    // built with the same amount that is saved.
    if (fields.message.isEmpty() && party_)
        fields.message = defaultReminderMessage(party_->name, amount);
    fields.partyId = party_ ? party_->id : QString();
    fields.scheduledAt = QDateTime(date_, QTime(time_.hour(), time_.minute()));
    fields.title = title_->text().trimmed();
    fields.amount = amount;
    fields.type = type_;
    fields.isRecurring = recurring_;
    // The interval is filled in even when repeat is off; isRecurring is what tells the two cases
    // apart.
    fields.interval = interval_;
    fields.note = note_->text().trimmed();
    return fields;
}

// Validation runs before the party check and is not skipped when the party is missing, so one
// press shows both kinds of error. Each press also clears the banner left by an earlier one.
QCoro::Task<> ReminderFormBody::save()
{
    const bool valid = form_->validate();
    partyMissing_ = !party_;
    lostText_.reset();
    refresh();
    if (!valid || !party_)
        co_return;
    const UiGuard<ReminderFormBody> self(this);
    auto action =
        runUiAction(this, [self, store = store_, existing = existing_, fields = fields(), intent = createChange_] {
            return saveWork(self, store, existing, fields, intent);
        });
    co_await std::move(action);
}

// Static, with its parameters taken by value, so the save can finish after the form is deleted.
// The body serves only for showing the outcome and is tested before each use.
QCoro::Task<> ReminderFormBody::saveWork(UiGuard<ReminderFormBody> body, std::shared_ptr<DemoStore> store,
                                         ReminderPtr existing, ReminderFields fields,
                                         std::shared_ptr<ChangeIntent> intent)
{
    std::exception_ptr failure;
    try {
        if (existing) {
            auto updating = ReminderService::update(store, existing, std::move(fields), std::move(intent));
            co_await std::move(updating);
        } else {
            auto pressing = resend::press(store, intent, newReminderBody(*store, fields), &DemoStore::reminders,
                                          resend::reminderLike(fields.partyId, fields.amount, fields.scheduledAt));
            // A true answer skips the create, and the sheet then closes with the same "Reminder
            // created." toast. Both calls are given the same intent.
            if (!co_await std::move(pressing)) {
                // The note is copied out first because the next line moves `fields` in the same
                // argument list, where the order of evaluation is not fixed.
                const QString note = fields.note.value_or(QString());
                auto creating = ReminderService::create(store, std::move(fields), note, std::move(intent));
                co_await std::move(creating);
            }
        }
    } catch (const std::exception& error) {
        // The error is kept and thrown again after the handler, so runUiAction receives it whether
        // or not the banner is shown. Only a lost answer sets the banner; other failures leave it
        // hidden.
        failure = std::current_exception();
        if (body && answerLost(failure)) {
            body->lostText_ = failureText(error);
            body->refresh();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    // If the user closed the sheet during the save, there is nothing left to close, and the
    // success toast is skipped too.
    if (!body || !inOpenOverlay(body.get()))
        co_return;
    closeOverlay(body.get());
    AppToast::success(body.get(), existing ? UiText(u"Reminder updated.") : UiText(u"Reminder created."));
}

QCoro::Task<> ReminderFormBody::pickParty(UiGuard<ReminderFormBody> body, std::shared_ptr<DemoStore> store)
{
    auto picking = showPartyPicker(body.get(), std::move(store));
    const PartyPtr party = co_await std::move(picking);
    // The form may have gone while the picker was open, and the picker may return no party; in
    // both cases nothing changes.
    if (body && party)
        body->setParty(party);
}

// The body is read before the first wait, so it must be alive when this is called; the guard is
// tested again once the picker has answered.
QCoro::Task<> ReminderFormBody::pickTime(UiGuard<ReminderFormBody> body)
{
    auto picking = showTimePicker(body.get(), body->time_);
    const std::optional<QTime> picked = co_await std::move(picking);
    if (body && picked)
        body->setTime(*picked);
}

// A null `existing` opens the form for a new reminder, otherwise for editing, which changes the
// title and the submit label.
QCoro::Task<> showReminderForm(QWidget* context, std::shared_ptr<DemoStore> store, ReminderPtr existing)
{
    if (!store)
        co_return;
    // Without parties the picker would have nothing to offer and save could not pass its party
    // check, so the user is told before a form opens.
    if (store->parties().isEmpty()) {
        AppToast::warning(context, u"Add a customer or supplier before setting a reminder.");
        co_return;
    }
    FormSheetOptions options{.title = existing ? UiText(u"Edit reminder") : UiText(u"New reminder"),
                             .subtitle = UiText(u"Schedule a follow-up for your customer or supplier."),
                             .submitLabel = existing ? UiText(u"Save changes") : UiText(u"Create reminder"),
                             .submitIcon = AppIcon("check"),
                             .width = kFormWidth};
    // Store and reminder are captured by value, so the builder holds its own references to them
    // and does not depend on this function's locals.
    auto builder = [store, existing](QWidget*, FormSheetHandle* handle) -> QWidget* {
        return new ReminderFormBody(store, handle, existing);
    };
    co_await showFormSheet<bool>(context, std::move(builder), std::move(options));
}

}  // namespace reminders
