/*
 * Schedules a payment reminder for one party from a side sheet. The form body and the Schedule
 * button are made by two separate callbacks, so they meet through a shared pointer that is read
 * only at the press. A press runs submit, which validates the fields, builds the reminder record
 * and hands it to the store together with its request fields. Once the save has succeeded, the
 * sheet closes and the toast appears on the widget that opened it. The body creates one
 * ChangeIntent and passes that same one with each save it makes.
 */
#include "features/parties/schedule_reminder_sheet.h"

#include "features/common/closing_button.h"
#include "features/defaulters/defaulters.h"
#include "features/parties/parties.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/resend_lookup.h"
#include "ui/app_button.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/form_scope.h"
#include "ui/form_grid.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/toast.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace parties {

namespace {

// How far ahead a reminder may be set, in calendar days.
constexpr int kReminderReachDays = 730;
// Has to stay between 0 and kReminderReachDays, or the form would open on a date outside the
// picker's own range. Opened on 1 March, it proposes 8 March.
constexpr int kDefaultLeadDays = 7;

}  // namespace

QString proposedReminderAmount(double balance)
{
    // The sign goes before the rounding, so debts and advances round alike: -10.5 and 10.5 both
    // propose "11".
    return plainAmount(Money::fromRupees(balance).abs().wholeRupees());
}

ScheduleReminderBody::ScheduleReminderBody(std::shared_ptr<DemoStore> store, PartyPtr party, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), party_(std::move(party)), change_(std::make_shared<ChangeIntent>())
{
    setObjectName(QStringLiteral("scheduleReminder"));
    form_ = new FormScope(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);

    // Read once, so the first, last and proposed dates count from the same day even if midnight
    // passes while the form is built.
    const QDate today = platform::clock().now().date();
    date_ = new AppDatePickerField;
    date_->setObjectName(QStringLiteral("scheduleReminderDate"));
    date_->setRequired(true);
    date_->setFirstDate(today);
    date_->setLastDate(today.addDays(kReminderReachDays));
    date_->setValue(today.addDays(kDefaultLeadDays));
    // Checks only that a date is there; the allowed range is set by the first and last dates
    // above.
    date_->setValidator([](std::optional<QDate> date) -> std::optional<UiText> {
        return date ? std::nullopt : std::optional<UiText>(u"Pick a date");
    });

    amount_ = new AppTextField;
    amount_->setObjectName(QStringLiteral("scheduleReminderAmount"));
    amount_->setRequired(true);
    amount_->setPrefixText(QStringLiteral("₹ "));
    amount_->setKeyboardType(KeyboardType::decimal);
    amount_->setInputFilters({InputFilters::allow(QRegularExpression(QStringLiteral("[0-9.]")))});
    amount_->setValidator([](const QString& text) { return defaulters::amountAboveZero(text); });
    amount_->setText(proposedReminderAmount(store_->balanceFor(party_->id)));

    note_ = new AppTextField;
    note_->setObjectName(QStringLiteral("scheduleReminderNote"));
    note_->setLines(3, 3);
    // The template is translated first and the name put in afterwards, so the lookup does not
    // depend on the party. From here on it is ordinary text the user can edit.
    note_->setText(trText(QStringLiteral("Payment reminder for %1")).arg(party_->name));
    note_->setValidator([](const QString& text) -> std::optional<UiText> {
        // A note of spaces counts as empty, because submit trims it and would otherwise save a
        // reminder without a message.
        if (text.trimmed().isEmpty())
            return UiText(u"Enter a short note");
        return std::nullopt;
    });

    column->addWidget(new FormGrid({date_, amount_, note_}, 1));
    auto* line = new Tr(u"The reminder is scheduled on your account.", AppText::caption());
    line->setWordWrap(true);
    column->addWidget(line);
    column->addStretch(1);

    date_->setLabel(u"Remind on");
    date_->setHint(u"dd/mm/yyyy");
    amount_->setLabel(u"Amount");
    note_->setLabel(u"Note");
}

