/*
 * Sends WhatsApp payment reminders to a chosen group of overdue customers from a side sheet. The
 * sheet's body works out its recipients afresh from the store's defaulters, the current group and
 * the set of unticked report ids. send() fixes that selection and starts a detached coroutine,
 * which makes and delivers the reminders one after another and then replaces the sheet with a
 * summary dialog. The changes behind each reminder are keyed by report and outlive the sheet, so a
 * later press can take up one whose answer was lost.
 */
#include "features/reminders/bulk_reminders.h"

#include "core/detached_task.h"
#include "features/common/severity_tone.h"
#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "platform/services.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "state/reminder_meta.h"
#include "state/reminder_service.h"
#include "state/resend_lookup.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/app_panel.h"
#include "ui/avatar_initials.h"
#include "ui/dialog.h"
#include "ui/empty_state.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/inline_banner.h"
#include "ui/money_text.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/status_badge.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/widget_slot.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace reminders {
namespace {

constexpr int kAvatar = 28;

UiText groupTitle(BulkGroup group)
{
    switch (group) {
    case BulkGroup::all: return UiText(u"All Active Defaulters");
    case BulkGroup::critical: return UiText(u"Critical Severity");
    case BulkGroup::high: return UiText(u"High Severity");
    }
    // Reached only by a value outside the enumerators above.
    return {};
}

UiText groupSubtitle(BulkGroup group)
{
    switch (group) {
    case BulkGroup::all: return UiText(u"Customers with any overdue balance");
    case BulkGroup::critical: return UiText(u"Dues overdue and marked critical");
    case BulkGroup::high: return UiText(u"Dues overdue and marked high");
    }
    return {};
}

// Null when the store has no party with this id. The callers allow for that: the row shows a
// removed party, and sending counts a failure.
PartyPtr firstParty(const DemoStore& store, const QString& id)
{
    for (const PartyPtr& party : store.parties()) {
        if (party->id == id)
            return party;
    }
    return nullptr;
}

// One recipient: the tick, who it is, how late, the severity and the amount due.
QWidget* recipientRow(const DefaulterPtr& report, const PartyPtr& party, bool ticked,
                      std::function<void(bool)> onToggle, QList<QCheckBox*>& boxes)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("bulkRecipient"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, AppSpacing::s6, 0, AppSpacing::s6);
    line->setSpacing(AppSpacing::s10);
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("bulkTick-") + report->id);
    box->setChecked(ticked);
    // Named by the party it ticks, as the row beside it shows.
    box->setAccessibleName(party ? party->name : QStringLiteral("?"));
    // Connected only after setChecked above, because ticking the box emits toggled too: connected
    // earlier, building a ticked row would call setIncluded and start a second refresh() inside
    // the one building the rows.
    QObject::connect(box, &QCheckBox::toggled, row, std::move(onToggle));
    boxes.append(box);
    line->addWidget(box);
    line->addWidget(new AvatarInitials(party ? party->name : QStringLiteral("?"), kAvatar));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(party ? plainTextLabel(party->name, AppText::bodyStrong())
                           : new Tr(u"Removed party", AppText::bodyStrong()));
    // A missing phone number does not keep the row from being ticked; it only changes the line's
    // words and colour.
    const bool phone = party && !party->phone.isEmpty();
    const QString late =
        UiText::counted(report->daysOverdue, QStringLiteral("%1 day overdue"), QStringLiteral("%1 days overdue"))
            .shown();
    QLabel* detail = plainTextLabel(phone ? party->phone + QStringLiteral(" - ") + late
                                          : trText(QStringLiteral("No phone number - %1")).arg(late),
                                    AppText::caption().withColor(phone ? AppColors::muted : AppColors::danger));
    detail->setObjectName(QStringLiteral("bulkRecipientLine"));
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    line->addWidget(new StatusBadge(UiText(report->severity), severityTone(report->severity)));
    line->addSpacing(AppSpacing::s12 - AppSpacing::s10);
    line->addWidget(new MoneyText(report->dueAmount));
    return row;
}

