/*
 * Pins how a section turns into text and back, and how the open section changes. A slug lookup
 * that fails gives nullopt, while the location parser built around the same slugs falls back to
 * the dashboard, so a bad location still opens a section. The delegate takes sections, not text: a
 * location is parsed first and its result handed over, which is why a mistyped location can move
 * the user to the dashboard. Only the delegate holds state, and its test depends on the order of
 * its calls.
 */
#include "shell/section.h"
#include "shell/workspace_router.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(Section, SlugsAreTheValueNamesInDeclarationOrder)
{
    // Written out by hand rather than derived from the enum, so a renamed or moved section fails
    // here. Slugs are also the location text, so a rename changes which locations open the
    // section.
    const char* const expected[] = {
        "dashboard", "ledger",  "transactions", "bills",         "products",  "defaulters", "payments",
        "insights",  "reports", "reminders",    "notifications", "help",      "settings",   "importContacts",
        "search",    "legal",   "estimates",    "customers",     "suppliers",
    };
    // Must stop the test on a mismatch: the loop runs to the size of kSections and would read past
    // a shorter expected array.
    ASSERT_EQ(std::size(expected), kSections.size());
    for (std::size_t i = 0; i < kSections.size(); ++i) {
        EXPECT_EQ(sectionSlug(kSections[i]), QString::fromLatin1(expected[i])) << i;
        // Ties each position in kSections to the enum value, e.g. importContacts is 13 in both.
        EXPECT_EQ(static_cast<std::size_t>(kSections[i]), i) << "declaration order at " << i;
    }
    EXPECT_EQ(sectionText(Section::importContacts), QStringLiteral("Section.importContacts"));
}

TEST(Section, SlugLookupIsExact)
{
    EXPECT_EQ(sectionForSlug(u"importContacts"), Section::importContacts);
    // No hyphen form, case folding or trimming is accepted; each near miss gives nullopt.
    EXPECT_EQ(sectionForSlug(u"import-contacts"), std::nullopt);
    EXPECT_EQ(sectionForSlug(u"Ledger"), std::nullopt);
    EXPECT_EQ(sectionForSlug(u" ledger"), std::nullopt);
    EXPECT_EQ(sectionForSlug(u""), std::nullopt);
}

TEST(Section, ShortcutDigitsOpenTheFirstNine)
{
    const Section expected[] = {Section::dashboard, Section::ledger,   Section::transactions,
                                Section::bills,     Section::products, Section::defaulters,
                                Section::payments,  Section::insights, Section::reports};
    // Digits count from 1 and the array from 0: digit 9 reads expected[8], reports.
    for (int digit = 1; digit <= 9; ++digit)
        EXPECT_EQ(sectionForShortcutDigit(digit), expected[digit - 1]) << digit;
    // 0 does not stand for a tenth section.
    EXPECT_EQ(sectionForShortcutDigit(0), std::nullopt);
    EXPECT_EQ(sectionForShortcutDigit(10), std::nullopt);
}

TEST(WorkspaceRouteParser, EverySectionRestoresAndParsesBack)
{
    for (Section section : kSections) {
        const QString location = WorkspaceRouteParser::restore(section);
        EXPECT_EQ(location, QStringLiteral("/") + sectionSlug(section));
        EXPECT_EQ(WorkspaceRouteParser::parse(location), section) << location.toStdString();
    }
    EXPECT_EQ(WorkspaceRouteParser::restore(Section::importContacts), QStringLiteral("/importContacts"));
}

TEST(WorkspaceRouteParser, OddLocations)
{
    // Only the first path segment chooses the section; a query or fragment is dropped. The split
    // comes before percent-decoding: decoded first, "/ledger%2F123" would open the ledger.
    const struct {
        const char* location;
        Section expected;
    } cases[] = {
        {"/", Section::dashboard},
        {"", Section::dashboard},
        {"/ledger/123", Section::ledger},
        {"/ledger/", Section::ledger},
        {"/Ledger", Section::dashboard},
        {"/unknown", Section::dashboard},
        {"/importContacts", Section::importContacts},
        {"/import-contacts", Section::dashboard},
        {"/reports?x=1", Section::reports},
        {"/reports?section=ledger", Section::reports},
        {"/?section=ledger", Section::dashboard},
        {"/help#faq", Section::help},
        {"/import%43ontacts", Section::importContacts},  // segments are percent-decoded
        {"/ledger%2F123", Section::dashboard},  // an encoded "/" stays inside the segment
        {"//ledger", Section::dashboard},  // the first segment is empty
        {"ledger", Section::ledger},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkspaceRouteParser::parse(QString::fromLatin1(c.location)), c.expected) << c.location;
}

TEST(WorkspaceRouterDelegate, StartsOnTheDashboardAndNotifiesOnlyOnChange)
{
    WorkspaceRouterDelegate delegate;
    // Attached before the first select and never cleared, so each count below is a running total.
    QSignalSpy changed(&delegate, &WorkspaceRouterDelegate::changed);
    EXPECT_EQ(delegate.section(), Section::dashboard);

    delegate.select(Section::dashboard);
    EXPECT_EQ(changed.count(), 0);

    delegate.select(Section::bills);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(delegate.currentConfiguration(), Section::bills);
    EXPECT_EQ(delegate.currentLocation(), QStringLiteral("/bills"));

    delegate.select(Section::bills);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(delegate.currentLocation(), QStringLiteral("/bills"));

    // A location reported by the platform goes through the same select.
    delegate.setNewRoutePath(WorkspaceRouteParser::parse(QStringLiteral("/bills/abc")));
    // "/bills/abc" parses to bills, which is already open, so the total stays 1.
    EXPECT_EQ(changed.count(), 1);
    // The capital matches no slug, so the parse gives the dashboard, a real change from bills.
    delegate.setNewRoutePath(WorkspaceRouteParser::parse(QStringLiteral("/Bills")));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(delegate.section(), Section::dashboard);
}

}  // namespace
