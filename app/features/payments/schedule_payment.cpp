/*
 * Shows the sheet in which a payment is planned and turns the entries into a WhatsApp reminder, a
 * payment record with status "Scheduled", or both. The choices live in members of ScheduleBody: a
 * control's callback writes its member and calls refresh(), which brings the widgets in line with
 * them. Submitting runs submitWork inside sayingLost inside runUiAction. submitWork copies the
 * entries, settles the reminder first and the record second, and notes each success in
 * savedReminder_ or savedPayment_, so pressing again after a failure carries on from there.
 */
#include "features/payments/schedule_payment.h"

#include "core/detached_task.h"
#include "core/state_error.h"
#include "features/common/form_sheet.h"
#include "features/common/party_card.h"
#include "features/common/party_picker.h"
#include "features/payments/payment_rules.h"
#include "features/payments/schedule_rules.h"
#include "features/payments/sheet_state.h"
#include "i18n/relative_dates.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/demo_store.h"
#include "state/payment_meta.h"
#include "state/payment_service.h"
#include "state/quiet_reload.h"
#include "state/reminder_meta.h"
#include "state/reminder_service.h"
#include "state/resend_lookup.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/money_field.h"
#include "ui/fields/form_scope.h"
#include "ui/form_grid.h"
#include "ui/inline_banner.h"
#include "ui/overlay_chrome.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/toggle_row.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/format.h"
#include "ui/ui_action.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace payments {
namespace {

// The methods a planned payment offers, in this order.
const QStringList kMethods{QStringLiteral("UPI"), QStringLiteral("Cash"), QStringLiteral("Bank transfer"),
                           QStringLiteral("Cheque")};

// The lead itself stays the plain key that is stored and compared; only its label is worded here.
// "On the day" is shown as it is, while a lead such as "1 day" would read "1 day before".
UiText leadLabel(const QString& lead)
{
    return lead == QLatin1String("On the day") ? UiText(lead) : UiText(u"%1 before").arg(UiText(lead));
}

}  // namespace

