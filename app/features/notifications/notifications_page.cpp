/*
 * Shows the notification centre's notices with filters and actions. State flows one way: a change
 * in the centre or in a filter leads to refresh, which derives the whole page again from center_
 * and filter_. Buttons and rows do not edit the list themselves; they start asynchronous calls on
 * the centre, whose changed signal brings the result back. Rows are kept and refilled rather than
 * rebuilt. The centre may be absent, in which case the page shows an empty list and the actions do
 * nothing.
 */
#include "features/notifications/notifications_page.h"

#include "features/notifications/notice_row.h"
#include "features/notifications/notifications.h"
#include "i18n/i18n.h"
#include "state/notification_center.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/dialog.h"
#include "ui/dropdown.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/focus_rule.h"
#include "ui/inline_banner.h"
#include "ui/inline_notice.h"
#include "ui/overlay_chrome.h"
#include "ui/page_header.h"
#include "ui/segmented_tabs.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

using notices::NoticeRow;
using notices::ReadFilter;

namespace {

constexpr int kSearchWidth = 260;
constexpr int kTypeWidth = 190;
constexpr int kProgressHeight = 3;

}  // namespace

// Builds the header, the status strips and the card first, since refresh reaches into all of them.
NotificationsPage::NotificationsPage(OpenResult onOpenResult, QWidget* parent)
    : QWidget(parent), center_(NotificationCenter::instanceHandle()), onOpenResult_(std::move(onOpenResult))
{
    setObjectName(QStringLiteral("section-notifications"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);
    column->addWidget(buildHeader());

    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("notificationsProgress"));
    progress_->setRange(0, 0);  // indeterminate
    progress_->setTextVisible(false);
    progress_->setFixedHeight(kProgressHeight);
    column->addWidget(progress_);
    error_ = new InlineNotice(UiText(), BadgeTone::danger);
    error_->setObjectName(QStringLiteral("notificationsError"));
    column->addWidget(error_);
    unread_ = new InlineBanner(UiText(), BadgeTone::brand, AppIcon("notifications_active"));
    unread_->setObjectName(QStringLiteral("notificationsUnread"));
    column->addWidget(unread_);

    column->addWidget(buildCard());
    column->addSpacing(AppSpacing::s14 - AppSpacing::s16);
    auto* note = new Tr(u"Notifications update live, with automatic reconnect and periodic sync.", AppText::caption());
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);

    // The page is the connection's context object, so Qt drops the connection when the page is
    // destroyed and the centre cannot call into a deleted page.
    if (center_)
        connect(center_.get(), &NotificationCenter::changed, this, [this] { refresh(); });
    // Subtitle, tab labels and banner text are put together in refresh, so a change of language
    // has to run it again. It is registered last because every widget refresh touches must exist
    // by then.
    retranslate(this, [this] { refresh(); });
}

QWidget* NotificationsPage::buildHeader()
{
    header_ = new PageHeader(u"Notifications");
    markAll_ = new AppButton(u"Mark all read", AppButtonVariant::secondary, AppButtonSize::md);
    markAll_->setObjectName(QStringLiteral("notificationsMarkAll"));
    markAll_->setIcon(AppIcon("done_all"));
    clearAll_ = new AppButton(u"Clear all", AppButtonVariant::secondary, AppButtonSize::md);
    clearAll_->setObjectName(QStringLiteral("notificationsClearAll"));
    clearAll_->setIcon(AppIcon("cleaning_services", IconStyle::outlined));
    header_->setActions({markAll_, clearAll_});
    return header_;
}