QCoro::Task<bool> ScheduleReminderBody::submit()
{
    if (!form_->validate())
        co_return false;
    // An empty date has already failed validation, so today is only a fallback that gives the
    // optional a value.
    const QDate day = date_->value().value_or(platform::clock().now().date());
    // The reminder is set to local midnight at the start of the chosen day.
    auto reminder =
        std::make_shared<DemoReminder>(QDateTime(day, QTime(0, 0)), store_->nextId(), note_->text().trimmed(),
                                       party_->id, amount_->text().trimmed().toDouble());
    // The amount travels as the typed text while the record holds a number: "1234.50" is sent as
    // written and stored as 1234.5.
    const QJsonObject input{{QStringLiteral("party"), party_->id},
                            {QStringLiteral("day"), day.toString(Qt::ISODate)},
                            {QStringLiteral("amount"), amount_->text().trimmed()},
                            {QStringLiteral("note"), reminder->message}};
    auto saving = resend::saveNewReminder(store_, reminder, input, change_);
    // Nothing is caught here, so an error thrown by the save skips the true below and reaches the
    // caller, which then leaves the sheet open.
    co_await std::move(saving);
    co_return true;
}

}  // namespace parties

QCoro::Task<> showScheduleReminderSheet(QWidget* context, std::shared_ptr<DemoStore> store, PartyPtr party)
{
    if (!party)
        co_return;
    const QPointer<QWidget> opener(context);
    const QString name = party->name;
    // Filled by the body builder and read by the button's press. The QPointer inside is null
    // before the form exists and after it is destroyed, so the order in which the sheet calls the
    // two builders does not matter.
    auto body = std::make_shared<QPointer<parties::ScheduleReminderBody>>();
    SideSheetOptions options{
        .subtitle = UiText::asIs(name),
        .actionsBuilder =
            [body, opener, name](QWidget* sheet) {
                AppButton* cancel = common::closingButton(sheet, u"Cancel", QStringLiteral("scheduleReminderCancel"));
                auto* schedule = new AppButton(u"Schedule", AppButtonVariant::primary, AppButtonSize::md);
                schedule->setObjectName(QStringLiteral("scheduleReminderSave"));
                schedule->setIcon(AppIcon("event_available"));
                schedule->setOnPressed([sheet, body, opener, name] {
                    const QPointer<parties::ScheduleReminderBody> form = *body;
                    if (!form)
                        return;
                    // No busy state: a second press reaches the store, which refuses it and says so.
                    std::function<QCoro::Task<>()> work = [form, sheet = QPointer<QWidget>(sheet), opener,
                                                           name]() -> QCoro::Task<> {
                        if (!form)
                            co_return;
                        auto submitting = form->submit();
                        const bool saved = co_await std::move(submitting);
                        // Stops when a field was invalid, or when the sheet was closed or either
                        // widget destroyed during the save. In those later cases the reminder is
                        // already saved and only the closing and the toast are skipped.
                        if (!saved || !sheet || !opener || !inOpenOverlay(sheet))
                            co_return;
                        closeOverlay(sheet);
                        AppToast::success(opener, UiText(u"Reminder scheduled for %1").arg(name));
                    };
                    runUiAction(sheet, std::move(work), UiActionOptions{.exclusive = false});
                });
                return QList<QWidget*>{cancel, schedule};
            },
    };
    const UiText title =
        party->kind == PartyKind::customer ? UiText(u"Schedule reminder") : UiText(u"Schedule payment reminder");
    auto shown = showSideSheet<bool>(
        context,
        [store, party, body](QWidget*) {
            auto* form = new parties::ScheduleReminderBody(store, party);
            *body = form;
            return form;
        },
        title, AppSizes::sheet440, std::move(options));
    co_await std::move(shown);
}
