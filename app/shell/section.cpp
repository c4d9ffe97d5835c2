/*
 * Translates sections to and from their slugs, and shortcut digits to sections. sectionForSlug()
 * keeps no table of its own but compares against sectionSlug() for each entry of kSections, so
 * both directions agree and a changed slug changes them together.
 */
#include "shell/section.h"

QString sectionSlug(Section section)
{
    switch (section) {
    case Section::dashboard: return QStringLiteral("dashboard");
    case Section::ledger: return QStringLiteral("ledger");
    case Section::transactions: return QStringLiteral("transactions");
    case Section::bills: return QStringLiteral("bills");
    case Section::products: return QStringLiteral("products");
    case Section::defaulters: return QStringLiteral("defaulters");
    case Section::payments: return QStringLiteral("payments");
    case Section::insights: return QStringLiteral("insights");
    case Section::reports: return QStringLiteral("reports");
    case Section::reminders: return QStringLiteral("reminders");
    case Section::notifications: return QStringLiteral("notifications");
    case Section::help: return QStringLiteral("help");
    case Section::settings: return QStringLiteral("settings");
    case Section::importContacts: return QStringLiteral("importContacts");
    case Section::search: return QStringLiteral("search");
    case Section::legal: return QStringLiteral("legal");
    case Section::estimates: return QStringLiteral("estimates");
    case Section::customers: return QStringLiteral("customers");
    case Section::suppliers: return QStringLiteral("suppliers");
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

std::optional<Section> sectionForSlug(QStringView slug)
{
    for (Section section : kSections) {
        // "Ledger" finds nothing, as case counts; neither does an empty slug, since no section's
        // slug is empty.
        if (slug.compare(sectionSlug(section), Qt::CaseSensitive) == 0)
            return section;
    }
    return std::nullopt;
}

QString sectionText(Section section)
{
    return QStringLiteral("Section.") + sectionSlug(section);
}

std::optional<Section> sectionForShortcutDigit(int digit)
{
    // Must precede the subtraction: 0 would otherwise wrap to a huge index. Digit 1 gives index 0,
    // dashboard, and 9 gives index 8, reports.
    if (digit < 1 || digit > 9)
        return std::nullopt;
    return kSections[static_cast<std::size_t>(digit - 1)];
}
