/*
 * Turns ISO 8601 style date text into a day, a time and an optional offset, and those into a UTC
 * moment or a date at the local offset. Reading tries the fixed 24-character form first and leaves
 * other shapes to a cursor that goes through the text once. Both conversions start from the wall
 * time in milliseconds. A value without a zone is resolved through the last local offset found on
 * this thread, which is kept with the span of time it holds for. That span is checked against the
 * TZ setting before it is used, and the slower Qt lookup both answers what it cannot and renews
 * it.
 */
#include "state/iso_dates.h"

#include <QTimeZone>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace iso_dates {

namespace {

template <typename View>
class Cursor {
public:
    explicit Cursor(View text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    // Gives a null QChar past the end, so take() with a real character fails there without a
    // bounds check of its own.
    QChar peek(qsizetype ahead = 0) const { return pos_ + ahead < text_.size() ? QChar(text_[pos_ + ahead]) : QChar(); }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }
    bool takeAny(QLatin1StringView set)
    {
        if (atEnd() || !set.contains(QChar(text_[pos_])))
            return false;
        ++pos_;
        return true;
    }
    void skipBlanks()
    {
        while (!atEnd() && QChar(text_[pos_]).isSpace())
            ++pos_;
    }
    bool digitAhead() const { return !atEnd() && isDigit(QChar(text_[pos_])); }
    // Exactly `count` ASCII digits.
    std::optional<int> number(int count)
    {
        // Digits read before a failure stay taken, so a caller must give up on nullopt rather than
        // try another form from here.
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!digitAhead())
                return std::nullopt;
            value = value * 10 + (QChar(text_[pos_++]).unicode() - '0');
        }
        return value;
    }
    // The milliseconds of a fraction of any length: its first three digits.
    int fractionMs()
    {
        // Later digits are passed over, not rounded, so a fraction never carries into the second:
        // "1239" gives 123. A short one is filled up: "5" reads as 5, then two rounds of the last
        // loop make it 500.
        int ms = 0;
        int digits = 0;
        while (digitAhead()) {
            if (digits < 3)
                ms = ms * 10 + (QChar(text_[pos_]).unicode() - '0');
            ++digits;
            ++pos_;
        }
        for (; digits < 3; ++digits)
            ms *= 10;
        return ms;
    }

private:
    // QChar::isDigit() would also accept digits of other scripts, for which subtracting '0' gives
    // a wrong value.
    static bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

    View text_;
    qsizetype pos_ = 0;
};

// Seconds east of UTC from Z, +05, +0530 or +05:30; the last gives 5 * 3600 + 30 * 60 = 19800.
// Once a colon is taken, two minute digits must follow.
template <typename View>
std::optional<int> readZone(Cursor<View>& in)
{
    if (in.takeAny(QLatin1StringView("Zz")))
        return 0;
    // Kept before takeAny() moves past it, as the sign is applied only at the end.
    const QChar sign = in.peek();
    if (!in.takeAny(QLatin1StringView("+-")))
        return std::nullopt;
    const auto hours = in.number(2);
    if (!hours)
        return std::nullopt;
    int minutes = 0;
    const bool colon = in.take(QLatin1Char(':'));
    if (colon || in.digitAhead()) {
        const auto read = in.number(2);
        if (!read)
            return std::nullopt;
        minutes = *read;
    }
    if (*hours > 23 || minutes > 59)
        return std::nullopt;
    const int seconds = *hours * 3600 + minutes * 60;
    return sign == QLatin1Char('-') ? -seconds : seconds;
}

// The local offset over a span of UTC milliseconds in which the zone has no transition.
struct ZoneSpan {
    std::string zoneKey;  // the TZ setting it was found under
    // The span includes `from` and excludes `to`, so a transition's own moment belongs to the span
    // after it.
    qint64 from = 0;
    qint64 to = 0;
    int offset = 0;
    bool known = false;
};

// One per thread, so it is read and replaced without a lock; each thread learns its own.
thread_local ZoneSpan cachedSpan;

constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// Farther than any daylight-saving shift from a transition, a wall time maps to one moment.
constexpr qint64 kMargin = qint64(2) * 24 * 3600 * 1000;

std::string currentZoneKey()
{
    // The "=" keeps a TZ set to nothing (key "=") apart from one not set at all (empty key).
    const char* tz = std::getenv("TZ");
    return tz ? std::string("=") + tz : std::string();
}

