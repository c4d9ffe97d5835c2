/*
 * Builds the dashboard screen and keeps it in step with its data. The constructor creates the
 * panels once, connects the store, the summary loader, the entry figures and language changes to
 * refresh(), and then starts the first load. refresh() computes the figures anew and writes them
 * into the existing widgets, so the build functions must have set the members it uses before it
 * runs. The two balance cards prefer the service's summary and fall back to the store's totals,
 * while the other figures come from the store and its entries. A store change redraws at once and
 * also schedules a delayed reload.
 */
#include "features/dashboard/dashboard_view.h"

#include "core/stall_watch.h"
#include "features/dashboard/dashboard_extras.h"
#include "features/dashboard/dashboard_loader.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/entry_figures_aside.h"
#include "features/dashboard/kpi_grid.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/app_panel.h"
#include "ui/empty_state.h"
#include "ui/flow_layout.h"
#include "ui/inline_notice.h"
#include "ui/kpi_card.h"
#include "ui/page_header.h"
#include "ui/stat_tile.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/wide_row.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dashboard {

// Creates all rows up front, hidden, with the empty state after them; setRows only fills, shows
// and hides them, so a refresh creates and destroys no widgets.
RowList::RowList(int limit, const QString& emptyTitle, AppIcon emptyIcon, QWidget* parent)
    : QWidget(parent), empty_(new EmptyState(UiText(emptyTitle), emptyIcon))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s2);
    for (int i = 0; i < limit; ++i) {
        auto* row = new ListRow;
        row->hide();
        column->addWidget(row);
        rows_.append(row);
    }
    empty_->setCompact(true);
    column->addWidget(empty_);
}

// Fills the rows in order and hides the rest: with a limit of 5 and 2 looks, rows 0 and 1 show and
// rows 2 to 4 are hidden. Looks beyond the limit are ignored. All filled rows share onTap, which
// is not told which row was pressed.
void RowList::setRows(const QList<ListRow::Look>& looks, std::function<void()> onTap)
{
    for (int i = 0; i < rows_.size(); ++i) {
        ListRow* row = rows_[i];
        if (i < looks.size()) {
            row->setLook(looks[i]);
            row->setOnTap(onTap);
        }
        row->setVisible(i < looks.size());
    }
    empty_->setVisible(looks.isEmpty());
}

int RowList::shownRows() const
{
    // Counts rows that would show if the list itself did, so the result holds while the screen is
    // hidden.
    return int(std::count_if(rows_.begin(), rows_.end(), [this](ListRow* r) { return r->isVisibleTo(this); }));
}

namespace {

QWidget* panelRow(QWidget* left, int leftShare, QWidget* right, int rightShare)
{
    auto* row = new WideRow(kPanelsWide, AppSpacing::s16);
    row->addWidget(left, leftShare);
    row->addWidget(right, rightShare);
    return row;
}

AppButton* forwardButton(const UiText& label, const QString& objectName, std::function<void()> onPressed)
{
    auto* button = new AppButton(label, AppButtonVariant::ghost, AppButtonSize::sm);
    button->setObjectName(objectName);
    button->setTrailingIcon(AppIcon("arrow_forward"));
    button->setOnPressed(std::move(onPressed));
    return button;
}

// A party's name as it is (a party called "Cash" is not the word "Cash"); a gone one's in words.
QString partyTitle(const QString& name)
{
    // The translated words become a plain string here, so after a language change they are renewed
    // only by the refresh() registered with retranslate.
    return name.isEmpty() ? trText(QStringLiteral("Unknown party")) : name;
}

ListRow::Look activityLook(const ActivityRow& row)
{
    // The braces fill ListRow::Look by position: icon, colour, title, subtitle, value, badge.
    // Subtitle and value have the same type, so swapping them in the struct would still compile
    // and show them in each other's place.
    return {row.increases ? AppIcon("arrow_upward") : AppIcon("arrow_downward"),
            row.increases ? AppColors::warning : AppColors::success,
            partyTitle(row.title),
            UiText(u"%1 · %2").arg(UiText(row.kindLabel)).arg(formatDate(row.date)),
            UiText::asIs(formatMoney(row.amount)),
            std::nullopt};
}

ListRow::Look followUpLook(const FollowUpRow& row)
{
    const UiText when = row.overdue ? UiText(u"Overdue") : UiText(u"Due");
    return {row.overdue ? AppIcon("priority_high") : AppIcon("schedule"),
            row.overdue ? AppColors::danger : AppColors::success,
            partyTitle(row.title),
            UiText(u"%1 · %2").arg(when).arg(formatDate(row.scheduledAt)),
            UiText::asIs(formatMoney(row.amount)),
            row.overdue ? std::optional<UiText>(u"Overdue") : std::nullopt};
}

ListRow::Look stockLook(const StockRow& row)
{
    return {AppIcon("inventory_2", IconStyle::outlined),
            AppColors::danger,
            row.name,
            UiText(u"%1 · Alert at %2").arg(UiText(row.category)).arg(row.lowStockAt),
            UiText(u"%1 left").arg(row.stock),
            std::nullopt};
}

}  // namespace

}  // namespace dashboard

