#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string_view>

// Lenient readers of the service's JSON values. A missing key, null or a value of the wrong kind
// never fails: texts become empty, numbers 0, dates the current time.
namespace json {

// The text form: a string as it is, a number in its shortest form (a whole one without ".0", so a
// phone stored as a number reads back as its digits), true/false; empty for null, objects, lists.
QString str(const QJsonValue& value);

// A number's text form as `str` writes it.
QString numberText(double value);

// A record id: an object's "_id" (or "id" when "_id" is absent or null); any other value's text.
QString id(const QJsonValue& value);

// A number; a text is parsed as a decimal number (blanks around allowed); 0 otherwise. Never
// gives a non-finite value.
double num(const QJsonValue& value);

// A whole number: truncated toward zero, held inside the 64-bit range; 0 for non-finite values.
qint64 whole(double value);

// An ISO-8601 date or date-time in local time; the current time when null or unreadable.
QDateTime date(const QJsonValue& value);

// `date` of a text given as UTF-8 bytes (list pages are read without Qt's JSON objects).
QDateTime dateFromUtf8(std::string_view text);
// The same, none when unreadable.
std::optional<QDateTime> parseDateUtf8(std::string_view text);
// dateFromUtf8(text) == value, without making the date where the text names its zone.
bool dateFromUtf8Is(std::string_view text, const QDateTime& value);

// The same, none when null or unreadable.
std::optional<QDateTime> parseDate(const QJsonValue& value);

// An ISO-8601 text as written: its own calendar day, no zone conversion (an expiry date written
// as midnight UTC stays on its day).
std::optional<QDate> parseCalendarDay(const QJsonValue& value);

// "_" read as a blank and the first character upper-cased ("bank_transfer" -> "Bank transfer").
QString title(const QJsonValue& value);
QString title(QString text);

// An object as it is; anything else gives an empty object.
QJsonObject map(const QJsonValue& value);

// An address object's non-empty "line1", "line2", "city", "state", "pincode" joined by ", ";
// any other value's text.
QString address(const QJsonValue& value);

// "UPI" for "upi", otherwise the title form.
QString paymentMode(const QJsonValue& value);
QString paymentMode(const QString& text);

// A display text as it is sent: lower-cased, blanks as "_" ("Bank Transfer" -> "bank_transfer").
QString mode(const QString& display);

// True for an id the service gave: exactly 24 hexadecimal characters.
bool isRemoteId(const QString& id);

// A record's local date-time as the service expects it: no zone designator, milliseconds.
QString writeDate(const QDateTime& value);

// A value written as a date, or null for none.
QJsonValue writeDate(const std::optional<QDateTime>& value);

// A list under `key` that is neither a list, absent nor null fails the read of its record.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString& key);
    QString key() const { return key_; }

private:
    QString key_;
};

// The list under `key`: empty when absent or null; FormatError for any other non-list value.
QJsonArray list(const QJsonObject& object, const QString& key);

// An object where the service must send one (a page's or the profile's "data"): empty when
// absent or null; FormatError under `key` for any other value.
QJsonObject object(const QJsonValue& value, const QString& key);

}  // namespace json