// Whether the TZ setting is still the one the cached span was found under; read for every
// value, so it compares in place rather than building a key.
bool spanValid()
{
    if (!cachedSpan.known)
        return false;
    const char* tz = std::getenv("TZ");
    const std::string& key = cachedSpan.zoneKey;
    if (!tz)
        return key.empty();
    // Skips the "=" that currentZoneKey() puts in front.
    return !key.empty() && std::strcmp(key.c_str() + 1, tz) == 0;
}

void learnSpan(const std::string& key, qint64 utcMs, int offset)
{
    ZoneSpan span;
    span.zoneKey = key;
    span.offset = offset;
    span.known = true;
    // An empty span to begin with: if it is not widened below, no moment falls inside it and the
    // next value is looked up afresh.
    span.from = span.to = utcMs;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
    // Only a zone that agrees with the C library at this moment may widen the span.
    if (zone.isValid() && zone.offsetFromUtc(at) == offset) {
        const QTimeZone::OffsetData next = zone.nextTransition(at);
        span.to = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : kMax;
        const QTimeZone::OffsetData previous = zone.previousTransition(at);
        if (!previous.atUtc.isValid())
            span.from = kMin;
        else if (previous.offsetFromUtc == offset)
            span.from = previous.atUtc.toMSecsSinceEpoch();
        // else `at` is itself a transition: the span starts there.
    }
    cachedSpan = std::move(span);
}

int offsetAtUtc(qint64 utcMs)
{
    if (spanValid() && utcMs >= cachedSpan.from && utcMs < cachedSpan.to)
        return cachedSpan.offset;
    const int offset = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toLocalTime().offsetFromUtc();
    learnSpan(currentZoneKey(), utcMs, offset);
    return offset;
}

bool wellInside(qint64 utcMs)
{
    // The open ends are tested first because subtracting kMin, or subtracting from kMax, could
    // overflow. Callers check spanValid() before this, as the span is read here as it stands.
    const bool afterStart = cachedSpan.from == kMin || (utcMs > cachedSpan.from && utcMs - cachedSpan.from > kMargin);
    const bool beforeEnd = cachedSpan.to == kMax || (utcMs < cachedSpan.to && cachedSpan.to - utcMs > kMargin);
    return afterStart && beforeEnd;
}

qint64 wallMs(const IsoDateTime& value)
{
    constexpr qint64 kUnixEpochDay = 2440588;  // QDate(1970, 1, 1).toJulianDay()
    // The wall time counted as if it were UTC: 1970-01-02 01:00 gives 86,400,000 + 3,600,000 =
    // 90,000,000. Subtracting the offset then gives the real moment.
    return (value.day.toJulianDay() - kUnixEpochDay) * 86'400'000 + value.time.msecsSinceStartOfDay();
}

QDateTime withOffset(qint64 utcMs, int offset)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, offset);
}

}  // namespace

// The form the service writes, "2026-03-05T10:20:30.000Z", read in one step. False when the
// text has another shape (the general reader decides); `parsed` empty for an impossible value.
template <typename View>
bool readServiceForm(View text, std::optional<IsoDateTime>& parsed)
{
    if (text.size() != 24)
        return false;
    int digits[24] = {};
    // Each position is checked, so "2026-03-05 10:20:30.000Z", with a blank for the T, is left to
    // the general reader.
    for (qsizetype i = 0; i < 24; ++i) {
        const char16_t c = QChar(text[i]).unicode();
        switch (i) {
        case 4:
        case 7:
            if (c != u'-')
                return false;
            break;
        case 10:
            if (c != u'T')
                return false;
            break;
        case 13:
        case 16:
            if (c != u':')
                return false;
            break;
        case 19:
            if (c != u'.')
                return false;
            break;
        case 23:
            if (c != u'Z')
                return false;
            break;
        default:
            if (c < u'0' || c > u'9')
                return false;
            digits[i] = c - u'0';
        }
    }
    const auto number = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i)
            value = value * 10 + digits[i];
        return value;
    };
    IsoDateTime value;
    value.day = QDate(number(0, 4), number(5, 2), number(8, 2));
    value.time = QTime(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
    value.hasZone = true;
    if (value.day.isValid() && value.time.isValid())
        parsed = value;
    else
        parsed.reset();
    return true;
}

