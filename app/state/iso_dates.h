#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringView>
#include <QTime>

#include <optional>

// ISO-8601 dates and date-times as the service writes them, read without a regular expression and
// turned into local time without asking the zone database for every value.
namespace iso_dates {

struct IsoDateTime {
    QDate day;
    QTime time;  // midnight for a date-only text
    bool hasZone = false;
    int offsetSeconds = 0;  // of the text's own zone designator
};

// "2026-03-01", "2026-03-01T10:15", "2026-03-01 10:15:30.5", each with an optional "Z" or
// "+05:30"/"+0530"/"+05" designator; blanks around are allowed. None for anything else or an
// impossible day or time.
std::optional<IsoDateTime> read(QStringView text);
std::optional<IsoDateTime> read(QLatin1StringView text);

// The moment in local time. A text with a zone designator is a fixed moment; one without is a
// local wall time. The local offset is cached for the span between two transitions of the
// zone, so a long list of dates costs one zone lookup, not one per value. The result carries
// the local offset (its date() and time() are the local ones).
QDateTime toLocal(const IsoDateTime& value);

// The moment toLocal gives, in milliseconds since the epoch, without making the date where the
// cached local offset tells it; none where toLocal gives an invalid date (a skipped local hour).
std::optional<qint64> momentMs(const IsoDateTime& value);

}  // namespace iso_dates
