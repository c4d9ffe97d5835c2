/*
 * Shows one reminder or defaulter report read-only in a side sheet. resultDetails() finds the
 * record and turns it into a ResultDetails, a plain value of texts, tone and lines;
 * ResultDetailsBody lays that value out without going back to the store. showSearchResultDetails()
 * joins the two in a coroutine that ends at once when there is nothing to show and otherwise waits
 * for the sheet to close.
 */
#include "features/search/search_details.h"

#include "features/common/severity_tone.h"
#include "features/search/search.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/json_text.h"
#include "state/reminder_meta.h"
#include "state/reminder_service.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/detail_row.h"
#include "ui/fields/field_style.h"
#include "ui/icon_bubble.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace search {
namespace {

constexpr qreal kHeaderBubble = 44;
constexpr qreal kLabelWidth = 120;

// Null entries are skipped and duplicates resolve to the earliest. No match gives a null pointer,
// which the callers' if conditions treat as not found.
template <typename T>
std::shared_ptr<T> firstWithId(const QList<std::shared_ptr<T>>& records, const QString& id)
{
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&id](const std::shared_ptr<T>& record) { return record && record->id == id; });
    return found == records.end() ? nullptr : *found;
}

void addPhone(QList<DetailLine>& lines, const PartyPtr& party)
{
    if (party && !party->phone.isEmpty())
        lines.append({QStringLiteral("Phone"), party->phone});
}

// The text is stored trimmed, so a note of only spaces produces no line instead of an empty row.
void addIfAny(QList<DetailLine>& lines, const QString& label, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        lines.append({label, trimmed});
}

// Without a default label the compiler can warn when a new status is not handled; the return after
// the switch covers a value outside the enumerators. Sent and cancelled share one tone.
BadgeTone reminderTone(ReminderStatus status)
{
    switch (status) {
    case ReminderStatus::pending: return BadgeTone::warning;
    case ReminderStatus::failed: return BadgeTone::danger;
    case ReminderStatus::sent:
    case ReminderStatus::cancelled: return BadgeTone::success;
    }
    return BadgeTone::neutral;
}

// The status, type, channel, title, schedule and message come from the ReminderMeta worked out for
// the record, while the party, amount and note are read from the reminder itself. The status
// appears both as the badge and as a line.
ResultDetails reminderDetails(const DemoStore& store, const DemoReminder& reminder)
{
    const ReminderMeta meta = ReminderService::metaFor(reminder);
    const PartyPtr party = store.partyFor(reminder.partyId);
    ResultDetails details;
    details.title = QStringLiteral("Reminder details");
    details.icon = AppIcon("notifications_active", IconStyle::outlined);
    details.partyName = party ? std::optional(party->name) : std::nullopt;
    details.badge = reminderStatusLabel(meta.status);
    details.tone = reminderTone(meta.status);
    QList<DetailLine>& lines = details.lines;
    addPhone(lines, party);
    // The third field marks a word of the application to be translated; the title, the amount and
    // the date leave it false and are shown as given.
    lines.append({QStringLiteral("Type"), reminderTypeLabel(meta.type), true});
    lines.append({QStringLiteral("Channel"), reminderChannelLabel(meta.channel), true});
    lines.append({QStringLiteral("Title"), meta.title});
    lines.append({QStringLiteral("Amount"), formatMoney(reminder.amount)});
    lines.append({QStringLiteral("Scheduled for"), fmtDateTime(meta.scheduledAt)});
    lines.append({QStringLiteral("Status"), reminderStatusLabel(meta.status), true});
    addIfAny(lines, QStringLiteral("Message"), meta.message);
    // The note the user typed for the shop, kept by the service beside the message.
    addIfAny(lines, QStringLiteral("Note"), json_text::textOr(reminder.raw.value(QStringLiteral("note"))));
    return details;
}

// Badge and tone both follow the severity, so the two must be taken from the same field; the
// report's own status appears only among the lines.
ResultDetails defaulterDetails(const DemoStore& store, const DemoDefaulter& report)
{
    const PartyPtr party = store.partyFor(report.partyId);
    ResultDetails details;
    details.title = QStringLiteral("Defaulter details");
    details.icon = AppIcon("person_off", IconStyle::outlined);
    details.partyName = party ? std::optional(party->name) : std::nullopt;
    details.badge = report.severity;
    details.tone = severityTone(report.severity);
    QList<DetailLine>& lines = details.lines;
    addPhone(lines, party);
    lines.append({QStringLiteral("Amount"), formatMoney(report.dueAmount)});
    lines.append({QStringLiteral("Status"), report.status, true});
    lines.append({QStringLiteral("Severity"), report.severity, true});
    lines.append({QStringLiteral("Days overdue"), QString::number(report.daysOverdue)});
    lines.append({QStringLiteral("Recorded on"), formatDate(report.declaredAt)});
    addIfAny(lines, QStringLiteral("Note"), report.notes);
    return details;
}

