/*
 * Holds the section, selections and layout choices of the workspace and emits changed() once they
 * are stored, so listeners read the new state.
 */
#include "shell/workspace_state.h"

#include <algorithm>

WorkspaceState::WorkspaceState(Section section, QObject* parent) : QObject(parent), m_section(section) {}

void WorkspaceState::switchTo(Section section)
{
    m_section = section;
    m_selectedPartyId.reset();
    m_selectedProductId.reset();
}

void WorkspaceState::go(Section section)
{
    if (section == m_section)
        return;
    switchTo(section);
    emit changed();
    emit sectionSelected(section);
}

void WorkspaceState::openSectionSlug(const QString& slug)
{
    if (const auto section = sectionForSlug(slug))
        go(*section);
}

void WorkspaceState::adoptSection(Section section)
{
    // A section that go() has already set is ignored here, so the router can hand it back without
    // clearing the selections.
    if (section == m_section)
        return;
    switchTo(section);
    emit changed();
}

void WorkspaceState::selectParty(const QString& partyId)
{
    m_selectedPartyId = partyId;
    emit changed();
}

void WorkspaceState::selectProduct(const QString& productId)
{
    m_selectedProductId = productId;
    emit changed();
}

void WorkspaceState::toggleSidebar()
{
    // With no choice made and a last width of 1200, collapsed() is true, so this stores false and
    // the sidebar then stays open in narrow windows too.
    m_sidebarCollapsed = !collapsed();
    emit changed();
}

void WorkspaceState::setCompactWorkspace(bool compact)
{
    m_compactWorkspace = compact;
    emit changed();
}

bool WorkspaceState::collapsed() const
{
    return m_sidebarCollapsed.value_or(m_lastWidth < kCollapseBelowWidth);
}

qreal WorkspaceState::layoutWidth(qreal available)
{
    return std::max(available, kMinimumLayoutWidth);
}

QString forbiddenNotice(const QStringList& messages)
{
    QStringList distinct;
    for (const QString& message : messages) {
        if (!distinct.contains(message))
            distinct << message;
    }
    return distinct.join(u' ');
}