template <typename View>
std::optional<IsoDateTime> readFrom(View text)
{
    // True with nothing parsed is a final refusal: February 30 in this form is not tried again
    // below.
    if (std::optional<IsoDateTime> parsed; readServiceForm(text, parsed))
        return parsed;
    Cursor<View> in(text);
    in.skipBlanks();
    const auto year = in.number(4);
    if (!year || !in.take(QLatin1Char('-')))
        return std::nullopt;
    const auto month = in.number(2);
    if (!month || !in.take(QLatin1Char('-')))
        return std::nullopt;
    const auto dayOfMonth = in.number(2);
    if (!dayOfMonth)
        return std::nullopt;
    IsoDateTime parsed;
    parsed.day = QDate(*year, *month, *dayOfMonth);
    if (!parsed.day.isValid())
        return std::nullopt;
    // A day alone stands for its midnight, with no zone.
    parsed.time = QTime(0, 0);
    // A blank after the day is the time's separator only when a time follows.
    const QChar afterSeparator = in.peek(1);
    if (afterSeparator.unicode() >= '0' && afterSeparator.unicode() <= '9' && in.takeAny(QLatin1StringView("Tt "))) {
        const auto hour = in.number(2);
        if (!hour || !in.take(QLatin1Char(':')))
            return std::nullopt;
        const auto minute = in.number(2);
        if (!minute)
            return std::nullopt;
        int second = 0;
        int ms = 0;
        if (in.take(QLatin1Char(':'))) {
            const auto read = in.number(2);
            if (!read)
                return std::nullopt;
            second = *read;
            if (in.takeAny(QLatin1StringView(".,"))) {
                if (!in.digitAhead())
                    return std::nullopt;
                ms = in.fractionMs();
            }
        }
        parsed.time = QTime(*hour, *minute, second, ms);
        if (!parsed.time.isValid())
            return std::nullopt;
        // Blanks may stand before the zone. When the text ends here, hasZone is not set and the
        // value is later taken as local time.
        in.skipBlanks();
        if (!in.atEnd() && !in.peek().isSpace()) {
            const auto zone = readZone(in);
            if (!zone)
                return std::nullopt;
            parsed.hasZone = true;
            parsed.offsetSeconds = *zone;
        }
    }
    in.skipBlanks();
    // Whatever is left over refuses the whole text, such as the T of "2026-03-05T", which was not
    // taken as no digit follows it.
    if (!in.atEnd())
        return std::nullopt;
    return parsed;
}

std::optional<IsoDateTime> read(QStringView text)
{
    return readFrom(text);
}

std::optional<IsoDateTime> read(QLatin1StringView text)
{
    return readFrom(text);
}

std::optional<qint64> momentMs(const IsoDateTime& value)
{
    const qint64 wall = wallMs(value);
    if (value.hasZone)
        return wall - qint64(value.offsetSeconds) * 1000;
    if (spanValid()) {
        // Only a guess, since the cached offset may not be the one in force at this wall time; it
        // counts only when far enough from both ends of the span.
        const qint64 guess = wall - qint64(cachedSpan.offset) * 1000;
        if (wellInside(guess))
            return guess;
    }
    // This also renews the cached span, so later values near this one can take the short way
    // above.
    const QDateTime local = toLocal(value);
    return local.isValid() ? std::optional<qint64>(local.toMSecsSinceEpoch()) : std::nullopt;
}

QDateTime toLocal(const IsoDateTime& value)
{
    const qint64 wall = wallMs(value);
    if (value.hasZone) {
        const qint64 utc = wall - qint64(value.offsetSeconds) * 1000;
        // The offset is looked up at the UTC moment, not at the wall time, which was written under
        // the value's own offset.
        return withOffset(utc, offsetAtUtc(utc));
    }
    if (spanValid()) {
        const qint64 guess = wall - qint64(cachedSpan.offset) * 1000;
        if (wellInside(guess))
            return withOffset(guess, cachedSpan.offset);
    }
    // Near a transition (a skipped or repeated hour) the C library decides, as it always did.
    const QDateTime local(value.day, value.time, Qt::LocalTime);
    if (!local.isValid())
        return local;
    const qint64 utc = local.toMSecsSinceEpoch();
    const int offset = local.offsetFromUtc();
    learnSpan(currentZoneKey(), utc, offset);
    return withOffset(utc, offset);
}

}  // namespace iso_dates
