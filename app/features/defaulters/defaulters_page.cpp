/*
 * Builds the defaulters section and keeps it in step with the store. Filter changes from the tabs,
 * the dropdown and the tapped cards pass through `setFilters`, while typing writes the query
 * directly; both end in `refresh`, which recomputes the figures, the party index and the rows from
 * the store's whole report list. The widgets are made once in the constructor, and the cards are
 * matched to their figures by position, so the build order and the model's order have to agree.
 * Sheets and dialogs run as detached coroutines that may outlast the page, which is why the
 * deletion checks its page pointer again after waiting.
 */
#include "features/defaulters/defaulters_page.h"

#include "core/detached_task.h"
#include "features/defaulters/defaulter_detail.h"
#include "features/defaulters/defaulters.h"
#include "features/defaulters/defaulter_search.h"
#include "features/defaulters/defaulters_table.h"
#include "i18n/i18n.h"
#include "state/defaulter_actions.h"
#include "state/defaulter_meta.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/accessibility.h"
#include "ui/app_card.h"
#include "ui/dialog.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/kpi_card.h"
#include "ui/kpi_row.h"
#include "ui/list_card.h"
#include "ui/money_text.h"
#include "ui/page_header.h"
#include "ui/status_badge.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace defaulters {
namespace {

constexpr int kSearchWidth = 280;
constexpr int kSeverityFieldWidth = 170;

// The values are positions in `kpiCards_`, so their order has to stay that of the cards given to
// the `KpiRow` and of the list filled from it.
enum Kpi { activeKpi, owedKpi, resolvedKpi, legalKpi };

}  // namespace

DefaultersWorkspaceView::DefaultersWorkspaceView(std::shared_ptr<DemoStore> store, OpenLedger onOpenLedger,
                                                 RegistryOpeners openers, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), onOpenLedger_(std::move(onOpenLedger)), openers_(std::move(openers))
{
    setObjectName(QStringLiteral("section-defaulters"));
    const UiGuard<DefaultersWorkspaceView> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new PageHeader(u"Defaulters");
    header_->setSubtitle(u"Track overdue accounts from your own records.");
    header_->setBreadcrumbs({u"Khata", u"Defaulters"});
    // Without an opener `declare_` stays null and the header gets no action, so callers of
    // `declareButton()` have to expect null.
    if (openers_.declare) {
        declare_ = new AppButton(u"Declare defaulter", AppButtonVariant::primary, AppButtonSize::md);
        declare_->setObjectName(QStringLiteral("defaultersDeclare"));
        declare_->setIcon(AppIcon("person_add"));
        declare_->setOnPressed(self.bind([](DefaultersWorkspaceView& page) { page.declare(std::nullopt); }));
        header_->setActions({declare_});
    }
    column->addWidget(header_);

    column->addSpacing(AppSpacing::s20);
    // Starts without options: the labels and counts arrive with the first `refresh`, through
    // `refreshTabs`.
    tabs_ = new SegmentedTabs<RegistryTab>(
        {}, RegistryTab::reports, self.bind([](DefaultersWorkspaceView& page, RegistryTab tab) { page.setTab(tab); }));
    tabs_->setObjectName(QStringLiteral("defaultersTabs"));
    auto* tabsRow = new QHBoxLayout;
    tabsRow->addWidget(tabs_);
    tabsRow->addStretch(1);
    column->addLayout(tabsRow);
    column->addSpacing(AppSpacing::s16);

    auto* stackHost = new QWidget;
    stack_ = new QStackedLayout(stackHost);
    stack_->setContentsMargins(0, 0, 0, 0);
    reports_ = buildReports();
    stack_->addWidget(reports_);
    column->addWidget(stackHost);
    column->addStretch(1);

    // Reports and their metadata change separately, and either one recomputes the whole page. With
    // `this` as the receiver, Qt drops both connections when the page is destroyed, even though
    // the store lives on in other holders.
    connect(store_.get(), &DemoStore::changed, this, &DefaultersWorkspaceView::refresh);
    connect(&DefaulterMeta::instance(), &DefaulterMeta::changed, this, &DefaultersWorkspaceView::refresh);
    // Has to come last: it writes to the cards, tabs, filter bar and table without null checks, so
    // all of them must have been built by now.
    refresh();
}

