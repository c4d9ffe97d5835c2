/*
 * Turns the JSON of a search answer into a flat list of hits. parseSearchAnswer() walks the
 * groups, skips keys that name no kind, and passes each element to itemOf(), which picks title,
 * subtitle and value from alternative keys in a fixed order of preference. A wrong shape throws
 * through unreadable(), so no partial list is returned. The final sort is stable and keeps each
 * kind's items in the order they were read.
 */
#include "features/search/search_answer.h"

#include "core/state_error.h"
#include "state/json_text.h"
#include "ui/tokens/format.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <initializer_list>

namespace search {
namespace {

[[noreturn]] void unreadable()
{
    throw StateError(QStringLiteral("The search results could not be read."));
}

// A missing key and an explicit JSON null count alike as absent; an empty string counts as
// present.
bool present(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return !value.isUndefined() && !value.isNull();
}

// The party of an item: "party", else "customer", else none; a present one must be an object.
QJsonObject partyOf(const QJsonObject& item)
{
    for (const QString& key : {QStringLiteral("party"), QStringLiteral("customer")}) {
        if (!present(item, key))
            continue;
        const QJsonValue party = item.value(key);
        if (!party.isObject())
            unreadable();
        return party.toObject();
    }
    return {};
}

// The text of the first key present and not null, taken from the item or, for "party.name", from
// the party.
std::optional<QString> firstText(const QJsonObject& item, const QJsonObject& party,
                                 std::initializer_list<const char*> keys)
{
    // The first present key decides: whatever json_text::text() makes of its value is returned,
    // and later keys are not tried.
    for (const char* key : keys) {
        const bool fromParty = qstrcmp(key, "party.name") == 0;
        const QJsonObject& source = fromParty ? party : item;
        const QString name = fromParty ? QStringLiteral("name") : QString::fromLatin1(key);
        if (present(source, name))
            return json_text::text(source.value(name));
    }
    return std::nullopt;
}

Item itemOf(Kind kind, const QString& group, const QJsonValue& value)
{
    if (!value.isObject())
        unreadable();
    const QJsonObject object = value.toObject();
    const QJsonObject party = partyOf(object);

    Item item;
    item.kind = kind;
    item.id = json_text::textOr(object.value(QStringLiteral("_id")));
    // An item without a name but with billNumber "B-7" is titled "B-7". When no title is found it
    // takes the kind's label, and the flag records this so that the label can be translated.
    const std::optional<QString> title = firstText(
        object, party, {"name", "billNumber", "estimateNumber", "title", "party.name", "partyName", "referenceNo"});
    item.title = title.value_or(kindLabel(kind).source());
    item.titleIsKindLabel = !title;
    item.subtitle = firstText(object, party, {"phone", "partyName", "party.name", "remark", "sku"}).value_or(QString());
    item.group = group.toUpper();

    // Only the first amount present and not null is considered. With totalAmount null and
    // dueAmount 250 the value is 250 formatted; with a totalAmount that is not a number the loop
    // stops without a value and the status is used below.
    for (const char* key : {"totalAmount", "dueAmount", "amount", "rate"}) {
        const QJsonValue amount = object.value(QLatin1String(key));
        if (amount.isUndefined() || amount.isNull())
            continue;
        if (amount.isDouble())
            item.value = formatMoney(amount.toDouble());
        break;
    }
    if (!item.value)
        item.value = json_text::text(object.value(QStringLiteral("status")));
    return item;
}

}  // namespace

QList<Item> parseSearchAnswer(const QJsonValue& data)
{
    if (!data.isObject())
        unreadable();
    const QJsonValue results = data.toObject().value(QStringLiteral("results"));
    // An answer without results is valid and empty, unlike one with results of another type.
    if (results.isUndefined() || results.isNull())
        return {};
    if (!results.isObject())
        unreadable();

    QList<Item> hits;
    const QJsonObject groups = results.toObject();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const std::optional<Kind> kind = kindOfGroup(it.key());
        if (!kind)
            continue;
        if (!it.value().isArray())
            unreadable();
        for (const QJsonValue& value : it.value().toArray())
            hits.append(itemOf(*kind, it.key(), value));
    }
    // The keyboard's selection counts in this order, so it must be the order of the groups shown.
    std::stable_sort(hits.begin(), hits.end(), [](const Item& a, const Item& b) { return a.kind < b.kind; });
    return hits;
}

}  // namespace search
