#pragma once

#include "ui/icons/app_icon.h"
#include "ui/tokens/badge_tone.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class DemoStore;

namespace search {

// One line of the details: a label and its value. A `translated` value is a word of the
// application's own (a type, a channel, a status) and is shown in the current language; any
// other value is the record's data and is shown as it is.
struct DetailLine {
    QString label;
    QString value;
    bool translated = false;

    bool operator==(const DetailLine&) const = default;
};

// What the details sheet of a reminder or a defaulter report shows, read from the store once.
struct ResultDetails {
    QString title;  // "Reminder details", "Defaulter details"
    AppIcon icon = AppIcon("notifications_active", IconStyle::outlined);
    // The party's name; none when the party is not in the store ("Deleted party").
    std::optional<QString> partyName;
    QString badge;
    BadgeTone tone = BadgeTone::neutral;
    QList<DetailLine> lines;
};

// The details of the first reminder ("reminders") or defaulter report ("defaulters") with that
// id; none for any other kind or an id the store does not hold.
std::optional<ResultDetails> resultDetails(const DemoStore& store, const QString& kind, const QString& id);

// The body of the details sheet: the icon, the party and the badge, the lines in a card, and the
// note that the record is saved to the account.
class ResultDetailsBody : public QWidget {
    Q_OBJECT
public:
    explicit ResultDetailsBody(const ResultDetails& details, QWidget* parent = nullptr);
};

}  // namespace search