// The report's reminder, made under `intent`. Pressed again after its answer was lost, it is
// first looked for in the reminders read afresh (its party, amount and day), and found, nothing
// more is made; otherwise the kept change goes again under its key.
QCoro::Task<ReminderPtr> createReminder(std::shared_ptr<DemoStore> store, const Party& party,
                                        const DemoDefaulter& report, std::shared_ptr<ChangeIntent> intent)
{
    // party and report are references to what the caller holds. What is needed from them is copied
    // into fields before the first co_await, so neither is read after a suspension.
    ReminderFields fields;
    fields.channel = ReminderChannel::whatsapp;
    fields.message = defaultReminderMessage(party.name, report.dueAmount);
    fields.partyId = party.id;
    fields.scheduledAt = platform::clock().now();
    fields.title = QStringLiteral("Payment Reminder");
    fields.amount = report.dueAmount;
    fields.type = ReminderType::whatsapp;
    // The same reminder pressed again is the same change, whatever the time of the press.
    QJsonObject input = newReminderBody(*store, fields);
    // Taken out of this copy only: fields keeps its time, and the reminder is created with it.
    input.remove(QStringLiteral("scheduledAt"));
    auto pressing = resend::press(store, intent, input, &DemoStore::reminders,
                                  resend::reminderLike(fields.partyId, fields.amount, fields.scheduledAt));
    // A null result means there was no earlier reminder to take over, so one is created below.
    if (ReminderPtr found = co_await std::move(pressing))
        co_return found;
    auto creating = ReminderService::create(store, std::move(fields), QString(), intent);
    co_return co_await std::move(creating);
}

}  // namespace

// The order is shared: the constructor makes one card per entry, and refresh() and groupCard()
// pair cards with groups by position. A new group also needs its title, its subtitle and a
// condition in groupMembers, without which it would hold every active report.
const QList<BulkGroup>& bulkGroups()
{
    static const QList<BulkGroup> all{BulkGroup::all, BulkGroup::critical, BulkGroup::high};
    return all;
}

// An exact match, capitals included: a status of "active" would not count.
bool isActiveReport(const DemoDefaulter& report)
{
    return report.status == QLatin1String("Active");
}

// Keeps the order of the reports. Given an active Critical, an active High and an inactive
// Critical report, "all" yields the first two, "critical" only the first and "high" only the
// second. An active report of another severity appears under "all" alone.
QList<DefaulterPtr> groupMembers(const QList<DefaulterPtr>& reports, BulkGroup group)
{
    QList<DefaulterPtr> members;
    for (const DefaulterPtr& report : reports) {
        if (!isActiveReport(*report))
            continue;
        if ((group == BulkGroup::critical && report->severity != QLatin1String("Critical")) ||
            (group == BulkGroup::high && report->severity != QLatin1String("High")))
            continue;
        members.append(report);
    }
    return members;
}

// One delivery is enough for the good title: 1 sent and 4 failed is still "Reminders Sent", and
// the text below it carries the failures.
UiText bulkSummaryTitle(const BulkOutcome& outcome)
{
    return outcome.sent > 0 ? UiText(u"Reminders Sent") : UiText(u"Sending Failed");
}

UiText bulkSummaryText(const BulkOutcome& outcome)
{
    // With 3 sent and 2 failed the text begins "3 sent, 2 failed."; the counted wording, singular
    // or plural, is used only when nothing failed.
    if (outcome.failed > 0)
        return UiText(u"%1 sent, %2 failed. Some customers may be missing a phone number.")
            .arg(qint64(outcome.sent))
            .arg(qint64(outcome.failed));
    return UiText::counted(outcome.sent, QStringLiteral("%1 WhatsApp reminder was sent to an overdue customer."),
                           QStringLiteral("%1 WhatsApp reminders were sent to overdue customers."));
}

std::shared_ptr<ChangeIntents> bulkReminderChanges()
{
    // The sheet closes with its summary whatever came of each reminder, so the next press is made
    // in a new sheet: the changes outlive it.
    static const auto changes = std::make_shared<ChangeIntents>();
    return changes;
}