QWidget* DefaultersWorkspaceView::buildReports()
{
    const UiGuard<DefaultersWorkspaceView> self(this);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);

    auto* figures = new KpiRow({
        {UiText(u"Active reports"), AppIcon("report"), AppColors::danger},
        {UiText(u"Total owed"), AppIcon("account_balance_wallet"), AppColors::warning},
        {UiText(u"Resolved"), AppIcon("check_circle"), AppColors::success},
        {UiText(u"Legal action"), AppIcon("gavel"), AppColors::info},
    });
    kpiCards_ = {figures->card(activeKpi), figures->card(owedKpi), figures->card(resolvedKpi), figures->card(legalKpi)};
    // A figure's tap changes only the status filter.
    const std::pair<Kpi, QString> taps[] = {{activeKpi, QStringLiteral("Active")},
                                            {resolvedKpi, QStringLiteral("Settled")},
                                            {legalKpi, QStringLiteral("Legal")}};
    // "Total owed" is missing here on purpose of the data: no single status stands for it, so its
    // card gets no tap. The others copy the current filters and replace the status, which keeps
    // the typed query and the chosen severity.
    for (const auto& [kpi, status] : taps) {
        kpiCards_[kpi]->setOnTapped(self.bind([status](DefaultersWorkspaceView& page) {
            ReportFilters filters = page.filters_;
            filters.status = status;
            page.setFilters(std::move(filters));
        }));
    }
    column->addWidget(figures);
    column->addWidget(buildSeverityStrip());

    search_ = new AppSearchField;
    search_->setObjectName(QStringLiteral("defaultersSearch"));
    search_->setWidth(kSearchWidth);
    search_->setHint(u"Search customer, phone or note");
    // Goes past `setFilters`, since the field already holds this text and the other two filters
    // are unchanged. The raw text is stored; trimming happens in `filterReports`.
    connect(search_, &AppSearchField::changed, this, [this](const QString& text) {
        filters_.query = text;
        refresh();
    });
    status_ = new SegmentedTabs<QString>({}, kAllStatuses,
                                         self.bind([](DefaultersWorkspaceView& page, const QString& status) {
                                             ReportFilters filters = page.filters_;
                                             filters.status = status;
                                             page.setFilters(std::move(filters));
                                         }));
    status_->setObjectName(QStringLiteral("defaultersStatus"));
    severity_ = new AppDropdown<QString>;
    severity_->setObjectName(QStringLiteral("defaultersSeverity"));
    severity_->setFixedWidth(kSeverityFieldWidth);
    severity_->setPrefixIcon(AppIcon("shield"));
    // The "All severities" entry is a real value equal to the filter's default, not an empty
    // optional, so choosing it makes the filter let every severity through again.
    std::vector<std::optional<QString>> severities{kAllSeverities};
    for (const QString& severity : reportSeverities())
        severities.emplace_back(severity);
    severity_->setItems(severities, [](const std::optional<QString>& s) { return UiText(s.value_or(kAllSeverities)); });
    severity_->setValue(kAllSeverities);
    // An empty choice is turned into "All severities", so `filters_.severity` never receives an
    // empty string from here, which would match only reports without a severity.
    severity_->setOnChanged(self.bind([](DefaultersWorkspaceView& page, const std::optional<QString>& severity) {
        ReportFilters filters = page.filters_;
        filters.severity = severity.value_or(kAllSeverities);
        page.setFilters(std::move(filters));
    }));
    filterBar_ = new FilterBar({search_, status_, severity_});
    filterBar_->setPlain(true);

    // The edit callback is left empty when there is no edit opener, and the table then leaves the
    // action out of its rows. Wrapping a lambda that checks the opener later would show an action
    // that does nothing.
    table_ = new DefaultersTable(ReportRowActions{
        .open = self.bind([](DefaultersWorkspaceView& page, const DefaulterPtr& r) { page.open(r->id); }),
        .edit = openers_.edit ? std::function<void(const DefaulterPtr&)>(self.bind([](DefaultersWorkspaceView& page,
                                                                                      const DefaulterPtr& r) {
            runDetached(page.openers_.edit(&page, page.store_, r), QStringLiteral("edit defaulter report"));
        }))
                              : std::function<void(const DefaulterPtr&)>(),
        .remove = self.bind([](DefaultersWorkspaceView& page, const DefaulterPtr& r) { page.remove(r); }),
    });
    table_->setEmptyIcon(AppIcon("person_search"));

    column->addWidget(filteredListCard(filterBar_, table_));
    return box;
}

