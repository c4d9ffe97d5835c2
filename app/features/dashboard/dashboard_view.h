/*
 * Declares the dashboard section's widget and the short row list it shows. The view is given a
 * store, a callback for opening sections and a set of openers; its private build methods each
 * return one part of the page, and refresh() takes no arguments because the data comes from the
 * shared store. The accessors hand out plain pointers to the parts, without passing on ownership.
 */
#pragma once

#include "features/dashboard/dashboard.h"
#include "features/dashboard/dashboard_rows.h"

#include <QList>
#include <QWidget>

#include <memory>

// Declarations are enough here because these types are used only through pointers; a source file
// that calls into one of them has to include its header.
class AppButton;
class AppPanel;
class DashboardLoader;
class DemoStore;
class EmptyState;
class InlineNotice;
class KpiCard;
class PageHeader;
class StatTile;

namespace dashboard {

class DashboardExtras;
class EntryFiguresAside;
class KpiGrid;

// A list of at most `limit` rows, or its compact empty state.
class RowList : public QWidget {
    Q_OBJECT
public:
    // The limit is taken here once and has no member of its own, so it cannot be changed later
    // through this class.
    RowList(int limit, const QString& emptyTitle, AppIcon emptyIcon, QWidget* parent = nullptr);
    void setRows(const QList<ListRow::Look>& looks, std::function<void()> onTap);
    int shownRows() const;
    // Null for an index outside the list, as QList::value gives a default pointer there instead of
    // failing.
    ListRow* row(int index) const { return rows_.value(index); }
    EmptyState* emptyState() const { return empty_; }

private:
    QList<ListRow*> rows_;
    // Has no initializer, unlike most pointers of the view below, so the constructor has to set it
    // before emptyState() is called.
    EmptyState* empty_;
};

}  // namespace dashboard

// The dashboard section: everything is derived from the store at each change, except the two
// balance figures, which prefer the service's summary.
class DashboardWorkspaceView : public QWidget {
    Q_OBJECT
public:
    DashboardWorkspaceView(std::shared_ptr<DemoStore> store, dashboard::OpenSection onOpenSection,
                           DashboardOpeners openers, QWidget* parent = nullptr);

    DashboardLoader* loader() const { return loader_; }
    QWidget* errorRow() const { return errorRow_; }
    InlineNotice* errorNotice() const { return errorNotice_; }
    AppButton* retryButton() const { return retry_; }
    PageHeader* header() const { return header_; }
    // Null for an index out of range, as with count() below, so a caller has to check before using
    // it.
    KpiCard* kpi(int index) const { return kpis_.value(index); }
    dashboard::KpiGrid* kpiGrid() const { return kpiGrid_; }
    dashboard::RowList* recent() const { return recent_; }
    dashboard::RowList* followUps() const { return followUps_; }
    dashboard::RowList* stockWatch() const { return stock_; }
    // The quick action of that label, or null when it is not offered.
    dashboard::ActionRow* quickAction(const QString& label) const;
    dashboard::DashboardExtras* extras() const { return extras_; }
    dashboard::EntryFiguresAside* entryFigures() const { return entryFigures_; }
    StatTile* count(int index) const { return counts_.value(index); }

private:
    QWidget* buildErrorRow();
    QWidget* buildHeader();
    QWidget* buildKpis();
    QWidget* buildActivity(const DashboardOpeners& openers);
    QWidget* buildFollowUps();
    QWidget* buildGlance();
    void refresh();
    void open(const QString& slug) const;
    std::function<void()> opening(const QString& slug) const;

    // Shared ownership: the store lives at least as long as this view holds it.
    std::shared_ptr<DemoStore> store_;
    dashboard::OpenSection onOpenSection_;
    // This pointer and the next have no initializer and must be set by the constructor; those
    // after them start as null, which their accessors return until the part is made.
    DashboardLoader* loader_;
    dashboard::EntryFiguresAside* entryFigures_;
    QWidget* errorRow_ = nullptr;
    InlineNotice* errorNotice_ = nullptr;
    AppButton* retry_ = nullptr;
    PageHeader* header_ = nullptr;
    QList<KpiCard*> kpis_;
    dashboard::KpiGrid* kpiGrid_ = nullptr;
    dashboard::RowList* recent_ = nullptr;
    QList<dashboard::ActionRow*> quickActions_;
    dashboard::RowList* followUps_ = nullptr;
    dashboard::RowList* stock_ = nullptr;
    dashboard::DashboardExtras* extras_ = nullptr;
    QList<StatTile*> counts_;
};