// Handles the reports strictly in turn, and one failure does not stop the rest. In a finished run
// sent plus failed equals the number of reports: of three, where one has no party any more and one
// throws while sending, the outcome is 1 sent and 2 failed. The list is taken by value so that it
// lives as long as the coroutine.
QCoro::Task<BulkOutcome> sendBulkReminders(std::shared_ptr<DemoStore> store, QList<DefaulterPtr> reports,
                                           std::shared_ptr<ChangeIntents> changes)
{
    BulkOutcome outcome;
    for (const DefaulterPtr& report : reports) {
        // Looked up when the report's turn comes, so a party removed during the earlier deliveries
        // is noticed before a reminder is made for it.
        const PartyPtr party = firstParty(*store, report->partyId);
        if (!party) {
            ++outcome.failed;
            continue;
        }
        bool delivered = false;
        try {
            // Each report has two changes, one for making the reminder under its plain id and one
            // for delivering it under "send " and the id. The prefix keeps them apart, so losing
            // one answer does not mark the other step as lost.
            const std::shared_ptr<ChangeIntent> delivery = changes->of(QStringLiteral("send ") + report->id);
            // A delivery whose answer was lost is asked for again, of the reminder it was for: a
            // new reminder would be a second message.
            QString reminderId =
                delivery->lost() ? json::str(delivery->input().value(QStringLiteral("send"))) : QString();
            // On a first press the delivery is not lost, the id is empty and a reminder is made.
            // If the delivery's answer is then lost, the next press finds the id in the kept input
            // and goes straight to sending. If it was the making whose answer was lost, the id is
            // empty again and createReminder looks for the earlier reminder.
            if (reminderId.isEmpty()) {
                auto creating = createReminder(store, *party, *report, changes->of(report->id));
                reminderId = (co_await std::move(creating))->id;
            }
            auto sending = ReminderService::send(store, reminderId, delivery,
                                                 QStringLiteral("The reminder could not be delivered."));
            // An answer of false and an exception end alike, as one failure.
            delivered = co_await std::move(sending);
        } catch (const std::exception&) {
            // Counted, never shown one by one: the summary tells the total.
            delivered = false;
        }
        if (delivered)
            ++outcome.sent;
        else
            ++outcome.failed;
    }
    co_return outcome;
}

BulkReminderBody::BulkReminderBody(std::shared_ptr<DemoStore> store, QPointer<QWidget> opener,
                                   OpenSectionSlug openSectionSlug, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      opener_(std::move(opener)),
      openSectionSlug_(std::move(openSectionSlug))
{
    setObjectName(QStringLiteral("bulkReminders"));
    const QPointer<BulkReminderBody> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Tr(u"Choose who to send a payment reminder to:", AppText::sectionTitle()));
    column->addSpacing(AppSpacing::s12);

    for (const BulkGroup group : bulkGroups()) {
        auto* inner = new QWidget;
        auto* line = new QHBoxLayout(inner);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(AppSpacing::s12);
        line->addWidget(new Glyph(AppIcon("radio_button_unchecked"), 20, AppColors::faint));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new Tr(groupTitle(group), AppText::bodyStrong()));
        texts->addWidget(new Tr(groupSubtitle(group), AppText::caption()));
        line->addLayout(texts, 1);
        // Left blank for refresh() to fill with the group's size. refresh() finds this badge and
        // the radio glyph by their type, so a second one of either in the card could be picked
        // instead.
        line->addWidget(new StatusBadge(UiText(), BadgeTone::neutral));
        auto* card = new AppCard(inner, QMargins(AppSpacing::s14, AppSpacing::s12, AppSpacing::s14, AppSpacing::s12));
        card->setObjectName(QStringLiteral("bulkGroup%1").arg(int(group)));
        card->setOnTap([self, group] {
            if (self)
                self->setGroup(group);
        });
        groupCards_.append(card);
        // The gap goes before each card but the first, which already has the space under the
        // title.
        if (!column->isEmpty() && groupCards_.size() > 1)
            column->addSpacing(AppSpacing::s8);
        column->addWidget(card);
    }

    column->addSpacing(AppSpacing::s12);
    // A lasting host for the rows: refresh() swaps the widget inside it, while the panel around it
    // stays.
    rowsHost_ = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rowsHost_);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    recipients_ = new AppPanel(u"Recipients", rowsHost_);
    recipients_->setObjectName(QStringLiteral("bulkRecipients"));
    column->addWidget(recipients_);

    column->addSpacing(AppSpacing::s16);
    // Only the first sentence: every reminder here goes through the service and is sent.
    column->addWidget(new InlineBanner(u"Each recipient gets the standard overdue-payment message.", BadgeTone::info));
    column->addSpacing(AppSpacing::s16);
    // Made without a label or a press handler, as both depend on the selection; refresh() sets
    // them.
    send_ = new AppButton(UiText(), AppButtonVariant::primary, AppButtonSize::md);
    send_->setObjectName(QStringLiteral("bulkSend"));
    send_->setIcon(AppIcon("send"));
    send_->setFullWidth(true);
    column->addWidget(send_);
    column->addStretch(1);

    // Has to come last, since refresh() uses the cards, the panel, the rows' host and the send
    // button made above.
    retranslate(this, [this] { refresh(); });
}