using namespace dashboard;

// store_ must be declared before entryFigures_ in the class: members are initialised in
// declaration order, and the figures are given store_ because the parameter has been moved from by
// then. The loader is a child of the view and is deleted with it.
DashboardWorkspaceView::DashboardWorkspaceView(std::shared_ptr<DemoStore> store, OpenSection onOpenSection,
                                               DashboardOpeners openers, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      onOpenSection_(std::move(onOpenSection)),
      loader_(new DashboardLoader(this)),
      entryFigures_(new EntryFiguresAside(store_, this))
{
    setObjectName(QStringLiteral("section-dashboard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildErrorRow());
    column->addWidget(buildHeader());
    column->addSpacing(AppSpacing::s20);
    column->addWidget(buildKpis());
    column->addSpacing(AppSpacing::s20);
    column->addWidget(buildActivity(openers));
    column->addSpacing(AppSpacing::s16);
    column->addWidget(buildFollowUps());
    column->addSpacing(AppSpacing::s16);
    extras_ = new DashboardExtras(store_, entryFigures_, onOpenSection_, openers);
    column->addWidget(extras_);
    column->addSpacing(AppSpacing::s16);
    column->addWidget(buildGlance());
    column->addStretch(1);

    // The screen redraws on each change, but the service is asked again only once changes pause
    // for the loader's delay, 400 ms by default: ten changes in quick succession mean ten redraws
    // and one load. Passing this as the context ends the connection with the view, even if the
    // store lives on.
    connect(store_.get(), &DemoStore::changed, this, [this] {
        refresh();
        loader_->scheduleReload();
    });
    connect(loader_, &DashboardLoader::changed, this, [this] { refresh(); });
    connect(entryFigures_, &EntryFiguresAside::ready, this, [this] { refresh(); });
    retranslate(this, [this] { refresh(); });
    // Started last, so the widgets and connections that refresh() relies on are in place before an
    // answer can arrive.
    loader_->load();
}

void DashboardWorkspaceView::open(const QString& slug) const
{
    // With no callback set, the shortcuts built by opening() do nothing; calling an empty
    // std::function would throw.
    if (onOpenSection_)
        onOpenSection_(slug);
}

std::function<void()> DashboardWorkspaceView::opening(const QString& slug) const
{
    // Captures the view, not the callback, so the returned function must not outlive the view. The
    // slug is copied and may be a temporary.
    return [this, slug] { open(slug); };
}

QWidget* DashboardWorkspaceView::buildErrorRow()
{
    errorRow_ = new QWidget;
    auto* row = new QHBoxLayout(errorRow_);
    // The gap below belongs to the row, not to the column, so it disappears with the row when
    // there is no error.
    row->setContentsMargins(0, 0, 0, AppSpacing::s12);
    row->setSpacing(AppSpacing::s12);
    errorNotice_ = new InlineNotice(UiText(), BadgeTone::danger);
    errorNotice_->setObjectName(QStringLiteral("dashboardError"));
    row->addWidget(errorNotice_, 1);
    retry_ = new AppButton(u"Retry", AppButtonVariant::secondary, AppButtonSize::md);
    retry_->setObjectName(QStringLiteral("dashboardRetry"));
    // Loads at once, without the reload delay. The notice stays up meanwhile, since only a
    // successful load clears the error.
    retry_->setOnPressed([this] { loader_->load(); });
    row->addWidget(retry_, 0, Qt::AlignVCenter);
    errorRow_->hide();
    return errorRow_;
}

QWidget* DashboardWorkspaceView::buildHeader()
{
    header_ = new PageHeader(UiText());
    header_->setSubtitle(u"Your business snapshot");
    auto* reports = new AppButton(u"View reports", AppButtonVariant::secondary, AppButtonSize::md);
    reports->setObjectName(QStringLiteral("dashboardViewReports"));
    reports->setIcon(AppIcon("assessment", IconStyle::outlined));
    reports->setOnPressed(opening(QStringLiteral("reports")));
    header_->setActions({reports});
    return header_;
}

QWidget* DashboardWorkspaceView::buildKpis()
{
    // The order is tied to refresh(), which sets values by index: 0 for receivable, 1 for payable,
    // 2 for open reminders, 3 for low stock. Moving or inserting a card here needs the same change
    // there.
    const struct {
        const char* label;
        const char* caption;
        AppIcon icon;
        QColor accent;
        const char* opens;
    } cards[] = {
        {"You will get", "From customer balances", AppIcon("south_west"), AppColors::success, "ledger"},
        {"You will give", "To supplier balances", AppIcon("north_east"), AppColors::warning, "ledger"},
        {"Open reminders", "Follow-ups to review", AppIcon("event_note", IconStyle::outlined), AppColors::info,
         "reminders"},
        {"Low stock", "Products need attention", AppIcon("inventory_2", IconStyle::outlined), AppColors::danger,
         "products"},
    };
    for (const auto& c : cards) {
        auto* card = new KpiCard(UiText(QString::fromLatin1(c.label)), UiText(), c.icon, c.accent);
        card->setObjectName(QStringLiteral("dashboardKpi"));
        card->setCaption(UiText(QString::fromLatin1(c.caption)));
        card->setOnTapped(opening(QString::fromLatin1(c.opens)));
        kpis_.append(card);
    }
    // Created after the loop because it is handed the finished list of cards.
    kpiGrid_ = new KpiGrid(kpis_);
    return kpiGrid_;
}

QWidget* DashboardWorkspaceView::buildActivity(const DashboardOpeners& openers)
{
    recent_ = new RowList(kRecentRows, QStringLiteral("No transactions recorded yet"), AppIcon("receipt_long"));
    recent_->setObjectName(QStringLiteral("dashboardRecent"));
    auto* recentPanel = new AppPanel(u"Recent activity", recent_);
    recentPanel->setSubtitle(u"Latest synced ledger entries");
    recentPanel->setTrailing(forwardButton(u"View transactions", QStringLiteral("dashboardViewTransactions"),
                                           opening(QStringLiteral("transactions"))));

    auto* actions = new QWidget;
    auto* column = new QVBoxLayout(actions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s2);
    const auto add = [&](AppIcon icon, const char* label, std::function<void()> onTap) {
        // An empty function means the action is not available, and the row is left out of both the
        // panel and quickActions_.
        if (!onTap)
            return;
        auto* row = new ActionRow(icon, UiText(QString::fromLatin1(label)), false, std::move(onTap));
        row->setObjectName(QStringLiteral("dashboardQuickAction"));
        column->addWidget(row);
        quickActions_.append(row);
    };
    // A form whose opener is not connected has no row.
    const auto form = [this](const std::function<void(QWidget*)>& show) -> std::function<void()> {
        if (!show)
            return {};
        return [this, show] { show(this); };
    };
    // The helper borrows openers and lives only during this call, but the function it returns
    // holds its own copy of the opener, because the row keeps that function after the reference is
    // gone.
    const auto party = [this, &openers](PartyKind kind) -> std::function<void()> {
        if (!openers.partyForm)
            return {};
        return [this, show = openers.partyForm, kind] { show(this, kind); };
    };
    add(AppIcon("person_add", IconStyle::outlined), "Add customer", party(PartyKind::customer));
    add(AppIcon("add_card", IconStyle::outlined), "Record transaction", form(openers.entryForm));
    add(AppIcon("receipt_long", IconStyle::outlined), "Create draft bill", form(openers.billForm));
    add(AppIcon("alarm_add", IconStyle::outlined), "Set reminder", form(openers.reminderForm));
    add(AppIcon("add_box", IconStyle::outlined), "Add product", form(openers.productForm));
    add(AppIcon("storefront", IconStyle::outlined), "Add supplier", party(PartyKind::supplier));
    add(AppIcon("request_quote", IconStyle::outlined), "Create estimate", form(openers.estimateForm));
    // opening() never returns an empty function, so this row and the two after it are present
    // whichever openers are set.
    add(AppIcon("description", IconStyle::outlined), "Bills & invoices", opening(QStringLiteral("bills")));
    add(AppIcon("send", IconStyle::outlined), "Request payment", opening(QStringLiteral("payments")));
    add(AppIcon("warning_amber"), "Defaulters", opening(QStringLiteral("defaulters")));
    auto* actionsPanel = new AppPanel(u"Quick actions", actions);
    actionsPanel->setSubtitle(u"Add a business record");
    return panelRow(recentPanel, 3, actionsPanel, 2);
}

QWidget* DashboardWorkspaceView::buildFollowUps()
{
    // figuresOf cuts its list with the same constant, so every follow-up it delivers has a row
    // here.
    followUps_ = new RowList(kFollowUpRows, QStringLiteral("No open reminders"), AppIcon("event_available"));
    followUps_->setObjectName(QStringLiteral("dashboardFollowUps"));
    auto* followPanel = new AppPanel(u"Upcoming follow-ups", followUps_);
    followPanel->setSubtitle(u"Open reminders, earliest first");
    followPanel->setTrailing(
        forwardButton(u"All reminders", QStringLiteral("dashboardAllReminders"), opening(QStringLiteral("reminders"))));

    stock_ = new RowList(kStockRows, QStringLiteral("All products are above their alert level"),
                         AppIcon("inventory_2", IconStyle::outlined));
    stock_->setObjectName(QStringLiteral("dashboardStockWatch"));
    auto* stockPanel = new AppPanel(u"Stock watch", stock_);
    stockPanel->setSubtitle(u"Items at or below their low-stock level");
    stockPanel->setTrailing(forwardButton(u"Open inventory", QStringLiteral("dashboardOpenInventory"),
                                          opening(QStringLiteral("products"))));
    return panelRow(followPanel, 1, stockPanel, 1);
}

QWidget* DashboardWorkspaceView::buildGlance()
{
    auto* tiles = new QWidget;
    auto* flow = new FlowLayout(AppSpacing::s32 + AppSpacing::s4, AppSpacing::s18, tiles);
    flow->setContentsMargins(0, 0, 0, 0);
    // The tiles are matched by position with the counts array in refresh(), so both must keep the
    // same order.
    const struct {
        const char* label;
        const char* opens;
    } counts[] = {
        {"Customers", "ledger"},           {"Suppliers", "ledger"},  {"Draft documents", "bills"},
        {"Recorded payments", "payments"}, {"Products", "products"},
    };
    for (const auto& c : counts) {
        auto* tile = new StatTile(UiText(QString::fromLatin1(c.label)), UiText());
        tile->setObjectName(QStringLiteral("dashboardCount"));
        tile->setOnTap(opening(QString::fromLatin1(c.opens)));
        flow->addWidget(tile);
        counts_.append(tile);
    }
    auto* panel = new AppPanel(u"Workspace at a glance", tiles);
    panel->setSubtitle(u"Counts from your account");
    return panel;
}

// Compares the English text rather than the shown one, so the lookup does not depend on the
// current language. An action left out for want of an opener gives nullptr.
ActionRow* DashboardWorkspaceView::quickAction(const QString& label) const
{
    for (ActionRow* row : quickActions_)
        if (row->title()->english() == label)
            return row;
    return nullptr;
}

void DashboardWorkspaceView::refresh()
{
    const stall_watch::Scope watched("dashboard figures");
    // One instant serves the whole pass, so the entry figures and the overdue marks agree on the
    // day even if midnight passes meanwhile.
    const QDateTime now = platform::clock().now();
    const Figures figures = figuresOf(*store_, now, entryFigures_->of(now));
    const DashboardLoader& loaded = *loader_;

    // An error and a summary can be present together: after a failed reload the notice shows while
    // the cards keep the last good amounts.
    errorRow_->setVisible(loaded.error().has_value());
    if (loaded.error())
        errorNotice_->setMessage(UiText(u"Could not refresh dashboard: %1").arg(UiText(*loaded.error())));
    header_->titleLabel()->setText(UiText(u"Good day, %1").arg(firstName(store_->ownerName())));

    // A service amount wins over the store's total even when it is 0: youWillGet with amount 0
    // shows zero, while a missing or non-numeric amount shows receivable().
    kpis_[0]->setValue(
        UiText::asIs(formatMoney(summaryAmount(loaded.summary(), QStringLiteral("youWillGet"), store_->receivable()))));
    kpis_[1]->setValue(
        UiText::asIs(formatMoney(summaryAmount(loaded.summary(), QStringLiteral("youWillGive"), store_->payable()))));
    kpis_[2]->setValue(UiText::asIs(QString::number(figures.openReminders)));
    kpis_[3]->setValue(UiText::asIs(QString::number(figures.lowStock)));

    QList<ListRow::Look> looks;
    for (const ActivityRow& row : figures.recent)
        looks.append(activityLook(row));
    // Called for an empty list too, since setRows then hides the rows of the previous pass and
    // brings up the empty state.
    recent_->setRows(looks, opening(QStringLiteral("transactions")));
    looks.clear();
    for (const FollowUpRow& row : figures.followUps)
        looks.append(followUpLook(row));
    followUps_->setRows(looks, opening(QStringLiteral("reminders")));
    looks.clear();
    for (const StockRow& row : figures.stockWatch)
        looks.append(stockLook(row));
    stock_->setRows(looks, opening(QStringLiteral("products")));

    const int counts[] = {figures.counts.customers, figures.counts.suppliers, figures.counts.draftDocuments,
                          figures.counts.recordedPayments, figures.counts.products};
    // The loop is bounded by the tiles, so the array above needs a number for each: a sixth tile
    // in buildGlance() without a sixth number here would read past its end.
    for (int i = 0; i < counts_.size(); ++i)
        counts_[i]->setValue(UiText::asIs(QString::number(counts[i])));
}

QWidget* dashboardWorkspaceView(QWidget* parent, std::shared_ptr<DemoStore> store, OpenSection onOpenSection,
                                DashboardOpeners openers)
{
    // The parent owns the returned view; with a null parent the caller has to delete it.
    return new DashboardWorkspaceView(std::move(store), std::move(onOpenSection), std::move(openers), parent);
}