// The three filter controls work alike: each copies filter_, changes its own field and passes the
// copy to setFilter, so the other two fields keep their values.
QWidget* NotificationsPage::buildCard()
{
    search_ = new AppSearchField;
    search_->setObjectName(QStringLiteral("notificationsSearch"));
    search_->setHint(u"Search notifications");
    search_->setWidth(kSearchWidth);
    connect(search_, &AppSearchField::changed, this, [this](const QString& text) {
        notices::Filter next = filter_;
        next.query = text;
        setFilter(next);
    });
    // Starts without options because the tabs carry counts; refresh supplies them.
    readTabs_ = new SegmentedTabs<ReadFilter>({}, filter_.read, [this](ReadFilter read) {
        notices::Filter next = filter_;
        next.read = read;
        setFilter(next);
    });
    readTabs_->setObjectName(QStringLiteral("notificationsReadTabs"));
    type_ = new AppDropdown<NoticeType>;
    type_->setObjectName(QStringLiteral("notificationsType"));
    type_->setFixedWidth(kTypeWidth);
    // The empty optional stands for "All types" and comes first. The other entries follow the
    // order of kTypes.
    std::vector<std::optional<NoticeType>> types{std::nullopt};
    for (NoticeType type : notices::kTypes)
        types.push_back(type);
    type_->setValue(std::nullopt);
    // Item labels are made again when the language changes. The lambda holds its own copy of the
    // types, as the local list is gone by then.
    retranslate(type_, [type = type_, types] {
        type->setItems(types, [](const std::optional<NoticeType>& t) {
            return UiText(t ? noticeTypeLabel(*t) : QStringLiteral("All types"));
        });
    });
    type_->setOnChanged([this](const std::optional<NoticeType>& type) {
        notices::Filter next = filter_;
        next.type = type;
        setFilter(next);
    });
    bar_ = new FilterBar({search_, readTabs_, type_});
    bar_->setObjectName(QStringLiteral("notificationsFilters"));
    bar_->setPlain(true);
    bar_->setContentsMargins(AppSpacing::s12, AppSpacing::s10, AppSpacing::s12, AppSpacing::s10);

    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar_);
    column->addWidget(overlay_chrome::divider());
    auto* listHost = new QWidget;
    list_ = new QVBoxLayout(listHost);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    column->addWidget(listHost);
    empty_ = new EmptyState(u"No notifications", AppIcon("notifications_none"));
    empty_->setObjectName(QStringLiteral("notificationsEmpty"));
    column->addWidget(empty_);

    auto* card = new AppCard(inner, QMargins());
    card->setColor(AppColors::surface);
    card->setBorderColor(AppColors::border);
    card->setClip(true);
    return card;
}

void NotificationsPage::setFilter(notices::Filter filter)
{
    filter_ = std::move(filter);
    refresh();
}

// Sets the two controls back by hand and then the filter as a whole. The read tabs need no call
// here: refresh hands them filter_.read, which is "all" again after setFilter.
void NotificationsPage::clearFilters()
{
    search_->setText(QString());
    type_->setValue(std::nullopt);
    setFilter({});
}

// Asks for visibility relative to the page. isVisible() would be false for every row while the
// page itself is not on screen.
QList<NoticeRow*> NotificationsPage::shownRows() const
{
    QList<NoticeRow*> shown;
    for (NoticeRow* row : rows_)
        if (row->isVisibleTo(this))
            shown.append(row);
    return shown;
}

// Brings every part of the page in line with the centre and the filter. It can run at any time and
// as often as needed, because it starts from the current state and not from what changed.
void NotificationsPage::refresh()
{
    const QList<AppNotice> all = center_ ? center_->items() : QList<AppNotice>();
    const int total = int(all.size());
    const int unread = center_ ? center_->unreadCount() : 0;

    header_->setSubtitle(UiText::asIs(notices::headerSubtitle(total, unread)));
    // With no notices the button gets an empty function, so the confirmation cannot be opened for
    // an empty list.
    clearAll_->setOnPressed(total == 0 ? std::function<void()>() : [this] { confirmClear(); });
    progress_->setVisible(center_ && center_->loading());
    const std::optional<QString> error = center_ ? center_->error() : std::nullopt;
    error_->setVisible(error.has_value());
    error_->setMessage(UiText(error.value_or(QString())));
    unread_->setVisible(unread > 0);
    unread_->setMessage(notices::unreadBanner(unread));

    // The counts cover all notices, not those left by the type and the query, so they stay the
    // same while the user types.
    readTabs_->setOptions(
        {{ReadFilter::all, u"All", std::nullopt, total}, {ReadFilter::unread, u"Unread", std::nullopt, unread}},
        filter_.read);
    bar_->setOnClear(notices::active(filter_) ? std::function<void()>([this] { clearFilters(); })
                                              : std::function<void()>());

    const QList<AppNotice> shown = notices::shownNotices(all, filter_);
    // The list of rows grows and never shrinks; surplus rows are hidden below. A divider goes in
    // before each row but the first, so n rows have n - 1 dividers. Going from 2 rows to 4 notices
    // adds divider, row, divider, row and ends with 4 rows and 3 dividers.
    while (rows_.size() < shown.size()) {
        if (!rows_.isEmpty()) {
            QWidget* line = overlay_chrome::divider();
            list_->addWidget(line);
            dividers_.append(line);
        }
        auto* row = new NoticeRow;
        row->setObjectName(QStringLiteral("noticeRow"));
        list_->addWidget(row);
        rows_.append(row);
    }
    // The actions are stored in widgets and called later, so they reach the page through this
    // guard and not through a bare pointer.
    UiGuard<NotificationsPage> page(this);
    for (int i = 0; i < rows_.size(); ++i) {
        NoticeRow* row = rows_[i];
        const bool visible = i < shown.size();
        // Divider i - 1 lies directly above row i and shares its visibility. With 4 rows and 2
        // notices, only the divider between the first two rows remains and none trails below the
        // list.
        if (i > 0)
            dividers_[i - 1]->setVisible(visible);
        row->setVisible(visible);
        if (!visible)
            continue;
        // A copy, because the actions below outlive the local list of shown notices.
        const AppNotice notice = shown[i];
        const QString id = notice.id;
        // The actions are bound again on every refresh, as filtering or a new notice can put a
        // different one in this slot. A row that kept its old actions would mark or delete the
        // wrong notice.
        row->setNotice(notice,
                       {
                           .onOpen = page.bind([notice](NotificationsPage& p) { p.openNotice(notice); }),
                           .onMarkRead = page.bind([id](NotificationsPage& p) {
                               p.run([center = p.center_, id]() -> QCoro::Task<> { co_await center->markRead(id); });
                           }),
                           .onDelete = page.bind([id](NotificationsPage& p) {
                               p.run([center = p.center_, id]() -> QCoro::Task<> { co_await center->delete_(id); });
                           }),
                       });
    }
    empty_->setVisible(shown.isEmpty());
    // Turned off with the focus on it, "Mark all read" would hand the focus on to "Clear all",
    // where one key asks to erase everything: the list takes it first.
    if (unread == 0 && markAll_->hasFocus())
        focus_rule::give(listControl());
    markAll_->setOnPressed(unread == 0 ? std::function<void()>() : [this] {
        if (!center_)
            return;
        // Pressed again while it runs, it does nothing: one request.
        runUiAction(this, [center = center_]() -> QCoro::Task<> { co_await center->markAllRead(); },
                    {.key = QStringLiteral("markAllRead")});
    });
    // Tells an empty list from one the filters emptied: with 5 notices and no match the text
    // points to the filters, with none at all it says the user is caught up.
    if (total > 0) {
        empty_->setTitle(u"No notifications match");
        empty_->setMessage(u"Change the filters to see more.");
    } else {
        empty_->setTitle(u"No notifications");
        empty_->setMessage(u"You're all caught up!");
    }
}