AppCard* BulkReminderBody::groupCard(BulkGroup group) const
{
    // A group that is not in bulkGroups() gives index -1, for which value() returns null rather
    // than reading outside the list.
    return groupCards_.value(int(bulkGroups().indexOf(group)));
}

QList<QCheckBox*> BulkReminderBody::checkBoxes() const
{
    // These boxes belong to the current rows. The next refresh() puts new ones in their place, so
    // callers should ask again rather than keep them.
    return rows_ ? rows_->findChildren<QCheckBox*>() : QList<QCheckBox*>();
}

QList<DefaulterPtr> BulkReminderBody::members() const
{
    return groupMembers(store_->defaulters(), group_);
}

// Keeps what was unticked rather than what was ticked: a report that joins the group while the
// sheet is open is therefore selected from the start, and an unticked id that has left the group
// has no effect.
QList<DefaulterPtr> BulkReminderBody::selection() const
{
    QList<DefaulterPtr> chosen;
    for (const DefaulterPtr& report : members()) {
        if (!excluded_.contains(report->id))
            chosen.append(report);
    }
    return chosen;
}

void BulkReminderBody::setGroup(BulkGroup group)
{
    // A new group starts fully ticked.
    group_ = group;
    excluded_.clear();
    refresh();
}

void BulkReminderBody::setIncluded(const QString& reportId, bool included)
{
    if (included)
        excluded_.remove(reportId);
    else
        excluded_.insert(reportId);
    // Replaces all the rows, including the box whose toggle led here, so nothing after this call
    // may rely on the old row.
    refresh();
}

// Brings the whole sheet in line with the store, group_, excluded_ and sending_. Code that changes
// one of these three fields has to call it afterwards, as setGroup, setIncluded and send() do.
void BulkReminderBody::refresh()
{
    const QList<DefaulterPtr>& reports = store_->defaulters();
    for (int i = 0; i < groupCards_.size(); ++i) {
        AppCard* card = groupCards_[i];
        const BulkGroup group = bulkGroups()[i];
        const bool current = group == group_;
        card->setColor(current ? AppColors::brandSoft : AppColors::surface);
        card->setBorderColor(current ? AppColors::brand : AppColors::border);
        if (auto* mark = card->findChild<Glyph*>()) {
            mark->setIcon(current ? AppIcon("radio_button_checked") : AppIcon("radio_button_unchecked"));
            mark->setColor(current ? AppColors::brand : AppColors::faint);
        }
        // The badge counts the whole group, ticked or not; only the panel's subtitle and the send
        // button follow the ticks.
        if (auto* count = card->findChild<StatusBadge*>())
            count->setLabel(UiText::asIs(QString::number(groupMembers(reports, group).size())));
    }

    const QList<DefaulterPtr> inGroup = members();
    const QList<DefaulterPtr> chosen = selection();
    // With five in the group and two unticked this reads "3 of 5 selected", and the button below
    // "Send Reminders (3)".
    recipients_->setSubtitle(UiText(u"%1 of %2 selected").arg(qint64(chosen.size())).arg(qint64(inGroup.size())));
    auto* rows = new QWidget;
    auto* rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    if (inGroup.isEmpty()) {
        auto* empty = new EmptyState(u"Nobody in this group", AppIcon("verified"));
        empty->setMessage(u"Pick another group or add defaulters first.");
        empty->setCompact(true);
        rowsColumn->addWidget(empty);
    } else {
        QList<QCheckBox*> boxes;
        const QPointer<BulkReminderBody> self(this);
        for (const DefaulterPtr& report : inGroup) {
            const QString id = report->id;
            rowsColumn->addWidget(recipientRow(
                report, firstParty(*store_, report->partyId), !excluded_.contains(id),
                [self, id](bool ticked) {
                    if (self)
                        self->setIncluded(id, ticked);
                },
                boxes));
        }
    }
    // Remembered for checkBoxes(), which searches only the latest rows.
    rows_ = rows;
    setSlotWidget(rowsHost_, rows);
    rowsHost_->show();

    send_->setLabel(UiText(u"Send Reminders (%1)").arg(qint64(chosen.size())));
    send_->setLoading(sending_);
    // With nobody selected the handler is cleared, so a press starts nothing; otherwise it is set
    // anew, as an earlier refresh may have cleared it.
    if (chosen.isEmpty())
        send_->setOnPressed({});
    else
        send_->setOnPressed([self = QPointer<BulkReminderBody>(this)] {
            if (self)
                self->send();
        });
}

