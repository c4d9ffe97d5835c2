#pragma once

#include "shell/section.h"

#include <QObject>
#include <QString>

// Turns a route location ("/ledger", "/reports?x=1") into a section and back. Qt Widgets has no
// router, so the root drives this pair itself: parse at start, restore to report the location.
class WorkspaceRouteParser {
public:
    // The first path segment, percent-decoded, matched against the slugs; anything else (no
    // segment, an unknown or differently cased slug) is the dashboard. Query and fragment are
    // not read. Never fails.
    static Section parse(const QString& location);

    // "/" followed by the section's slug; no query, no fragment.
    static QString restore(Section section);
};

// Holds the current section of the root. The workspace keeps its own identity across section
// changes; this object only tells it which section to show and learns of the workspace's own
// switches through select().
class WorkspaceRouterDelegate : public QObject {
    Q_OBJECT
public:
    explicit WorkspaceRouterDelegate(QObject* parent = nullptr);

    Section section() const { return m_section; }

    // Stores a different section and notifies; the current one changes nothing and notifies no one.
    void select(Section section);

    // A new location reported by the platform: selects the section the parser made of it.
    void setNewRoutePath(Section section) { select(section); }

    // What the root reports as the location.
    Section currentConfiguration() const { return m_section; }
    QString currentLocation() const { return WorkspaceRouteParser::restore(m_section); }

signals:
    void changed();

private:
    Section m_section = Section::dashboard;
};
