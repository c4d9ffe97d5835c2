#pragma once

#include "features/notifications/notices_model.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class AppButton;
class AppSearchField;
class EmptyState;
class FilterBar;
class InlineBanner;
class InlineNotice;
class NotificationCenter;
class PageHeader;
class QProgressBar;
class QVBoxLayout;
class SegmentedTabsBase;
template <typename T>
class AppDropdown;
template <typename T>
class SegmentedTabs;

namespace notices {
class NoticeRow;
}

// The notifications section: the centre's notices, narrowed by text, read state and type, with
// marking read, deleting and opening the record a notice points to. Actions may overlap; the list
// changes when the centre notifies, after the service accepted.
class NotificationsPage : public QWidget {
    Q_OBJECT
public:
    using OpenResult = std::function<void(const QString& slug, const QString& id)>;

    explicit NotificationsPage(OpenResult onOpenResult, QWidget* parent = nullptr);

    const notices::Filter& filter() const { return filter_; }
    PageHeader* header() const { return header_; }
    AppButton* markAllButton() const { return markAll_; }
    AppButton* clearAllButton() const { return clearAll_; }
    QProgressBar* progress() const { return progress_; }
    InlineNotice* errorBanner() const { return error_; }
    InlineBanner* unreadBanner() const { return unread_; }
    AppSearchField* search() const { return search_; }
    SegmentedTabs<notices::ReadFilter>* readTabs() const { return readTabs_; }
    AppDropdown<NoticeType>* typeFilter() const { return type_; }
    FilterBar* filterBar() const { return bar_; }
    QList<notices::NoticeRow*> shownRows() const;
    EmptyState* emptyState() const { return empty_; }

private:
    QWidget* buildHeader();
    QWidget* buildCard();
    void refresh();
    // The first notice shown, else the search field: where the focus goes from a header button.
    QWidget* listControl() const;
    void setFilter(notices::Filter filter);
    void clearFilters();
    void run(std::function<QCoro::Task<>()> action);
    void openNotice(const AppNotice& notice);
    void confirmClear();

    std::shared_ptr<NotificationCenter> center_;
    OpenResult onOpenResult_;
    notices::Filter filter_;
    PageHeader* header_ = nullptr;
    AppButton* markAll_ = nullptr;
    AppButton* clearAll_ = nullptr;
    QProgressBar* progress_ = nullptr;
    InlineNotice* error_ = nullptr;
    InlineBanner* unread_ = nullptr;
    AppSearchField* search_ = nullptr;
    SegmentedTabs<notices::ReadFilter>* readTabs_ = nullptr;
    AppDropdown<NoticeType>* type_ = nullptr;
    FilterBar* bar_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QList<notices::NoticeRow*> rows_;
    QList<QWidget*> dividers_;
    EmptyState* empty_ = nullptr;
};