void BulkReminderBody::send()
{
    // A second press while the first is being worked on is dropped. The flag is not set back here,
    // because the work ends by closing the sheet.
    if (sending_)
        return;
    // A snapshot: ticks changed while the sending runs alter the rows but not who gets a reminder.
    const QList<DefaulterPtr> chosen = selection();
    if (chosen.isEmpty())
        return;
    sending_ = true;
    refresh();
    // The work holds guarded pointers and its own copies instead of relying on this body, so the
    // deliveries go on if the sheet is closed meanwhile.
    runDetached(sendWork(this, store_, opener_, openSectionSlug_, chosen), QStringLiteral("bulk reminders"));
}

QCoro::Task<> BulkReminderBody::sendWork(QPointer<BulkReminderBody> body, std::shared_ptr<DemoStore> store,
                                         QPointer<QWidget> opener, OpenSectionSlug openSectionSlug,
                                         QList<DefaulterPtr> selection)
{
    auto sending = sendBulkReminders(store, std::move(selection), bulkReminderChanges());
    const BulkOutcome outcome = co_await std::move(sending);
    // A sheet closed meanwhile is neither closed again nor followed by a summary.
    if (!body || !inOpenOverlay(body))
        co_return;
    // The body may be gone after this, so the rest uses only the coroutine's own parameters.
    closeOverlay(body);
    // The summary needs the opener to be shown on; without it the run ends quietly, with the
    // reminders already dealt with.
    if (!opener)
        co_return;

    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("bulkSummary"));
    auto* column = new QVBoxLayout(summary);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s12);
    auto* text = new Tr(bulkSummaryText(outcome), AppText::body().withColor(AppColors::ink));
    text->setObjectName(QStringLiteral("bulkSummaryText"));
    text->setWordWrap(true);
    column->addWidget(text);
    column->addWidget(new InlineBanner(
        u"Delivery failures are included in the failed count. Review individual reminders before retrying.",
        BadgeTone::info));
    auto* done = new AppButton(u"Done", AppButtonVariant::secondary, AppButtonSize::md);
    done->setObjectName(QStringLiteral("bulkSummaryDone"));
    done->setOnPressed([summary = QPointer<QWidget>(summary)] {
        if (summary)
            closeOverlay(summary, false);
    });
    auto* viewAll = new AppButton(u"View All Reminders", AppButtonVariant::primary, AppButtonSize::md);
    viewAll->setObjectName(QStringLiteral("bulkSummaryViewAll"));
    viewAll->setOnPressed([summary = QPointer<QWidget>(summary)] {
        if (summary)
            closeOverlay(summary, true);
    });
    AppDialogOptions options{.actions = {done, viewAll}};
    auto shown =
        showAppDialog<bool>(opener, summary, bulkSummaryTitle(outcome), AppSizes::dialog460, std::move(options));
    const std::optional<bool> viewReminders = co_await std::move(shown);
    // "View All Reminders" closes the dialog with true and "Done" with false. A dialog that ends
    // without a value counts as "Done", and an empty openSectionSlug is not called.
    if (viewReminders.value_or(false) && openSectionSlug)
        openSectionSlug(QStringLiteral("reminders"));
}

QCoro::Task<> showBulkReminderSheet(QWidget* context, std::shared_ptr<DemoStore> store, OpenSectionSlug openSectionSlug)
{
    if (!store)
        co_return;
    // The other groups are subsets of this one, so when it is empty there is nobody to remind in
    // any of them and the sheet is not opened.
    if (groupMembers(store->defaulters(), BulkGroup::all).isEmpty()) {
        AppToast::info(context, u"There are no active defaulters to remind right now.", u"No Defaulters");
        co_return;
    }
    // Guarded, because the summary appears on it only after all the sending, by when the widget
    // may have been destroyed.
    const QPointer<QWidget> opener(context);
    SideSheetOptions options;
    options.subtitle = UiText(u"Choose who to send a payment reminder to");
    // The sheet is given a function that makes the body, not a finished widget. It captures by
    // copy, so it does not depend on this function's local variables when it is called.
    auto body = [store, opener, openSectionSlug](QWidget*) -> QWidget* {
        return new BulkReminderBody(store, opener, openSectionSlug);
    };
    co_await showSideSheet<bool>(context, std::move(body), UiText(u"Send WhatsApp reminders"), AppSizes::sheet560,
                                 std::move(options));
}

}  // namespace reminders
