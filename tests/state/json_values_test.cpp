/*
 * Checks the json helpers that turn loosely typed service values into texts, ids, numbers, dates
 * and lists. Most of them are lenient: a value of the wrong kind becomes an empty text, a zero or
 * the current time. json::list is the exception and throws FormatError. The date tests compare
 * with Qt's local times, and the one on the fallback needs the platform doubles installed first,
 * because json::date then takes its time from their clock.
 */
#include "state/json_values.h"

#include "support/json_literal.h"
#include "support/platform_doubles.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testing_support::obj;

namespace {

struct TextCase {
    const char* name;
    QJsonValue value;
    QString expected;
};

TEST(JsonValues, TextFormOfEveryKind)
{
    // Whole numbers are written without a fraction or an exponent, even past the 32-bit range, so
    // a phone number sent as a number keeps its ten digits. Objects and lists have no text form
    // and give an empty text.
    const TextCase cases[] = {
        {"text", QJsonValue("Asha"), "Asha"},
        {"phone as number", QJsonValue(9876543210.0), "9876543210"},
        {"fraction", QJsonValue(12.5), "12.5"},
        {"negative whole", QJsonValue(-3.0), "-3"},
        {"bool", QJsonValue(true), "true"},
        {"null", QJsonValue(QJsonValue::Null), ""},
        {"absent", QJsonValue(QJsonValue::Undefined), ""},
        {"object", QJsonValue(QJsonObject{{"a", 1}}), ""},
        {"list", QJsonValue(QJsonArray{1, 2}), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json::str(c.value), c.expected) << c.name;
}

TEST(JsonValues, IdsFromObjectsAndTexts)
{
    EXPECT_EQ(json::id(obj(R"({"_id": "a1", "id": "b2"})")), "a1");
    // A null "_id" counts as absent, so "id" is used; with both present "_id" wins. A value that
    // is no object is its own id.
    EXPECT_EQ(json::id(obj(R"({"_id": null, "id": "b2"})")), "b2");
    EXPECT_EQ(json::id(obj(R"({"name": "x"})")), "");
    EXPECT_EQ(json::id(QJsonValue("c3")), "c3");
    EXPECT_EQ(json::id(QJsonValue(101.0)), "101");

    // A remote id is exactly 24 hexadecimal digits in either case; one digit fewer or more, or a
    // single g, makes it a local one.
    EXPECT_TRUE(json::isRemoteId("65a1b2c3d4e5f60718293a4B"));
    EXPECT_FALSE(json::isRemoteId("65a1b2c3d4e5f60718293a4"));  // 23
    EXPECT_FALSE(json::isRemoteId("65a1b2c3d4e5f60718293a4bc"));  // 25
    EXPECT_FALSE(json::isRemoteId("65a1b2c3d4e5f60718293a4g"));
    EXPECT_FALSE(json::isRemoteId("100"));
    EXPECT_FALSE(json::isRemoteId(""));
}

TEST(JsonValues, NumbersAndWholeNumbers)
{
    EXPECT_DOUBLE_EQ(json::num(QJsonValue(12.5)), 12.5);
    EXPECT_DOUBLE_EQ(json::num(QJsonValue("  42.25 ")), 42.25);
    // The whole text must be a number: the leading 12 is not taken from "12abc".
    EXPECT_DOUBLE_EQ(json::num(QJsonValue("12abc")), 0);
    EXPECT_DOUBLE_EQ(json::num(QJsonValue("inf")), 0);
    EXPECT_DOUBLE_EQ(json::num(QJsonValue(true)), 0);
    EXPECT_DOUBLE_EQ(json::num(QJsonValue(QJsonValue::Null)), 0);
    EXPECT_DOUBLE_EQ(json::num(QJsonValue(QJsonObject{})), 0);

    // The fraction is cut towards zero, not rounded down: -2.9 gives -2.
    EXPECT_EQ(json::whole(2.9), 2);
    EXPECT_EQ(json::whole(-2.9), -2);
    // Values beyond 64 bits stop at the nearest limit and NaN becomes 0, since a plain cast of
    // either is undefined in C++.
    EXPECT_EQ(json::whole(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(json::whole(-1e300), std::numeric_limits<qint64>::min());
    EXPECT_EQ(json::whole(std::nan("")), 0);
}

TEST(JsonValues, TitlesModesAndAddresses)
{
    EXPECT_EQ(json::title(QJsonValue("bank_transfer")), "Bank transfer");
    EXPECT_EQ(json::title(QJsonValue("")), "");
    EXPECT_EQ(json::paymentMode(QJsonValue("upi")), "UPI");
    EXPECT_EQ(json::paymentMode(QJsonValue("UPI")), "UPI");
    EXPECT_EQ(json::paymentMode(QJsonValue("cash")), "Cash");
    // The way back from a shown title to the service's form: lower case, with an underscore for
    // the blank.
    EXPECT_EQ(json::mode("Bank Transfer"), "bank_transfer");

    EXPECT_EQ(json::address(obj(R"({"line1": "12 MG Road", "line2": "", "city": "Pune", "pincode": 411001})")),
              "12 MG Road, Pune, 411001");
    EXPECT_EQ(json::address(QJsonValue("Main bazaar")), "Main bazaar");
    EXPECT_EQ(json::address(QJsonValue(QJsonValue::Null)), "");
}

TEST(JsonValues, DatesReadIntoLocalTimeOrNow)
{
    const auto doubles = testing_support::installPlatformDoubles();
    // The comparisons below expect this exact value again, so they rely on the clock standing
    // still.
    const QDateTime now = doubles.clock->now();

    const QDateTime utc(QDate(2026, 3, 5), QTime(10, 20, 30, 123), Qt::UTC);
    EXPECT_EQ(json::date(QJsonValue("2026-03-05T10:20:30.123Z")), utc.toLocalTime());
    EXPECT_EQ(json::date(QJsonValue("2026-03-05T15:50:30.123+05:30")), utc.toLocalTime());
    EXPECT_EQ(json::date(QJsonValue("2026-03-05T10:20:30")), QDateTime(QDate(2026, 3, 5), QTime(10, 20, 30)));
    EXPECT_EQ(json::date(QJsonValue("2026-03-05")), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    EXPECT_EQ(json::date(QJsonValue("2026-03-05 08:00")), QDateTime(QDate(2026, 3, 5), QTime(8, 0)));
    // Local wall time: the day and hour as written, at the zone's offset of that moment.
    const QDateTime midnight = json::date(QJsonValue("2026-03-05"));
    EXPECT_EQ(midnight.time(), QTime(0, 0));
    EXPECT_EQ(midnight.offsetFromUtc(), QDateTime(QDate(2026, 3, 5), QTime(0, 0)).offsetFromUtc());

    // json::date hides a bad value behind the current time; json::parseDate is what tells a caller
    // that there was no date. A number is refused even when its digits look like one.
    for (const QJsonValue& bad : {QJsonValue("yesterday"), QJsonValue("2026-02-30"), QJsonValue("2026-03-05T25:00"),
                                  QJsonValue(QJsonValue::Null), QJsonValue(20260305.0)}) {
        EXPECT_EQ(json::date(bad), now) << json::str(bad).toStdString();
        EXPECT_FALSE(json::parseDate(bad).has_value());
    }

    // Its own calendar day, whatever the zone.
    EXPECT_EQ(json::parseCalendarDay(QJsonValue("2026-03-05T00:00:00.000Z")), QDate(2026, 3, 5));
    // This moment is 07:30 on 6 March in UTC, yet the day written in the text is the one returned.
    EXPECT_EQ(json::parseCalendarDay(QJsonValue("2026-03-05T23:30:00-08:00")), QDate(2026, 3, 5));
}

TEST(JsonValues, DatesAreWrittenAsLocalTextWithoutZone)
{
    EXPECT_EQ(json::writeDate(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7, 40))), "2026-03-05T09:05:07.040");
    const QDateTime back = json::date(QJsonValue(json::writeDate(QDateTime(QDate(2026, 1, 2), QTime(23, 59, 1, 999)))));
    EXPECT_EQ(back, QDateTime(QDate(2026, 1, 2), QTime(23, 59, 1, 999)));
    // No date gives a null QString, which isNull tells from an empty one.
    EXPECT_TRUE(json::writeDate(std::optional<QDateTime>()).isNull());
}

TEST(JsonValues, ListsAcceptOnlyListsOrNothing)
{
    EXPECT_TRUE(json::list(obj(R"({})"), "lineItems").isEmpty());
    EXPECT_TRUE(json::list(obj(R"({"lineItems": null})"), "lineItems").isEmpty());
    EXPECT_EQ(json::list(obj(R"({"lineItems": [1, 2]})"), "lineItems").size(), 2);
    // An absent or null list is empty, but another kind throws, so that malformed data is not
    // taken for a record without lines.
    EXPECT_THROW(json::list(obj(R"({"lineItems": "x"})"), "lineItems"), json::FormatError);
    EXPECT_THROW(json::list(obj(R"({"lineItems": {}})"), "lineItems"), json::FormatError);
}

}  // namespace
