/*
 * Converts loosely typed JSON values into texts, numbers, dates and objects, mostly falling back
 * to a default instead of failing. The text readers build on str, and the date readers share one
 * ISO parse before they either convert to local time or keep the written day. Dates given as UTF-8
 * bytes take a parallel path that avoids a QString where it can. Only list and object are strict:
 * they throw FormatError when a value has the wrong kind.
 */
#include "state/json_values.h"

#include "platform/services.h"
#include "state/iso_dates.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace json {

QString str(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: return numberText(value.toDouble());
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return QString();
    }
}

QString numberText(double d)
{
    // Whole numbers below 1e15 are exact in a double and fit qint64, so 9876543210.0 becomes
    // "9876543210" and not an exponent form.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString id(const QJsonValue& value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        const QJsonValue own = object.value(QStringLiteral("_id"));
        // Only an absent or null "_id" gives way to "id"; an empty one is kept. str is used here,
        // so an id that is itself an object gives an empty text.
        return str(own.isNull() || own.isUndefined() ? object.value(QStringLiteral("id")) : own);
    }
    return str(value);
}

double num(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        return std::isfinite(d) ? d : 0.0;
    }
    if (!value.isString())
        return 0.0;
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

qint64 whole(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double t = std::trunc(value);
    // 2^63 is exactly representable; anything at or past it would overflow the cast.
    constexpr double limit = 9223372036854775808.0;
    if (t >= limit)
        return std::numeric_limits<qint64>::max();
    // Strictly less, because -2^63 is itself a valid qint64, unlike 2^63 above.
    if (t < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(t);
}

namespace {

std::optional<iso_dates::IsoDateTime> parseIso(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return iso_dates::read(value.toString());
}

}  // namespace

std::optional<QDateTime> parseDate(const QJsonValue& value)
{
    const auto parsed = parseIso(value);
    if (!parsed)
        return std::nullopt;
    return iso_dates::toLocal(*parsed);
}

QDateTime date(const QJsonValue& value)
{
    // The clock stands in only for unreadable text. A readable time in a skipped local hour comes
    // back as an invalid date, not as the current time.
    if (auto parsed = parseDate(value))
        return *parsed;
    return platform::clock().now();
}

namespace {

std::optional<iso_dates::IsoDateTime> readUtf8(std::string_view text)
{
    // ASCII bytes mean the same in Latin-1, so they can be read in place without a conversion. The
    // unsigned cast matters where char is signed: a byte from 0x80 up would be negative and pass
    // the test.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
    if (ascii)
        return iso_dates::read(QLatin1StringView(text.data(), qsizetype(text.size())));
    return iso_dates::read(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

}  // namespace

std::optional<QDateTime> parseDateUtf8(std::string_view text)
{
    if (const std::optional<iso_dates::IsoDateTime> parsed = readUtf8(text))
        return iso_dates::toLocal(*parsed);
    return std::nullopt;
}

bool dateFromUtf8Is(std::string_view text, const QDateTime& value)
{
    const std::optional<iso_dates::IsoDateTime> parsed = readUtf8(text);
    // Unreadable text stands for the current time, so the comparison goes through the same
    // fallback.
    if (!parsed)
        return dateFromUtf8(text) == value;
    // Dates are equal as moments, whatever their offsets.
    const std::optional<qint64> moment = iso_dates::momentMs(*parsed);
    // No moment means the text would give an invalid date, which matches only another invalid one.
    return moment ? value.isValid() && value.toMSecsSinceEpoch() == *moment : !value.isValid();
}

QDateTime dateFromUtf8(std::string_view text)
{
    // The clock is read only when needed: reading it asks the zone setting each time.
    if (std::optional<QDateTime> parsed = parseDateUtf8(text))
        return *parsed;
    return platform::clock().now();
}

std::optional<QDate> parseCalendarDay(const QJsonValue& value)
{
    if (const auto parsed = parseIso(value))
        return parsed->day;
    return std::nullopt;
}

QString title(const QJsonValue& value)
{
    return title(str(value));
}

QString title(QString text)
{
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Indexing the first character needs a non-empty text. The rest keeps its case, so "UPI" stays
    // "UPI".
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QJsonObject map(const QJsonValue& value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

QString address(const QJsonValue& value)
{
    if (!value.isObject())
        return str(value);
    const QJsonObject object = value.toObject();
    QStringList parts;
    // This order is the order in the result; missing parts leave no gap, so line1 "A" and city "B"
    // give "A, B".
    for (const char* key : {"line1", "line2", "city", "state", "pincode"}) {
        const QString part = str(object.value(QLatin1String(key)));
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

QString paymentMode(const QJsonValue& value)
{
    return paymentMode(str(value));
}

QString paymentMode(const QString& text)
{
    // The title form would make this "Upi".
    if (text == QLatin1String("upi"))
        return QStringLiteral("UPI");
    return title(text);
}

QString mode(const QString& display)
{
    return display.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

bool isRemoteId(const QString& id)
{
    // Built on the first call and reused, so the pattern is not compiled for each id.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{24}$"));
    return pattern.match(id).hasMatch();
}

QString writeDate(const QDateTime& value)
{
    // Converted first, because the text carries no offset: a UTC value must be written with its
    // local wall time, which is how date reads it back.
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QJsonValue writeDate(const std::optional<QDateTime>& value)
{
    return value ? QJsonValue(writeDate(*value)) : QJsonValue(QJsonValue::Null);
}

FormatError::FormatError(const QString& key)
    : std::runtime_error("The server returned an unreadable record."), key_(key)
{}

QJsonArray list(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isNull() || value.isUndefined())
        return QJsonArray();
    // An empty text, false or 0 also throws here; only absent and null count as an empty list.
    if (!value.isArray())
        throw FormatError(key);
    return value.toArray();
}

QJsonObject object(const QJsonValue& value, const QString& key)
{
    if (value.isNull() || value.isUndefined())
        return QJsonObject();
    if (!value.isObject())
        throw FormatError(key);
    return value.toObject();
}

}  // namespace json
