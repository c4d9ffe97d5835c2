/*
 * Fixes what each kind of search hit is called and how it looks: its key, label, icon, accent
 * colour and workspace section. The functions are plain lookups without state, so they can be
 * called in any order. An answer's group key enters through kindOfGroup(), and the Kind it yields
 * is the input of the other lookups.
 */
#include "features/search/search_kind.h"

#include "ui/tokens/app_colors.h"

namespace search {

// These texts do more than name the kind: kindSlug() returns them as sections, kindOfGroup()
// compares answer keys with them and the facets build object names from them. Changing one changes
// all three.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::parties: return QStringLiteral("parties");
    case Kind::transactions: return QStringLiteral("transactions");
    case Kind::bills: return QStringLiteral("bills");
    case Kind::products: return QStringLiteral("products");
    case Kind::reminders: return QStringLiteral("reminders");
    case Kind::defaulters: return QStringLiteral("defaulters");
    case Kind::payments: return QStringLiteral("payments");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new kind lacks a case.
    return {};
}

UiText kindLabel(Kind kind)
{
    switch (kind) {
    case Kind::parties: return u"Customers & suppliers";
    case Kind::transactions: return u"Transactions";
    case Kind::bills: return u"Bills & estimates";
    case Kind::products: return u"Products";
    case Kind::reminders: return u"Reminders";
    case Kind::defaulters: return u"Defaulters";
    case Kind::payments: return u"Payments";
    }
    return {};
}

AppIcon kindIcon(Kind kind)
{
    switch (kind) {
    case Kind::parties: return AppIcon("people", IconStyle::outlined);
    case Kind::transactions: return AppIcon("swap_horiz");
    case Kind::bills: return AppIcon("receipt_long", IconStyle::outlined);
    case Kind::products: return AppIcon("inventory_2", IconStyle::outlined);
    case Kind::reminders: return AppIcon("notifications_active", IconStyle::outlined);
    case Kind::defaulters: return AppIcon("person_off", IconStyle::outlined);
    case Kind::payments: return AppIcon("payments", IconStyle::outlined);
    }
    return AppIcon("search");
}

QString kindSlug(Kind kind)
{
    // Parties open in the ledger; every other kind has a section of its own name.
    return kind == Kind::parties ? QStringLiteral("ledger") : kindName(kind);
}

// Colours repeat (bills and reminders, transactions and payments), so the accent alone does not
// tell kinds apart.
QColor kindAccent(Kind kind)
{
    switch (kind) {
    case Kind::parties: return AppColors::brand;
    case Kind::transactions: return AppColors::info;
    case Kind::bills: return AppColors::warning;
    case Kind::products: return AppColors::success;
    case Kind::reminders: return AppColors::warning;
    case Kind::defaulters: return AppColors::danger;
    case Kind::payments: return AppColors::info;
    }
    return AppColors::brand;
}

std::optional<Kind> kindOfGroup(const QString& key)
{
    if (key == QLatin1String("customers") || key == QLatin1String("suppliers"))
        return Kind::parties;
    if (key == QLatin1String("bills") || key == QLatin1String("estimates"))
        return Kind::bills;
    // The match is exact and case-sensitive. Parties are left out of the loop, so the key
    // "parties" itself gives none.
    for (Kind kind : {Kind::transactions, Kind::products, Kind::reminders, Kind::defaulters, Kind::payments}) {
        if (key == kindName(kind))
            return kind;
    }
    return std::nullopt;
}

}  // namespace search
