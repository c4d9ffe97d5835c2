/*
 * Keeps the details of defaulter reports that their records lack, by report id, and builds the
 * timeline and texts shown for a report. hydrate() reads the reports' JSON into a fresh map, swaps
 * it in and notifies listeners; timelineFor() later joins those details with the report itself.
 * The free functions at the end only word or colour given values and touch no shared state.
 */
#include "state/defaulter_meta.h"

#include "state/json_values.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/format.h"

#include <QJsonArray>

#include <algorithm>

DefaulterExtras DefaulterExtras::fromJson(const QJsonObject& report)
{
    DefaulterExtras extras;
    const QJsonValue evidence = report.value(QLatin1String("evidence"));
    if (evidence.isArray()) {
        for (const QJsonValue& item : evidence.toArray())
            extras.evidence.append(json::str(item));
    }
    extras.settledAt = json::parseDate(report.value(QLatin1String("settledAt")));
    // The time of the last update stands for the move to legal action only while the status is
    // still legal; for a settled report it stays unset, and the timeline shows no legal step.
    if (json::str(report.value(QLatin1String("status"))) == QLatin1String("legal"))
        extras.updatedAt = json::parseDate(report.value(QLatin1String("updatedAt")));
    // The JSON names just the latest reminder, so the list holds one time at most.
    if (const auto reminded = json::parseDate(report.value(QLatin1String("lastReminderAt"))))
        extras.reminderTimes.append(*reminded);
    return extras;
}

DefaulterMeta& DefaulterMeta::instance()
{
    static DefaulterMeta* meta = new DefaulterMeta();  // lives for the process
    return *meta;
}

// An unknown id gets an empty entry, stored without notifying. The result is a copy, so changing
// it does not change what is held here.
DefaulterExtras DefaulterMeta::of(const QString& reportId)
{
    auto it = extras_.find(reportId);
    if (it == extras_.end())
        it = extras_.insert(reportId, DefaulterExtras());
    return *it;
}

// Builds a separate map and leaves the held one alone until replaceQuietly() takes it. If two
// reports share an id, the later one wins.
QHash<QString, DefaulterExtras> DefaulterMeta::read(const QList<QJsonObject>& reports)
{
    QHash<QString, DefaulterExtras> extras;
    for (const QJsonObject& report : reports)
        extras.insert(json::id(report), DefaulterExtras::fromJson(report));
    return extras;
}

void DefaulterMeta::hydrate(const QList<QJsonObject>& reports)
{
    replaceQuietly(read(reports));
    notifyListeners();
}

// Drops every earlier entry and tells no listener, so the caller has to notify once its other
// changes are in place, as hydrate() does.
void DefaulterMeta::replaceQuietly(QHash<QString, DefaulterExtras> extras)
{
    extras_ = std::move(extras);
}

// Listeners are told even when the id was not there.
void DefaulterMeta::remove(const QString& reportId)
{
    extras_.remove(reportId);
    notifyListeners();
}

QList<DefaulterEvent> DefaulterMeta::timelineFor(const DemoDefaulter& report)
{
    const DefaulterExtras extras = of(report.id);
    QList<DefaulterEvent> events;
    events.append({QStringLiteral("Defaulter declared"), QStringLiteral("You filed a report"), report.declaredAt,
                   QStringLiteral("report")});
    for (const QDateTime& at : extras.reminderTimes) {
        events.append({QStringLiteral("Payment reminder recorded"), QStringLiteral("Payment reminder scheduled"), at,
                       QStringLiteral("notifications_active")});
    }
    if (extras.updatedAt) {
        events.append({QStringLiteral("Moved to legal action"), QStringLiteral("Status changed"), *extras.updatedAt,
                       QStringLiteral("gavel")});
    }
    if (extras.settledAt) {
        events.append({QStringLiteral("Marked as resolved"), QStringLiteral("Payment received"), *extras.settledAt,
                       QStringLiteral("check_circle")});
    }
    // Stable, so events at the same instant keep the order they were added in: declared, reminder,
    // legal action, resolved.
    std::stable_sort(events.begin(), events.end(),
                     [](const DefaulterEvent& a, const DefaulterEvent& b) { return a.at < b.at; });
    return events;
}

// Any status other than Settled or Legal, an unknown one included, reads as Active.
QString statusLabel(const QString& status)
{
    if (status == QLatin1String("Settled"))
        return QStringLiteral("Resolved");
    if (status == QLatin1String("Legal"))
        return QStringLiteral("Legal action");
    return QStringLiteral("Active");
}

// Critical and High share one colour; a severity that is not recognised gets the mildest, like a
// low one.
QColor severityColor(const QString& severity)
{
    if (severity == QLatin1String("Critical") || severity == QLatin1String("High"))
        return AppColors::danger;
    if (severity == QLatin1String("Medium"))
        return AppColors::warning;
    return AppColors::success;
}

QString shareSummary(const QString& customerName, const DemoDefaulter& report)
{
    return QStringList{QStringLiteral("Defaulter report: ") + customerName,
                       QStringLiteral("Amount due: ") + formatMoney(report.dueAmount),
                       QStringLiteral("Days overdue: ") + QString::number(report.daysOverdue),
                       QStringLiteral("Severity: ") + report.severity}
        .join(QLatin1Char('\n'));
}

QString reminderMessage(const QString& customerName, double amount)
{
    return QStringLiteral("Dear ") + customerName +
        QStringLiteral(" ji, this is a payment reminder from our shop. Your outstanding amount of ") +
        formatMoney(amount) +
        QStringLiteral(" is overdue. Kindly arrange the payment at your earliest convenience. Thank you.");
}