class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        // A plain child widget does not paint its Window colour by itself, so without this the
        // line would be invisible.
        setAutoFillBackground(true);
        QPalette line = palette();
        line.setColor(QPalette::Window, AppColors::border);
        setPalette(line);
    }
};

}  // namespace

// The kind is compared exactly. An unknown kind and an unmatched id both run through to the empty
// result.
std::optional<ResultDetails> resultDetails(const DemoStore& store, const QString& kind, const QString& id)
{
    if (kind == QLatin1String("reminders")) {
        if (const ReminderPtr reminder = firstWithId(store.reminders(), id))
            return reminderDetails(store, *reminder);
    } else if (kind == QLatin1String("defaulters")) {
        if (const DefaulterPtr report = firstWithId(store.defaulters(), id))
            return defaulterDetails(store, *report);
    }
    return std::nullopt;
}

ResultDetailsBody::ResultDetailsBody(const ResultDetails& details, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("searchDetails"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);

    auto* header = new QHBoxLayout;
    header->setSpacing(AppSpacing::s12);
    header->addWidget(new IconBubble(details.icon, AppColors::brand, kHeaderBubble, this));
    const TextStyle headingStyle = AppText::pageTitle();
    QLabel* heading = nullptr;
    if (details.partyName) {
        heading = new QLabel(this);
        // QLabel guesses the format by default, so a party name containing tags would be drawn as
        // rich text instead of being shown as stored.
        heading->setTextFormat(Qt::PlainText);
        applyTextStyle(heading, headingStyle);
        heading->setText(*details.partyName);
    } else {
        heading = new Tr(u"Deleted party", headingStyle, this);
    }
    heading->setObjectName(QStringLiteral("searchDetailsHeading"));
    heading->setWordWrap(true);
    header->addWidget(heading, 1);
    auto* badge = new StatusBadge(UiText(details.badge), details.tone, this);
    badge->setObjectName(QStringLiteral("searchDetailsBadge"));
    badge->setDot(true);
    header->addWidget(badge, 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto* rows = new QWidget;
    auto* rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(AppSpacing::s10);
    for (int i = 0; i < details.lines.size(); ++i) {
        const DetailLine& line = details.lines[i];
        // Dividers go between rows only: four lines get three dividers, a single line none.
        if (i > 0)
            rowColumn->addWidget(new Divider(rows));
        // Selectable, so that it can be copied; words of the application in the current language.
        auto* row = new DetailRow(UiText(line.label), UiText::asIs(line.translated ? trText(line.value) : line.value),
                                  kLabelWidth, rows);
        row->setObjectName(QStringLiteral("searchDetailsRow"));
        rowColumn->addWidget(row);
    }
    column->addWidget(
        new AppCard(rows, QMargins(AppSpacing::s16, AppSpacing::s14, AppSpacing::s16, AppSpacing::s14), this));

    auto* note = new Tr(u"This record is saved to your account.", AppText::caption(), this);
    note->setObjectName(QStringLiteral("searchDetailsNote"));
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);
}

}  // namespace search

// The store, kind and id are taken by value because a coroutine can outlive the caller's
// arguments; they are kept in its frame and stay valid while the sheet is open.
QCoro::Task<> showSearchResultDetails(QWidget* context, std::shared_ptr<DemoStore> store, QString kind, QString id)
{
    if (!store)
        co_return;
    // Read once, before the first suspension, so the sheet shows the record as it was when opened.
    const std::optional<search::ResultDetails> details = search::resultDetails(*store, kind, id);
    if (!details)
        co_return;
    SideSheetOptions options;
    options.subtitle = u"Account record";
    options.actionsBuilder = [](QWidget* sheet) {
        auto* close = new AppButton(u"Close", AppButtonVariant::secondary, AppButtonSize::md);
        close->setObjectName(QStringLiteral("searchDetailsClose"));
        // QPointer turns null when the sheet is destroyed, so a late press does nothing rather
        // than using a dead pointer.
        close->setOnPressed([sheet = QPointer<QWidget>(sheet)] {
            if (sheet)
                closeOverlay(sheet);
        });
        return QList<QWidget*>{close};
    };
    // Named values, not temporaries inside the co_await (g++ 12 may destroy those twice).
    const UiText title(details->title);
    // The builder owns its copy of the details and needs nothing from the coroutine's locals when
    // it is called.
    SheetBodyBuilder body = [shown = *details](QWidget*) -> QWidget* { return new search::ResultDetailsBody(shown); };
    // The bool result is dropped: the sheet only informs, and what matters here is the moment it
    // closes.
    co_await showSideSheet<bool>(context, std::move(body), title, AppSizes::sheet460, std::move(options));
}
