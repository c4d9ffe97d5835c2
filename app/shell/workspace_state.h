#pragma once

#include "shell/section.h"
#include "ui/tokens/app_spacing.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The widget-free state of the signed-in workspace: the section shown, the selections a section
// change clears, and the layout choices (sidebar collapse, compact spacing, last width). A new one
// is made at every sign-in, so every choice here starts afresh then.
class WorkspaceState : public QObject {
    Q_OBJECT
public:
    // Below this width the sidebar collapses unless the user chose otherwise.
    static constexpr qreal kCollapseBelowWidth = 1280;
    // Narrower windows keep the workspace this wide and scroll it sideways.
    static constexpr qreal kMinimumLayoutWidth = 1100;
    static constexpr int kPadding = AppSpacing::s28;
    static constexpr int kCompactPadding = AppSpacing::s18;

    explicit WorkspaceState(Section section, QObject* parent = nullptr);

    Section section() const { return m_section; }
    const std::optional<QString>& selectedPartyId() const { return m_selectedPartyId; }
    const std::optional<QString>& selectedProductId() const { return m_selectedProductId; }
    bool compactWorkspace() const { return m_compactWorkspace; }
    // The user's explicit choice; none while the width decides.
    std::optional<bool> sidebarCollapsed() const { return m_sidebarCollapsed; }
    qreal lastWidth() const { return m_lastWidth; }

    // The section shown again changes nothing (the selections stay). Another one clears both
    // selections, notifies, then reports the switch through sectionSelected (the router's select).
    void go(Section section);
    // The first section whose slug is exactly `slug`; an unknown slug does nothing.
    void openSectionSlug(const QString& slug);
    // The router brought a different section: adopt it without reporting it back.
    void adoptSection(Section section);

    void selectParty(const QString& partyId);
    void selectProduct(const QString& productId);

    // Flips the collapse in force; from then on the choice holds at every width.
    void toggleSidebar();
    void setCompactWorkspace(bool compact);

    // Layout step one: remembers the width available to the workspace (no notification: the
    // layout that reports it is already running).
    void setLastWidth(qreal width) { m_lastWidth = width; }

    bool collapsed() const;
    int contentPadding() const { return m_compactWorkspace ? kCompactPadding : kPadding; }
    static qreal layoutWidth(qreal available);

signals:
    void changed();
    void sectionSelected(Section section);

private:
    void switchTo(Section section);

    Section m_section;
    bool m_compactWorkspace = false;
    std::optional<bool> m_sidebarCollapsed;
    qreal m_lastWidth = 1440;
    std::optional<QString> m_selectedPartyId;
    std::optional<QString> m_selectedProductId;
};

// The notice over the section view for lists the service refused: each distinct message once, in
// the order first met, joined by one space; empty when there is none.
QString forbiddenNotice(const QStringList& messages);
