#pragma once

#include "i18n/ui_text.h"
#include "state/defaulter_meta.h"
#include "state/records.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/badge_tone.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DemoStore;

// What the report detail shows of a report, without widgets: its own tones and labels, the risk
// dots, the summary rows and the actions a status allows.
namespace defaulters {

inline constexpr int kRiskDots = 3;

BadgeTone detailStatusTone(const QString& status);
// "Active defaulter", "Legal action", "Resolved", or "Active" for any other status.
UiText detailHeaderLabel(const QString& status);
BadgeTone detailSeverityTone(const QString& severity);
// Filled risk dots of three: Critical and High 3, Medium 2, anything else 1.
int filledRiskDots(const QString& severity);

// One row of the report summary; only the last has no divider under it.
struct ReportFact {
    AppIcon icon;
    QString label;  // English
    QString value;  // shown as it is (a translated text where the screen wrote it)
};

// Phone, declared on, settled on (when set), reminders sent, current ledger balance, and the
// notes when there are any, in this order.
QList<ReportFact> reportFacts(const DemoStore& store, const DemoDefaulter& report, const DefaulterExtras& extras);

// The buttons of the primary actions by status.
struct PrimaryActionSet {
    bool resolve = false;  // "Mark as resolved"
    bool reopen = false;  // "Reopen report"
    bool legal = false;  // "Move to legal action"
    bool remove = true;  // "Delete report", always
};

PrimaryActionSet primaryActions(const QString& status);

// The position to remove of a file the user clicked at `clicked` in an earlier list, found in the
// fresh list: the same position when it still holds that file, else the file's first position;
// none when it is gone.
std::optional<int> evidencePositionNow(const QStringList& fresh, int clicked, const QString& file);

}  // namespace defaulters
