/*
 * Holds the rules of the search apart from its widgets: a text is checked, turned into a request,
 * and the JSON answer is read into the same record type the store uses. The service's lower-case
 * words become the capitalised ones that the tone functions compare with, so reading must come
 * before any display. Reading is strict about the shape of items and numbers but lenient about
 * missing values, which get defaults. No state is kept between calls.
 */
#include "features/defaulters/defaulter_search_model.h"

#include "i18n/i18n.h"
#include "state/json_values.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace defaulters {
namespace {

const QString kDueAmount = QStringLiteral("dueAmount");
const QString kDaysOverdue = QStringLiteral("daysOverdue");

// A number the answer must hold as a number when it holds it at all.
double numberAt(const QJsonObject& item, const QString& key)
{
    // Missing or null counts as 0, while a text such as "500" or a non-finite number throws an
    // error carrying the key.
    const QJsonValue value = item.value(key);
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        throw json::FormatError(key);
    return value.toDouble();
}

QString upperFirst(const QString& text)
{
    // Only the first letter changes: "critical" becomes "Critical". An empty text is returned as
    // it is.
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

DefaulterPtr readResult(const QJsonValue& value, const QString& listKey)
{
    if (!value.isObject())
        throw json::FormatError(listKey);
    // A copy, because a customer name may be added to it below before it is stored as the raw
    // record.
    QJsonObject item = value.toObject();
    auto result = std::make_shared<DemoDefaulter>();
    // The customer comes either as an object holding its "_id" or as the bare id; both end up in
    // partyId.
    const QJsonValue customer = item.value(QStringLiteral("customer"));
    result->partyId =
        customer.isObject() ? json::str(customer.toObject().value(QStringLiteral("_id"))) : json::str(customer);
    result->id = json::str(item.value(QStringLiteral("_id")));
    result->dueAmount = numberAt(item, kDueAmount);
    result->daysOverdue = json::whole(numberAt(item, kDaysOverdue));
    result->declaredAt = json::date(item.value(QStringLiteral("declaredAt")));
    const QJsonValue status = item.value(QStringLiteral("status"));
    // Exact, lower case: the service's own words; anything else is an open report.
    result->status = status == QJsonValue(QStringLiteral("settled")) ? QStringLiteral("Settled")
        : status == QJsonValue(QStringLiteral("legal"))              ? QStringLiteral("Legal")
                                                                     : QStringLiteral("Active");
    const QJsonValue severity = item.value(QStringLiteral("severity"));
    // A report without a severity counts as "Low".
    result->severity =
        upperFirst(severity.isUndefined() || severity.isNull() ? QStringLiteral("low") : json::str(severity));
    result->notes = json::str(item.value(QStringLiteral("notes")));
    const QJsonValue customerName = item.value(QStringLiteral("customerName"));
    // Copies the embedded customer's name to the top level, so resultCustomerName() has one key to
    // look at. If that object has no name, the inserted value is undefined, which leaves the key
    // absent; the reader treats absent and null alike.
    if (customerName.isUndefined() || customerName.isNull()) {
        item.insert(QStringLiteral("customerName"),
                    customer.isObject() ? customer.toObject().value(QStringLiteral("name"))
                                        : QJsonValue(QJsonValue::Null));
    }
    result->raw = RecordJson(item);
    return result;
}

}  // namespace

std::optional<UiText> searchFieldError(SearchMode mode, const QString& text)
{
    const QString trimmed = text.trimmed();
    // Tested before the lengths, so an empty field gets the general message in every mode.
    if (trimmed.isEmpty())
        return UiText(u"Enter something to search");
    if (mode == SearchMode::phone && trimmed.size() != 10)
        return UiText(u"Enter a 10-digit mobile number");
    if (mode == SearchMode::aadhaar && trimmed.size() != 12)
        return UiText(u"Enter a 12-digit Aadhaar number");
    return std::nullopt;
}

QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        // Compares with ASCII 0 to 9, so digits of other scripts are dropped too: "98-76 a5"
        // becomes "98765".
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

SearchRequest searchRequest(SearchMode mode, const QString& text)
{
    const QString trimmed = text.trimmed();
    switch (mode) {
    case SearchMode::name:
        return {QStringLiteral("/defaulters"),
                {{QStringLiteral("search"), trimmed}, {QStringLiteral("limit"), QStringLiteral("100")}},
                QStringLiteral("defaulters")};
    case SearchMode::phone:
        return {QStringLiteral("/defaulters/check"),
                {{QStringLiteral("phone"), digitsOf(trimmed)}},
                QStringLiteral("reports")};
    // Leaves the switch for the return below, so the function also ends in a return after the last
    // case.
    case SearchMode::aadhaar: break;
    }
    return {QStringLiteral("/defaulters/check"),
            {{QStringLiteral("aadhaar"), digitsOf(trimmed)}},
            QStringLiteral("reports")};
}

QList<DefaulterPtr> readSearchResults(const QJsonValue& data, const QString& listKey)
{
    const QJsonArray items = json::list(json::map(data), listKey);
    QList<DefaulterPtr> results;
    results.reserve(items.size());
    // listKey is passed along only to name the list in the error for an item that is not an
    // object.
    for (const QJsonValue& item : items)
        results.append(readResult(item, listKey));
    return results;
}

UiText resultCustomerName(const DemoDefaulter& result, const PartyPtr& party)
{
    const QJsonValue named = result.raw.object().value(QStringLiteral("customerName"));
    if (!named.isUndefined() && !named.isNull())
        return UiText::asIs(json::str(named));
    // Reached only when the record has no name of its own; the party may be null, as a report
    // found by a check need not concern one of the shop's customers.
    return party ? UiText::asIs(party->name) : UiText(u"Unknown customer");
}

BadgeTone searchSeverityTone(const QString& severity)
{
    if (severity == QLatin1String("Critical") || severity == QLatin1String("High"))
        return BadgeTone::danger;
    return severity == QLatin1String("Medium") ? BadgeTone::warning : BadgeTone::success;
}

BadgeTone searchStatusTone(const QString& status)
{
    if (status == QLatin1String("Settled"))
        return BadgeTone::success;
    // Active, and any word not known here, takes the danger tone.
    return status == QLatin1String("Legal") ? BadgeTone::warning : BadgeTone::danger;
}

}  // namespace defaulters