// Builds the widgets once, top to bottom, and leaves most field labels and hints to the
// retranslate callback at the end. The date starts a week ahead: opened on 3 March, the sheet
// proposes 10 March. The opener is held by QPointer because it is used after the sheet has closed,
// when it may be gone too.
ScheduleBody::ScheduleBody(std::shared_ptr<DemoStore> store, FormSheetHandle* handle, QPointer<QWidget> opener,
                           OpenSectionSlug openSectionSlug, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      opener_(std::move(opener)),
      openSectionSlug_(std::move(openSectionSlug)),
      date_(platform::clock().now().date().addDays(7))
{
    setObjectName(QStringLiteral("schedulePayment"));
    const UiGuard<ScheduleBody> self(this);
    form_ = new FormScope(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    partyCard_ =
        new PartyCard(nullptr, UiText(u"Schedule payment to"), UiText(u"Select a customer or supplier"),
                      self.bind([](ScheduleBody& body) {
                          // The card's callback is a plain function, so QCoro::connect runs the
                          // picking coroutine from it, with the body as context. The continuation
                          // is empty because nothing here waits for the pick.
                          QCoro::connect(pickPartyFor(UiGuard<ScheduleBody>(&body), body.store_), &body, [] {});
                      }));
    column->addWidget(partyCard_);

    amount_ = new AppTextField;
    amount_->setObjectName(QStringLiteral("scheduleAmount"));
    amount_->setHint(UiText::asIs(QStringLiteral("0")));
    amount_->setPrefixText(QStringLiteral("₹ "));
    amount_->setKeyboardType(KeyboardType::decimal);
    amount_->setInputFilters({amountFilter()});
    // The amount is optional, since a reminder can do without one, so blank text passes. "0" is
    // refused because the value must be above zero, while "12.50" goes on to moneyFieldError for
    // the remaining checks.
    amount_->setValidator([](const QString& text) -> std::optional<UiText> {
        const std::optional<double> value = readDecimal(text);
        if (text.trimmed().isEmpty())
            return std::nullopt;
        if (value && *value > 0)
            return moneyFieldError(text);
        return UiText(u"Enter an amount above zero");
    });
    // The record toggle shows and hides with the amount.
    connect(amount_, &AppTextField::changed, this, [this] { refresh(); });

    dateField_ = new AppDatePickerField;
    dateField_->setObjectName(QStringLiteral("scheduleDate"));
    dateField_->setRequired(true);
    // One clock reading gives both ends of the range, today up to 365 days ahead, so they cannot
    // fall on different sides of midnight. The proposed date of today plus 7 lies within it.
    const QDateTime now = platform::clock().now();
    dateField_->setFirstDate(now.date());
    dateField_->setLastDate(now.addDays(365).date());
    dateField_->setValue(date_);
    dateField_->setValidator([](std::optional<QDate> date) -> std::optional<UiText> {
        return date ? std::nullopt : std::optional<UiText>(u"Pick a date");
    });
    connect(dateField_, &AppDatePickerField::changed, this, [this](const QDate& picked) { setDate(picked); });

    column->addSpacing(AppSpacing::s20);
    column->addWidget(new FormGrid({amount_, dateField_}, 2));

    column->addSpacing(AppSpacing::s20);
    // The value kept in mode_ is the entry from kMethods, which also goes into the message and the
    // record; payModeLabel changes only what the chip shows.
    methods_ = new ChoiceChips<QString>(
        u"Payment Method", kMethods, mode_, [](const QString& mode) { return UiText(payModeLabel(mode)); },
        self.bind([](ScheduleBody& body, const QString& mode) {
            body.mode_ = mode;
            body.refresh();
        }),
        [](const QString& mode) -> std::optional<AppIcon> { return modeIcon(mode); });
    methods_->setObjectName(QStringLiteral("scheduleMethods"));
    column->addWidget(methods_);

    column->addSpacing(AppSpacing::s20);
    auto* options = new QWidget;
    auto* optionsColumn = new QVBoxLayout(options);
    optionsColumn->setContentsMargins(0, 0, 0, 0);
    optionsColumn->setSpacing(0);
    remindToggle_ = new ToggleRow(u"Set Reminder", u"Remind me before payment date", remindEnabled_,
                                  self.bind([](ScheduleBody& body, bool on) {
                                      body.remindEnabled_ = on;
                                      body.refresh();
                                  }));
    remindToggle_->setObjectName(QStringLiteral("scheduleRemind"));
    optionsColumn->addWidget(remindToggle_);
    leadBox_ = new QWidget;
    auto* leadColumn = new QVBoxLayout(leadBox_);
    leadColumn->setContentsMargins(0, AppSpacing::s14, 0, 0);
    lead_ = new AppDropdown<QString>;
    lead_->setObjectName(QStringLiteral("scheduleLead"));
    lead_->setValue(remindLead_);
    // An empty selection leaves remindLead_ as it was, and refresh() then puts the kept lead back
    // into the dropdown.
    lead_->setOnChanged(self.bind([](ScheduleBody& body, const std::optional<QString>& lead) {
        if (lead)
            body.remindLead_ = *lead;
        body.refresh();
    }));
    leadColumn->addWidget(lead_);
    optionsColumn->addWidget(leadBox_);
    // The divider and the record toggle share this box so that refresh() can hide both together
    // when there is no amount.
    recordBox_ = new QWidget;
    auto* recordColumn = new QVBoxLayout(recordBox_);
    recordColumn->setContentsMargins(0, AppSpacing::s14, 0, 0);
    recordColumn->setSpacing(AppSpacing::s14);
    recordColumn->addWidget(overlay_chrome::divider());
    recordToggle_ = new ToggleRow(u"Also keep a scheduled payment record",
                                  u"Shows in Payments as Scheduled; balances stay unchanged.", keepRecord_,
                                  self.bind([](ScheduleBody& body, bool on) {
                                      body.keepRecord_ = on;
                                      body.refresh();
                                  }));
    recordToggle_->setObjectName(QStringLiteral("scheduleRecord"));
    recordColumn->addWidget(recordToggle_);
    optionsColumn->addWidget(recordBox_);
    column->addWidget(new AppCard(options));

    column->addSpacing(AppSpacing::s20);
    note_ = new AppTextField;
    note_->setObjectName(QStringLiteral("scheduleNote"));
    note_->setLines(3, 3);
    column->addWidget(note_);

    // Both banners start without text; refresh() gives them their message, and shows the error one
    // only while errorText_ is set.
    errorBanner_ = new InlineBanner(UiText(), BadgeTone::danger);
    errorBanner_->setObjectName(QStringLiteral("scheduleError"));
    column->addSpacing(AppSpacing::s16);
    column->addWidget(errorBanner_);
    column->addSpacing(AppSpacing::s16);
    infoBanner_ = new InlineBanner(UiText(), BadgeTone::info);
    infoBanner_->setObjectName(QStringLiteral("scheduleInfo"));
    column->addWidget(infoBanner_);

    column->addSpacing(AppSpacing::s8);
    auto* links = new QHBoxLayout;
    links->setSpacing(AppSpacing::s8);
    payNow_ = new AppButton(u"Pay Now Instead", AppButtonVariant::ghost, AppButtonSize::sm);
    payNow_->setObjectName(QStringLiteral("schedulePayNow"));
    payNow_->setIcon(AppIcon("qr_code_2"));
    payNow_->setOnPressed(self.bind([](ScheduleBody& body) { body.payNow(); }));
    links->addWidget(payNow_);
    viewReminders_ = new AppButton(u"View Reminders", AppButtonVariant::ghost, AppButtonSize::sm);
    viewReminders_->setObjectName(QStringLiteral("scheduleViewReminders"));
    viewReminders_->setIcon(AppIcon("notifications_none"));
    viewReminders_->setOnPressed(self.bind([](ScheduleBody& body) { body.viewReminders(); }));
    links->addWidget(viewReminders_);
    links->addStretch(1);
    column->addLayout(links);
    column->addStretch(1);

    // This comes after all the widgets are made, because the callback sets texts on them and ends
    // in refresh(), which touches nearly every one. Lead items are rebuilt here too, as their
    // labels are worded from translated text.
    retranslate(this, [this] {
        amount_->setLabel(u"Payment Amount");
        amount_->setHelper(u"Enter the amount you plan to pay");
        dateField_->setLabel(u"Payment Date");
        dateField_->setHint(u"dd/mm/yyyy");
        lead_->setLabel(u"Remind me");
        std::vector<std::optional<QString>> leads;
        for (const QString& lead : reminderLeads())
            leads.emplace_back(lead);
        lead_->setItems(std::move(leads),
                        [](const std::optional<QString>& lead) { return lead ? leadLabel(*lead) : UiText(); });
        note_->setLabel(u"Note (Optional)");
        note_->setHint(u"Add a note (invoice reference, purpose, etc.)...");
        refresh();
    });

    // The sheet's submit button reaches the body through the handle. The guard is tested at the
    // time of the press, since the handle may outlast the body; without a handle the body is built
    // but has no submit.
    if (handle) {
        handle->setOnSubmit([self]() -> QCoro::Task<> {
            if (self)
                co_await self->submit();
        });
    }
}

// refresh(), payNow() and the record part of submitWork treat a result that is not above zero as
// "no amount".
double ScheduleBody::value() const
{
    return amountValue(amount_->text());
}

// A new choice of party also clears the error banner, which may be asking for exactly that choice.
void ScheduleBody::setParty(PartyPtr party)
{
    party_ = std::move(party);
    partyCard_->setParty(party_);
    errorText_.reset();
    refresh();
}

void ScheduleBody::setDate(const QDate& date)
{
    date_ = date;
    refresh();
}

// Copies the members into the widgets and never the other way round, so code that changes a member
// must call this afterwards for the sheet to show it.
void ScheduleBody::refresh()
{
    // The day is told in calendar days from today ("In 7 days").
    dateField_->setHelper(dueText(QDateTime(date_, QTime(0, 0))));
    methods_->setValue(mode_);
    remindToggle_->setValue(remindEnabled_);
    leadBox_->setVisible(remindEnabled_);
    lead_->setValue(remindLead_);
    // The same condition as in submitWork: a record needs an amount above zero. Hiding the box
    // leaves keepRecord_ untouched, so the choice is back when an amount is typed again.
    recordBox_->setVisible(value() > 0);
    recordToggle_->setValue(keepRecord_);
    errorBanner_->setVisible(errorText_.has_value());
    errorBanner_->setMessage(UiText(errorText_.value_or(QString())));
    infoBanner_->setMessage(remindEnabled_
                                ? UiText(u"A WhatsApp reminder will be saved for delivery before the payment date.")
                                : UiText(u"No reminder will be created or sent."));
}

// Leaves the sheet for the collect payment one, taking along the party and the amount but not the
// date, method or note. Everything needed is copied to locals before closeOverlay, because the
// body must not be relied on after it. If the opener is gone, the sheet just closes.
void ScheduleBody::payNow()
{
    const std::optional<QString> partyId = party_ ? std::optional<QString>(party_->id) : std::nullopt;
    const double amount = value();
    const QPointer<QWidget> opener = opener_;
    const std::shared_ptr<DemoStore> store = store_;
    closeOverlay(this);
    if (opener)
        runDetached(
            showCollectPayment(opener, store, partyId, amount > 0 ? std::optional<double>(amount) : std::nullopt),
            QStringLiteral("collect payment"));
}

// The callback is copied out before the sheet closes, for the same reason as in payNow(). It may
// be empty, and then closing is all that happens.
void ScheduleBody::viewReminders()
{
    const OpenSectionSlug open = openSectionSlug_;
    closeOverlay(this);
    if (open)
        open(QStringLiteral("reminders"));
}

// The lambda captures the guard, the store and the opener but not this, so the work can run to its
// end even if the sheet is closed meanwhile.
QCoro::Task<> ScheduleBody::submit()
{
    const UiGuard<ScheduleBody> self(this);
    // Started as its own statement: no temporaries of the call live across the co_await.
    auto action = runUiAction(
        this, [self, store = store_, opener = opener_] { return sayingLost(self, submitWork(self, store, opener)); });
    co_await std::move(action);
}

// Awaits the work and, for a failure that answerLost recognises, also puts its text into the
// sheet's error banner. The body is tested only after the wait, as it may have gone during it.
QCoro::Task<> ScheduleBody::sayingLost(UiGuard<ScheduleBody> body, QCoro::Task<> work)
{
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (const std::exception& error) {
        failure = std::current_exception();
        if (body && answerLost(failure)) {
            body->errorText_ = failureText(error);
            body->refresh();
        }
    }
    // The failure is passed on in either case, so runUiAction still learns that the action failed.
    if (failure)
        std::rethrow_exception(failure);
}

// Works on its own parameters and locals rather than on this. The body may vanish during any
// co_await, so it is tested again after each one before use; up to the first wait, the check at
// the top is enough. Entries that are refused end the coroutine normally, with no exception, and
// the sheet stays open.
QCoro::Task<> ScheduleBody::submitWork(UiGuard<ScheduleBody> body, std::shared_ptr<DemoStore> store,
                                       QPointer<QWidget> opener)
{
    if (!body)
        co_return;
    body->errorText_.reset();
    body->refresh();
    // The party is not a field of the form, so it is checked by hand, and before the form: with
    // both wrong, the banner about the party comes first and the fields are not validated yet.
    if (!body->party_) {
        body->errorText_ = trKey(QStringLiteral("Please select a customer or supplier to remind."));
        body->refresh();
        co_return;
    }
    if (!body->form_->validate())
        co_return;
    // The record toggle counts only with an amount. With it on, the amount at zero and the
    // reminder off, neither would be saved, so the press is refused below instead of closing with
    // nothing done.
    const double value = body->value();
    const bool remind = body->remindEnabled_;
    const bool record = body->keepRecord_ && value > 0;
    if (!remind && !record) {
        body->errorText_ = trKey(QStringLiteral("Enable a reminder or keep a scheduled payment record."));
        body->refresh();
        co_return;
    }

    // The entries are copied before the first wait, so the reminder and the record describe the
    // same plan even if the fields change or the sheet closes in between. The two intents are
    // members of the body, so a repeated press hands the same ones to the services.
    const PartyPtr party = body->party_;
    const std::shared_ptr<ChangeIntent> reminderIntent = body->reminderChange_;
    const std::shared_ptr<ChangeIntent> paymentIntent = body->paymentChange_;
    const QString note = body->note_->text().trimmed();
    const QString amountText = body->amount_->text().trimmed();
    const QDate day = body->date_;
    const QString mode = body->mode_;
    const QDateTime remindAt = reminderTime(day, body->remindLead_, remind);

    if (remind) {
        // When scheduleMessage has nothing to say, the default text for the party and amount is
        // sent instead.
        QString message = scheduleMessage(amountText, day, mode, note);
        if (message.isEmpty())
            message = defaultReminderMessage(party->name, value);
        ReminderFields fields;
        fields.channel = ReminderChannel::whatsapp;
        fields.message = message;
        fields.partyId = party->id;
        fields.scheduledAt = remindAt;
        fields.title = QStringLiteral("Payment reminder for ") + party->name;
        fields.amount = value;
        fields.type = ReminderType::payment;
        // A reminder noted by an earlier press is updated with the present entries. This happens,
        // for example, when the reminder was saved but the record after it failed: pressing again
        // must not make a second reminder.
        if (const ReminderPtr saved = body->savedReminder_) {
            auto updating = ReminderService::update(store, saved, std::move(fields), reminderIntent);
            co_await std::move(updating);
        } else {
            // A reminder handed back by press is taken as the result, and create runs only on
            // null. The matcher is given party, amount and time. The fields are passed unmoved
            // here because create still needs them afterwards.
            auto pressing = resend::press(store, reminderIntent, newReminderBody(*store, fields), &DemoStore::reminders,
                                          resend::reminderLike(party->id, value, remindAt));
            ReminderPtr made = co_await std::move(pressing);
            if (!made) {
                auto creating = ReminderService::create(store, std::move(fields), note, reminderIntent);
                made = co_await std::move(creating);
            }
            // Noted as soon as it is known and before the record is tried, so a failure there does
            // not lose it.
            if (body)
                body->savedReminder_ = made;
        }
    } else if (const ReminderPtr saved = body->savedReminder_) {
        // The reminder was saved by an earlier press and has been switched off since, so it is
        // taken back. Forgetting it afterwards keeps a later press from updating a deleted
        // reminder.
        auto deleting = ReminderService::delete_(store, saved->id);
        co_await std::move(deleting);
        if (body)
            body->savedReminder_.reset();
    }

    // Once confirmed the record is saved even when the sheet closed meanwhile; a retry never saves it twice.
    if (record && !(body && body->savedPayment_)) {
        auto payment = std::make_shared<DemoPayment>();
        payment->id = store->nextId();
        payment->partyId = party->id;
        payment->amount = value;
        // The plan has a day but no time, so the record is dated at midnight.
        payment->date = QDateTime(day, QTime(0, 0));
        payment->direction = directionFor(party);
        payment->mode = mode;
        payment->notes = note;
        payment->status = QStringLiteral("Scheduled");
        // The entries go along with the amount as typed, not as a number. The payment's id is left
        // out, so pressing again with unchanged entries gives an equal object even though nextId()
        // is called anew.
        const QJsonObject input{{QStringLiteral("party"), party->id},
                                {QStringLiteral("amount"), amountText},
                                {QStringLiteral("day"), day.toString(Qt::ISODate)},
                                {QStringLiteral("mode"), mode},
                                {QStringLiteral("note"), note}};
        auto saving = resend::saveNewPayment(store, payment, input, paymentIntent);
        const PaymentPtr saved = co_await std::move(saving);
        if (body)
            body->savedPayment_ = saved;
    }

    // If the user closed the sheet during the saving, the work is done but there is nothing left
    // to close, and no toast is shown.
    if (!body || !inOpenOverlay(body.get()))
        co_return;
    closeOverlay(body.get());
    // The toast is anchored to the opener because the sheet is closing; if the opener is gone, it
    // is left out.
    if (opener)
        AppToast::success(opener, scheduledToastText(remind, party->name, remindAt.date(), day), u"Scheduled!");
}

}  // namespace payments

// Without a store nothing is shown and the task completes at once. Otherwise it completes after
// the sheet has, and the sheet's result is dropped: what was saved is not reported to the caller.
QCoro::Task<> showSchedulePayment(QWidget* context, std::shared_ptr<DemoStore> store, OpenSectionSlug openSectionSlug)
{
    if (!store)
        co_return;
    const QPointer<QWidget> opener(context);
    FormSheetOptions options{.title = UiText(u"Schedule payment"),
                             .subtitle = UiText(u"Plan a payment and get reminded before it is due"),
                             .submitLabel = UiText(u"Schedule Payment"),
                             .submitIcon = AppIcon("event_available"),
                             .width = AppSizes::sheet560};
    // The builder captures copies, as it is moved into the sheet and must not refer to this
    // coroutine's parameters. Its own widget argument is not used; the body is returned without a
    // parent.
    auto builder = [store, opener, openSectionSlug](QWidget*, FormSheetHandle* handle) -> QWidget* {
        return new payments::ScheduleBody(store, handle, opener, openSectionSlug);
    };
    co_await showFormSheet<bool>(context, std::move(builder), std::move(options));
}
