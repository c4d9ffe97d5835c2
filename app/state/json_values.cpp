#include "state/json_values.h"

#include "platform/services.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace json {

QString str(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

QString id(const QJsonValue& value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        const QJsonValue own = object.value(QStringLiteral("_id"));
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
    if (t < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(t);
}

namespace {

struct ParsedDate {
    QDate day;
    QTime time;
    bool hasZone = false;
    int offsetSeconds = 0;
};

std::optional<ParsedDate> parseIso(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?)?\s*$)"));
    const auto m = pattern.match(value.toString());
    if (!m.hasMatch())
        return std::nullopt;
    ParsedDate parsed;
    parsed.day = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!parsed.day.isValid())
        return std::nullopt;
    parsed.time = QTime(0, 0);
    if (m.capturedLength(4) > 0) {
        const QString fraction = m.captured(7);
        const int ms = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
        parsed.time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
        if (!parsed.time.isValid())
            return std::nullopt;
    }
    const QString zone = m.captured(8);
    if (!zone.isEmpty()) {
        parsed.hasZone = true;
        if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
            const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
            const QString digits = zone.mid(1).remove(QLatin1Char(':'));
            const int hours = digits.left(2).toInt();
            const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
            if (hours > 23 || minutes > 59)
                return std::nullopt;
            parsed.offsetSeconds = sign * (hours * 3600 + minutes * 60);
        }
    }
    return parsed;
}

}  // namespace

std::optional<QDateTime> parseDate(const QJsonValue& value)
{
    const auto parsed = parseIso(value);
    if (!parsed)
        return std::nullopt;
    if (!parsed->hasZone)
        return QDateTime(parsed->day, parsed->time, Qt::LocalTime);
    return QDateTime(parsed->day, parsed->time, Qt::OffsetFromUTC, parsed->offsetSeconds).toLocalTime();
}

QDateTime date(const QJsonValue& value)
{
    if (auto parsed = parseDate(value))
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
    QString text = str(value);
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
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
    for (const char* key : {"line1", "line2", "city", "state", "pincode"}) {
        const QString part = str(object.value(QLatin1String(key)));
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

QString paymentMode(const QJsonValue& value)
{
    if (str(value) == QLatin1String("upi"))
        return QStringLiteral("UPI");
    return title(value);
}

QString mode(const QString& display)
{
    return display.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

bool isRemoteId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{24}$"));
    return pattern.match(id).hasMatch();
}

QString writeDate(const QDateTime& value)
{
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QJsonValue writeDate(const std::optional<QDateTime>& value)
{
    return value ? QJsonValue(writeDate(*value)) : QJsonValue(QJsonValue::Null);
}

FormatError::FormatError(const QString& key)
    : std::runtime_error("The server returned an unreadable record."), key_(key)
{
}

QJsonArray list(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isNull() || value.isUndefined())
        return QJsonArray();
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