// Where focus goes when "Mark all read" loses its action: the first visible row or, without one,
// the search field. It reads the rows' visibility, so refresh calls it only after updating the
// rows.
QWidget* NotificationsPage::listControl() const
{
    const QList<NoticeRow*> shown = shownRows();
    if (!shown.isEmpty())
        return shown.first();
    return search_->editor();
}

// Starts an action on the centre, or drops it when there is no centre. This check is why the
// coroutines passed in may use center without testing it. Because actions are not exclusive, a
// second notice can be deleted while the first deletion is still running.
void NotificationsPage::run(std::function<QCoro::Task<>()> action)
{
    if (!center_)
        return;
    // No busy flag: every action runs, also while another one does.
    runUiAction(this, std::move(action), {.exclusive = false});
}

void NotificationsPage::openNotice(const AppNotice& notice)
{
    // Marked read on the service also when it already is; the record opens without waiting.
    run([center = center_, id = notice.id]() -> QCoro::Task<> { co_await center->markRead(id); });
    const std::optional<notices::Link> link = notices::linkOf(notice);
    // A notice without a link is only marked read. With no centre the marking is skipped, but the
    // record still opens.
    if (link && onOpenResult_)
        onOpenResult_(link->slug, link->id);
}

void NotificationsPage::confirmClear()
{
    UiGuard<NotificationsPage> page(this);
    ConfirmDialogRequest request;
    request.title = u"Clear all notifications?";
    request.message = u"This will permanently delete all your notifications.";
    request.confirmLabel = u"Clear";
    request.danger = true;
    // The page can be destroyed while the dialog or the request is pending, so the guard is tested
    // after each wait before the page is used. The centre is held through its own handle and does
    // not depend on the page.
    run([page, center = center_, request]() -> QCoro::Task<> {
        const bool confirmed = co_await showConfirmDialog(page.get(), request);
        if (!confirmed || !page)
            co_return;
        // The success message comes after this wait, so it is not shown before the deletion has
        // finished; an exception thrown here skips it.
        co_await center->clearAll();
        if (page)
            AppToast::success(page.get(), u"Notifications cleared.");
    });
}

// Returns a plain QWidget, so callers need only the small header and not the page's class. The
// parent, if given, owns the page.
QWidget* notificationsPage(QWidget* parent, std::function<void(const QString& slug, const QString& id)> onOpenResult)
{
    return new NotificationsPage(std::move(onOpenResult), parent);
}