QWidget* DefaultersWorkspaceView::buildSeverityStrip()
{
    const UiGuard<DefaultersWorkspaceView> self(this);
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("defaultersSeverityStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s14);
    // An empty report list still gives four zero figures, Critical to Low. Building the cards from
    // the same function that later fills them keeps both in one order.
    for (const SeverityFigure& figure : severityStrip({})) {
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        auto* badge = new StatusBadge(UiText(figure.severity), pageSeverityTone(figure.severity));
        badge->setDot(true);
        line->addWidget(badge, 0, Qt::AlignTop);
        line->addStretch(1);
        auto* figures = new QVBoxLayout;
        figures->setSpacing(AppSpacing::s2);
        auto* count = new Tr(UiText(), AppText::sectionTitle());
        count->setAlignment(Qt::AlignRight);
        auto* owed = new MoneyText(0, MoneyTextOptions{.style = AppText::caption()});
        owed->setAlignment(Qt::AlignRight);
        figures->addWidget(count);
        figures->addWidget(owed);
        line->addLayout(figures);
        auto* card = new AppCard(content, QMargins(AppSpacing::s14, AppSpacing::s12, AppSpacing::s14, AppSpacing::s12));
        // The name ends in the stored severity, for example "defaultersSeverityCritical", so it
        // does not change with the display language.
        card->setObjectName(QStringLiteral("defaultersSeverity") + figure.severity);
        card->setColor(AppColors::surface);
        // The strip counts active reports: a tap shows exactly those of its severity. The action
        // comes before the name, whose setting is heard: a card is a button from its first event.
        card->setOnTap(self.bind([severity = figure.severity](DefaultersWorkspaceView& page) {
            ReportFilters filters = page.filters_;
            filters.severity = severity;
            filters.status = QStringLiteral("Active");
            page.setFilters(std::move(filters));
        }));
        // Read by its level first: the figures alone do not tell the four cards apart.
        accessibility::setNameSource(card, [badge = QPointer(badge), count = QPointer(count), owed = QPointer(owed)] {
            if (!badge || !count || !owed)
                return QString();
            return QStringList{badge->shownText(), count->text(), owed->text()}.join(QStringLiteral(", "));
        });
        row->addWidget(card, 1);
        // Appended in strip order, Critical at 0 and Low at 3; `refresh` and `severityCard` both
        // count on these positions.
        severityCards_.append({card, count, owed});
    }
    return strip;
}

KpiCard* DefaultersWorkspaceView::kpi(int index) const
{
    // Gives null for an index outside the list, where `operator[]` would not be allowed.
    return kpiCards_.value(index);
}

AppCard* DefaultersWorkspaceView::severityCard(const QString& severity) const
{
    const QStringList& order = reportSeverities();
    // Turns a position in Low-to-Critical order into one in the reversed strip: with four
    // severities, "Critical" at 3 gives 4 - 1 - 3 = 0 and "Low" at 0 gives 3. An unknown text has
    // position -1 and gives 4, which is past the last card, so the result is null.
    const int at = int(order.size()) - 1 - int(order.indexOf(severity));
    return at >= 0 && at < severityCards_.size() && order.contains(severity) ? severityCards_[at].card : nullptr;
}

void DefaultersWorkspaceView::setTab(RegistryTab tab)
{
    // Choosing the shown tab again changes nothing, so an open search panel keeps its text and
    // results. It also ends the round trip if the tab bar reports the value set at the end of this
    // method.
    if (tab == tab_)
        return;
    tab_ = tab;
    if (tab == RegistryTab::search) {
        // A fresh panel each visit: name mode, an empty field, no results.
        const UiGuard<DefaultersWorkspaceView> self(this);
        DefaulterSearchPanel::Declare declare;
        // Left empty without an opener, so the panel can tell that declaring is not on offer.
        if (openers_.declare)
            declare =
                self.bind([](DefaultersWorkspaceView& page, std::optional<QString> partyId) { page.declare(partyId); });
        searchPanel_ = new DefaulterSearchPanel(
            store_, self.bind([](DefaultersWorkspaceView& page, const DefaulterPtr& r) { page.open(r->id); }), declare);
        stack_->addWidget(searchPanel_);
        stack_->setCurrentWidget(searchPanel_);
    } else {
        stack_->setCurrentWidget(reports_);
        if (searchPanel_) {
            // Answers still on the way find the panel gone and are dropped.
            stack_->removeWidget(searchPanel_);
            // Deletion waits for the event loop, so a call that came from inside the panel can
            // still return through it. The pointer is cleared at once, which keeps `searchPanel()`
            // null while the reports tab is shown.
            searchPanel_->deleteLater();
            searchPanel_ = nullptr;
        }
    }
    // Needed when the tab is changed from code instead of by a press, so that the bar shows the
    // same tab as the stack.
    tabs_->setValue(tab);
}

void DefaultersWorkspaceView::setFilters(ReportFilters filters)
{
    // Stored before any field is touched: if setting the text makes the search field report a
    // change, its handler writes back the same query and refreshes with the new status and
    // severity already in place.
    filters_ = std::move(filters);
    // Text that already matches is not set again, which leaves the field alone when only the
    // status or severity changed.
    if (search_->text() != filters_.query)
        search_->setText(filters_.query);
    severity_->setValue(filters_.severity);
    // Also brings the status tabs up to date: they are not set here, but `refreshTabs` passes them
    // `filters_.status`.
    refresh();
}

void DefaultersWorkspaceView::refreshTabs()
{
    // The counts come from `kpis_`, so it has to be recomputed before this call. They cover the
    // whole store, not the filtered rows: a search that leaves 2 of 10 reports still shows 10
    // here.
    tabs_->setOptions({SegmentOption<RegistryTab>{RegistryTab::reports, u"Reports", AppIcon("list"), kpis_.all},
                       SegmentOption<RegistryTab>{RegistryTab::search, u"Search & check", AppIcon("search")}},
                      tab_);
    status_->setOptions({SegmentOption<QString>{kAllStatuses, u"All", std::nullopt, kpis_.all},
                         SegmentOption<QString>{QStringLiteral("Active"), u"Active", std::nullopt, kpis_.active},
                         SegmentOption<QString>{QStringLiteral("Settled"), u"Resolved", std::nullopt, kpis_.settled},
                         SegmentOption<QString>{QStringLiteral("Legal"), u"Legal", std::nullopt, kpis_.legal}},
                        filters_.status);
}

void DefaultersWorkspaceView::refresh()
{
    const QList<DefaulterPtr>& all = store_->defaulters();
    // Comes first because the cards and both tab bars below read `kpis_`.
    kpis_ = reportKpis(all);
    kpiCards_[activeKpi]->setValue(UiText::asIs(QString::number(kpis_.active)));
    kpiCards_[owedKpi]->setValue(UiText::asIs(formatMoney(kpis_.owed)));
    kpiCards_[resolvedKpi]->setValue(UiText::asIs(QString::number(kpis_.settled)));
    kpiCards_[legalKpi]->setValue(UiText::asIs(QString::number(kpis_.legal)));
    const QList<SeverityFigure> strip = severityStrip(all);
    // Card and figure are paired by index; the double bound stops at the shorter list.
    for (int i = 0; i < strip.size() && i < severityCards_.size(); ++i) {
        severityCards_[i].count->setText(UiText::asIs(QString::number(strip[i].count)));
        severityCards_[i].owed->setValue(strip[i].owed);
    }
    refreshTabs();

    const ReportParties parties = indexReportParties(*store_, all);
    // The index goes in before the rows, because the table's cells and sort keys look customers up
    // in it. The other way round, new rows could be sorted and named with the previous index.
    table_->setParties(parties);
    table_->setRows(filterReports(all, parties, filters_));
    // Takes the state of the store, not of the filtered rows, so the empty table can tell "nothing
    // declared yet" from "nothing matches".
    refreshEmptyState(all.isEmpty());

    // The clear action exists only while something is filtered. It passes a default
    // `ReportFilters`, which empties the query and sets both choices back to their "All" values.
    if (filters_.isFiltered()) {
        filterBar_->setOnClear(UiGuard<DefaultersWorkspaceView>(this).bind(
            [](DefaultersWorkspaceView& page) { page.setFilters(ReportFilters{}); }));
    } else {
        filterBar_->setOnClear({});
    }
}

void DefaultersWorkspaceView::refreshEmptyState(bool storeEmpty)
{
    // The optional starts empty and equals neither true nor false, so the first call always sets
    // the texts. After that only a switch between an empty and a filled store gets past this line,
    // and typing in the search does not rebuild the button.
    if (storeWasEmpty_ == storeEmpty)
        return;
    storeWasEmpty_ = storeEmpty;
    table_->setEmptyTitle(storeEmpty ? UiText(u"No defaulter reports yet") : UiText(u"No defaulter reports found"));
    table_->setEmptyMessage(storeEmpty ? UiText(u"Declare a defaulter to track an overdue customer.")
                                       : UiText(u"Try a different search or clear the filters."));
    // Made afresh: the table takes the button over and drops the last one.
    AppButton* action = nullptr;
    if (openers_.declare) {
        action = new AppButton(u"New report", AppButtonVariant::primary, AppButtonSize::md);
        action->setObjectName(QStringLiteral("defaultersNewReport"));
        action->setIcon(AppIcon("add"));
        action->setOnPressed(UiGuard<DefaultersWorkspaceView>(this).bind(
            [](DefaultersWorkspaceView& page) { page.declare(std::nullopt); }));
    }
    table_->setEmptyAction(action);
}

void DefaultersWorkspaceView::declare(std::optional<QString> partyId)
{
    // Checked here too, since calling an empty `std::function` throws.
    if (!openers_.declare)
        return;
    // A newly saved report opens in the detail sheet.
    auto onDeclared =
        UiGuard<DefaultersWorkspaceView>(this).bind([](DefaultersWorkspaceView& page, const DefaulterPtr& report) {
            // A null report opens nothing; otherwise the detail sheet is asked for by id.
            if (report)
                page.open(report->id);
        });
    runDetached(openers_.declare(this, store_, std::move(partyId), onDeclared), QStringLiteral("declare defaulter"));
}

void DefaultersWorkspaceView::open(const QString& reportId)
{
    runDetached(showDefaulterDetail(this, store_, reportId, onOpenLedger_, openers_),
                QStringLiteral("defaulter detail"));
}

void DefaultersWorkspaceView::remove(const DefaulterPtr& report)
{
    // The name is looked up before the dialog opens, through an index built for this one report. A
    // report whose customer is gone is asked about as "Removed customer".
    const UiText name = reportCustomerName(indexReportParties(*store_, {report}), *report);
    runDetached(confirmDelete(this, report, name), QStringLiteral("delete defaulter report"));
}

// Static and with parameters by value, because the coroutine outlives the call that starts it: its
// frame keeps the report and the name, and the `QPointer` turns null if the page is destroyed
// while the dialog is open.
QCoro::Task<> DefaultersWorkspaceView::confirmDelete(QPointer<DefaultersWorkspaceView> page, DefaulterPtr report,
                                                     UiText name)
{
    ConfirmDialogRequest request{
        .title = UiText(u"Delete report"),
        .message = UiText(u"Delete the defaulter report for %1? This action cannot be undone.").arg(name),
        .confirmLabel = u"Delete",
        .danger = true};
    auto asking = showConfirmDialog(page, std::move(request));
    const bool confirmed = co_await std::move(asking);
    // The page has to be tested again after the wait: it may have gone while the question was
    // open, and `page->store_` below would then read through null.
    if (!confirmed || !page)
        co_return;
    UiActionOptions options;
    options.key = QStringLiteral("delete");
    // The deletion may finish after the page has gone, so the pointer is tested once more and the
    // toast is left out in that case.
    options.onSuccess = [page] {
        if (page)
            AppToast::success(page, u"Defaulter report has been removed.", u"Report deleted");
    };
    // The action holds its own share of the store and of the report, so the deletion itself does
    // not depend on the page staying alive.
    auto action = runUiAction(
        page, [store = page->store_, report] { return DefaulterActions(store).delete_(report); }, std::move(options));
    co_await std::move(action);
}

QWidget* defaultersWorkspaceView(QWidget* parent, std::shared_ptr<DemoStore> store,
                                 std::function<void(const QString& partyId)> onOpenLedger)
{
    // Both openers are set here, so this page shows the declare buttons and the edit action.
    // Building the view directly with empty openers gives the page without them.
    RegistryOpeners openers;
    openers.declare = showDeclareDefaulterSheet;
    openers.edit = showEditDefaulterSheet;
    return new DefaultersWorkspaceView(std::move(store), std::move(onOpenLedger), std::move(openers), parent);
}

}  // namespace defaulters
