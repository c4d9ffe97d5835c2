#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The workspace sections. The declaration order matters: slugs are matched in this order and
// Ctrl+1 to Ctrl+9 open the first nine.
enum class Section {
    dashboard,
    ledger,
    transactions,
    bills,
    products,
    defaulters,
    payments,
    insights,
    reports,
    reminders,
    notifications,
    help,
    settings,
    importContacts,
    search,
    legal,
    estimates,
    customers,
    suppliers,
};

// Every section in declaration order.
inline constexpr std::array<Section, 19> kSections{
    Section::dashboard,     Section::ledger,    Section::transactions, Section::bills,          Section::products,
    Section::defaulters,    Section::payments,  Section::insights,     Section::reports,        Section::reminders,
    Section::notifications, Section::help,      Section::settings,     Section::importContacts, Section::search,
    Section::legal,         Section::estimates, Section::customers,    Section::suppliers,
};

// The slug is the value's own name, case included ("importContacts"): screens open sections by
// it and it is the first segment of a route location.
QString sectionSlug(Section section);

// The first section, in declaration order, whose slug equals `slug` exactly (case-sensitive).
std::optional<Section> sectionForSlug(QStringView slug);

// "Section." followed by the value's name, where a section is printed.
QString sectionText(Section section);

// Ctrl+1 to Ctrl+9: the section at positions 1 to 9; none for any other digit.
std::optional<Section> sectionForShortcutDigit(int digit);
