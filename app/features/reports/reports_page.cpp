/*
 * Builds the reports page's widgets once and afterwards only updates them from state_ and the
 * store. Controls change state_ and call refresh(), which sets the filter row and the statement
 * card at once and then asks the reader for the report. The reader hands its result to
 * showReport(), which fills the party field, the KPI cards, the chart and both tables. Copying,
 * downloading and the range picker run as coroutines that may outlast the page, so they hold a
 * UiGuard and test it before touching the page again.
 */
#include "features/reports/reports_page.h"

#include "api/downloads.h"
#include "core/detached_task.h"
#include "core/let_go_aside.h"
#include "core/stall_watch.h"
#include "features/common/shown_refresh.h"
#include "features/reports/report_reader.h"
#include "features/reports/reports.h"
#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "platform/services.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/app_icon_button.h"
#include "ui/app_panel.h"
#include "ui/avatar_initials.h"
#include "ui/bar_chart.h"
#include "ui/chart_area.h"
#include "ui/dropdown.h"
#include "ui/empty_state.h"
#include "ui/fields/date_range_dialog.h"
#include "ui/fields/field_style.h"
#include "ui/kpi_card.h"
#include "ui/kpi_row.h"
#include "ui/money_text.h"
#include "ui/overlay_chrome.h"
#include "ui/page_header.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/wide_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kRangeLabelWidth = 220;
constexpr int kPartyFieldWidth = 260;
constexpr int kChartHeight = 220;
constexpr int kWideTables = 900;
constexpr int kStatementAvatar = 40;

// Plain text format makes a party name such as "<b>Ravi</b>" appear as typed instead of being read
// as markup. The label has no parent until a layout takes it in.
QLabel* plainLabel(const TextStyle& style)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, style);
    return label;
}

// The picker's bounds: from 2000 to 1 January five years on.
DateRangePickerRequest pickerRequest(const std::optional<ReportRange>& custom)
{
    DateRangePickerRequest request;
    request.title = u"Report date range";
    request.first = QDate(2000, 1, 1);
    request.last = QDate(platform::clock().today().year() + 5, 1, 1);
    // Only the dates go to the picker: applyCustomRange() puts the 00:00 and 23:59:59 times back
    // on whatever is chosen. Before a first custom range the request keeps its own default for the
    // initial value.
    if (custom)
        request.initial = DateRange{custom->from.date(), custom->to.date()};
    return request;
}

}  // namespace

// The order matters: the build functions create the widgets that refresh() dereferences, and the
// reader must exist before retranslate(), which runs refresh() straight away. The parameter has
// been moved from by the time the body runs, so the body uses store_.
ReportsPage::ReportsPage(std::shared_ptr<DemoStore> store, QWidget* parent) : QWidget(parent), store_(std::move(store))
{
    setObjectName(QStringLiteral("section-reports"));
    // A default QDateTime is invalid, so the anchor needs a real moment before the first refresh()
    // derives a range from it.
    state_.anchor = platform::clock().now();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s20);

    auto* header = new PageHeader(u"Reports", this);
    header->setSubtitle(u"Weekly, monthly and yearly reports from your synced business records.");
    copy_ = new AppButton(u"Copy CSV", AppButtonVariant::secondary, AppButtonSize::md);
    copy_->setObjectName(QStringLiteral("reportsCopyCsv"));
    copy_->setIcon(AppIcon("table_chart", IconStyle::outlined));
    download_ = new AppButton(u"Download CSV", AppButtonVariant::primary, AppButtonSize::md);
    download_->setObjectName(QStringLiteral("reportsDownloadCsv"));
    download_->setIcon(AppIcon("download"));
    // Download keeps this one handler for the page's life, because download() works out its range
    // and party when pressed. Copy gets its handler in showReport(), since it depends on the
    // report having entries.
    download_->setOnPressed([this] { download(); });
    header->setActions({copy_, download_});
    column->addWidget(header);

    column->addWidget(buildFilterCard());
    column->addWidget(buildKpis());
    column->addWidget(buildStatementCard());
    column->addWidget(buildActivityPanel());
    column->addWidget(buildTables());

    auto* note = new Tr(u"Reports summarize synced ledger entries; opening balances are excluded. "
                        u"Download account statements from the server or export the synced report rows as CSV.",
                        AppText::caption());
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);

    reader_ = new reports::ReportReader(
        store_, [this](reports::ShownReport shown) { showReport(std::move(shown)); }, this);
    new ShownRefresh(this, store_, [this] { refresh(); });
    // Runs now, and again when the language changes: the composed texts are rebuilt.
    retranslate(this, [this] { refresh(); });
}

QWidget* ReportsPage::buildFilterCard()
{
    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(AppSpacing::s12);

    QList<SegmentOption<ReportPeriod>> periods;
    for (ReportPeriod p : kReportPeriods)
        periods.append({p, reportPeriodLabel(p)});
    // Inside the lambda choosePeriod is the page's method, which wraps the function of the same
    // name in the reports namespace and adds the refresh and the picker.
    period_ = new SegmentedTabs<ReportPeriod>(periods, state_.period, [this](ReportPeriod p) { choosePeriod(p); });
    period_->setObjectName(QStringLiteral("reportsPeriod"));

    previous_ = new AppIconButton(AppIcon("chevron_left"), 34);
    previous_->setObjectName(QStringLiteral("reportsPrevious"));
    previous_->setTooltip(u"Previous period");
    previous_->setOnPressed([this] { shift(-1); });
    range_ = plainLabel(AppText::bodyStrong());
    range_->setObjectName(QStringLiteral("reportsRange"));
    range_->setAlignment(Qt::AlignCenter);
    // The minimum width keeps a short label such as "2026" from pulling the arrows together, so
    // they stay put while the user steps through periods.
    range_->setMinimumWidth(kRangeLabelWidth);
    // No handler is set here: refresh() gives or removes it, depending on whether the shown range
    // already reaches past the present.
    next_ = new AppIconButton(AppIcon("chevron_right"), 34);
    next_->setObjectName(QStringLiteral("reportsNext"));
    next_->setTooltip(u"Next period");
    changeRange_ = new AppButton(u"Change range", AppButtonVariant::secondary, AppButtonSize::sm);
    changeRange_->setObjectName(QStringLiteral("reportsChangeRange"));
    changeRange_->setIcon(AppIcon("date_range"));
    changeRange_->setOnPressed([this] { runDetached(pickRange(this), QStringLiteral("report range")); });
    current_ = new AppButton(UiText(), AppButtonVariant::ghost, AppButtonSize::sm);
    current_->setObjectName(QStringLiteral("reportsCurrent"));
    // Only the anchor moves and the period kind stays: with months shown, pressing this while on
    // an earlier March returns to the month that holds today.
    current_->setOnPressed([this] {
        state_.anchor = platform::clock().now();
        refresh();
    });

    auto* first = new QHBoxLayout;
    first->setSpacing(AppSpacing::s12);
    first->addWidget(period_);
    first->addStretch(1);
    first->addWidget(previous_);
    first->addWidget(range_);
    first->addWidget(next_);
    first->addWidget(changeRange_);
    first->addWidget(current_);
    lines->addLayout(first);
    lines->addWidget(overlay_chrome::divider());

    party_ = new AppDropdown<QString>;
    party_->setObjectName(QStringLiteral("reportsParty"));
    party_->setFixedWidth(kPartyFieldWidth);
    party_->setPrefixIcon(AppIcon("groups", IconStyle::outlined));
    // An empty optional is the "All parties" choice. The items themselves come later, from
    // showReport().
    party_->setOnChanged([this](const std::optional<QString>& id) {
        state_.partyId = id;
        refresh();
    });
    QList<SegmentOption<ReportType>> types;
    for (ReportType t : kReportTypes)
        types.append({t, reportTypeLabel(t)});
    type_ = new SegmentedTabs<ReportType>(types, state_.type, [this](ReportType t) {
        state_.type = t;
        refresh();
    });
    type_->setObjectName(QStringLiteral("reportsType"));
    clear_ = new AppButton(u"Clear filters", AppButtonVariant::ghost, AppButtonSize::sm);
    clear_->setObjectName(QStringLiteral("reportsClearFilters"));
    clear_->setOnPressed([this] { clearFilters(); });

    auto* second = new QHBoxLayout;
    second->setSpacing(AppSpacing::s12);
    second->addWidget(party_);
    second->addWidget(type_);
    second->addWidget(clear_);
    second->addStretch(1);
    lines->addLayout(second);
    return new AppCard(body);
}

// The order of these cards is relied on by showReport(), which fills them by index: 0 got, 1 gave,
// 2 net, 3 entries. They share one object name, so only the position in kpis_ tells them apart.
QWidget* ReportsPage::buildKpis()
{
    auto* row = new KpiRow({
        {UiText(u"You got"), AppIcon("south_west"), AppColors::success},
        {UiText(u"You gave"), AppIcon("north_east"), AppColors::danger},
        {UiText(u"Net"), AppIcon("account_balance_wallet", IconStyle::outlined), AppColors::brand},
        {UiText(u"Entries"), AppIcon("receipt_long", IconStyle::outlined), AppColors::info},
    });
    for (int i = 0; i < 4; ++i) {
        row->card(i)->setObjectName(QStringLiteral("reportsKpi"));
        kpis_.append(row->card(i));
    }
    return row;
}

// The card starts hidden and empty; refreshStatement() fills and shows it once a party is chosen
// that the store still has.
QWidget* ReportsPage::buildStatementCard()
{
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s14);
    statementAvatar_ = new AvatarInitials(QString(), kStatementAvatar);
    row->addWidget(statementAvatar_);
    auto* names = new QVBoxLayout;
    names->setSpacing(AppSpacing::s2);
    statementTitle_ = plainLabel(AppText::sectionTitle());
    statementLine_ = plainLabel(AppText::caption());
    names->addWidget(statementTitle_);
    names->addWidget(statementLine_);
    row->addLayout(names, 1);
    auto* balance = new QVBoxLayout;
    balance->setSpacing(AppSpacing::s2);
    auto* caption = new Tr(u"Current balance", AppText::caption());
    caption->setAlignment(Qt::AlignRight);
    balance->addWidget(caption);
    statementBalance_ = new MoneyText(0, {.style = AppText::panelTitle()});
    statementBalance_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    balance->addWidget(statementBalance_);
    row->addLayout(balance);
    statement_ = new AppCard(body);
    statement_->setObjectName(QStringLiteral("reportsStatement"));
    statement_->hide();
    return statement_;
}

QWidget* ReportsPage::buildActivityPanel()
{
    chartArea_ = new ChartArea(u"No transactions in this period", AppIcon("bar_chart", IconStyle::outlined));
    chartArea_->chart()->setObjectName(QStringLiteral("reportsChart"));
    auto* panel = new AppPanel(u"Activity", chartArea_);
    panel->setSubtitle(u"What you got and gave over the period");
    panel->setTrailing(new ChartLegend({{u"You got", AppColors::success}, {u"You gave", AppColors::danger}}));
    return panel;
}

QWidget* ReportsPage::buildTables()
{
    auto* row = new WideRow(kWideTables, AppSpacing::s16);
    partyTable_ = reports::partyActivityTable(row);
    auto* parties = new AppPanel(u"Party-wise activity", partyTable_);
    parties->setSubtitle(u"Totals per customer or supplier");
    entriesTable_ = reports::transactionsTable(row);
    auto* entries = new AppPanel(u"Transactions", entriesTable_);
    // The label is kept so that showReport() can write the entry count into it; the blank subtitle
    // set next only holds until then.
    entriesSubtitle_ = entries->subtitleLabel();
    entries->setSubtitle(u" ");
    row->addWidget(parties, 5);
    row->addWidget(entries, 6);
    return row;
}

// Brings the filter row in line with state_ without waiting for the report, so the controls
// respond at once even when a large shop is being read. The figures, chart and tables keep their
// previous content until showReport() runs.
void ReportsPage::refresh()
{
    const stall_watch::Scope watched("reports refresh");
    const DemoStore& store = *store_;
    const QDateTime now = platform::clock().now();
    const ReportRange range = reports::rangeOf(state_);

    period_->setValue(state_.period);
    const bool custom = state_.period == ReportPeriod::custom;
    previous_->setVisible(!custom);
    next_->setVisible(!custom);
    // Decided anew on each refresh, as both the range and the present move. On 12 March the March
    // range ends after now, so Next gets an empty handler; stepping back to February gives it
    // shift(1) again.
    next_->setOnPressed(reports::atCurrentOrFuture(range, now) ? std::function<void()>() : [this] { shift(1); });
    changeRange_->setVisible(custom);
    current_->setVisible(!custom);
    current_->setLabel(reports::currentPeriodLabel(state_.period));
    range_->setText(reports::rangeLabel(state_.period, range));
    // Written back from state_ because the type can change without the tabs being touched, as when
    // clearFilters() resets it.
    type_->setValue(state_.type);
    clear_->setVisible(reports::filtersActive(store, state_));
    // The id goes through chosenPartyId() instead of being read from state_, so a party that has
    // left the store hides the card although state_ still names it.
    refreshStatement(reports::chosenPartyId(store, state_));

    reader_->read(state_);
}

// Owns the report it is given: the rows are moved into the tables and the remainder is let go at
// the end. The `report` reference points into `shown`, so it is valid only until that last move.
void ReportsPage::showReport(reports::ShownReport shown)
{
    const stall_watch::Scope watched("reports shown");
    const ReportResult& report = shown.report;
    const bool filters = reports::filtersActive(*store_, state_);

    // The leading empty optional is the "All parties" item, hence the extra place reserved: three
    // parties make four items.
    std::vector<std::optional<QString>> items{std::nullopt};
    items.reserve(size_t(shown.parties.parties().size()) + 1);
    for (const PartyPtr& party : shown.parties.parties())
        items.emplace_back(party->id);
    // The field keeps the labeller: it holds its own copy of the index.
    party_->setItems(std::move(items), [parties = shown.parties](const std::optional<QString>& id) {
        return id ? UiText::asIs(parties.nameOf(*id)) : UiText(u"All parties");
    });
    // Set after the items, so that the chosen id is already among them. A chosen party that the
    // store no longer has gives an empty value, which reads as "All parties".
    party_->setValue(reports::chosenPartyId(*store_, state_));

    // With no entries there is nothing to copy, so the button is given an empty handler.
    copy_->setOnPressed(report.entries.isEmpty() ? std::function<void()>() : [this] { copyCsv(); });

    const Money net = report.gotTotal - report.gaveTotal;
    kpis_[0]->setValue(UiText::asIs(formatMoney(report.gotTotal)));
    kpis_[0]->setCaption(
        UiText::counted(report.gotCount, QStringLiteral("%1 transaction"), QStringLiteral("%1 transactions")));
    kpis_[1]->setValue(UiText::asIs(formatMoney(report.gaveTotal)));
    kpis_[1]->setCaption(
        UiText::counted(report.gaveCount, QStringLiteral("%1 transaction"), QStringLiteral("%1 transactions")));
    kpis_[2]->setValue(UiText::asIs(formatMoney(net)));
    kpis_[2]->setCaption(u"You got minus you gave");
    // Zero counts as not negative: got 500 and gave 500 keeps the brand colour, while got 500 and
    // gave 800 makes the net -300 and turns the accent to danger.
    kpis_[2]->setAccent(net >= Money() ? AppColors::brand : AppColors::danger);
    kpis_[3]->setValue(UiText::asIs(QString::number(report.entries.size())));
    // report.parties holds the parties with activity in this report, unlike shown.parties, which
    // is the index used for names and for the party field.
    kpis_[3]->setCaption(
        UiText::counted(report.parties.size(), QStringLiteral("%1 party active"), QStringLiteral("%1 parties active")));

    // The reader delivers sums without text; labels and tooltips are composed here because they
    // depend on the current language.
    const QList<BarGroup> buckets = reports::activityBuckets(state_, shown.activity);
    BarChartData data;
    data.groups = buckets;
    // The names and colours repeat those of the legend in buildActivityPanel(), so a change to one
    // needs the same change to the other.
    data.series = {{u"You got", AppColors::success}, {u"You gave", AppColors::danger}};
    data.height = kChartHeight;
    // A month of 31 daily buckets is over the limit of 20, so every third bar is labelled; a
    // year's 12 monthly buckets are all labelled.
    data.labelEvery = reports::labelEveryFor(int(buckets.size()));
    // Emptiness is judged by the entries and not by the buckets, which are cut by day or month and
    // say nothing by their number about whether anything happened.
    chartArea_->setData(std::move(data), report.entries.isEmpty());

    // The rows replaced may hold the last references to a reloaded shop's entries.
    letGoAside(partyTable_->rows());
    partyTable_->setRows(std::move(shown.activityRows));
    reports::showActivityEmpty(partyTable_, filters);
    // This must come before setRows(), since afterwards rows() would give the new rows instead of
    // the ones being replaced.
    letGoAside(entriesTable_->rows());
    entriesTable_->setRows(std::move(shown.entryRows));
    reports::showEntriesEmpty(entriesTable_, filters);
    entriesSubtitle_->setText(UiText(u"%1 in this period").arg(qint64(report.entries.size())));
    // Nothing below may use `report` or `shown`. The entry count above was still needed, which is
    // why this comes after it.
    letGoAside(std::move(shown));
    // Emitted last, so a listener finds every figure, the chart and both tables already updated.
    emit reportShown();
}

// Without a party the card is hidden and its old texts are left in place, to be overwritten before
// it is shown for another party.
void ReportsPage::refreshStatement(const std::optional<QString>& partyId)
{
    const PartyPtr party = partyId ? store_->partyFor(*partyId) : nullptr;
    statement_->setVisible(party != nullptr);
    if (!party)
        return;
    statementAvatar_->setName(party->name);
    // The pattern is translated first and the name inserted afterwards, so the translation lookup
    // sees the same key for every party.
    statementTitle_->setText(trText(QStringLiteral("Statement: %1")).arg(party->name));
    const QString kind =
        trText(party->kind == PartyKind::supplier ? QStringLiteral("Supplier") : QStringLiteral("Customer"));
    statementLine_->setText(kind + QStringLiteral(" - ") + party->phone);
    // The balance is asked for by party alone: neither the chosen range nor the type filter
    // changes it.
    statementBalance_->setValue(store_->balanceFor(party->id));
}

void ReportsPage::choosePeriod(ReportPeriod period)
{
    const reports::PeriodChoice choice = reports::choosePeriod(state_, period, platform::clock().now());
    if (choice == reports::PeriodChoice::unchanged)
        return;
    // Refreshing before the picker opens lets the page show the anchor's month behind the dialog.
    refresh();
    if (choice == reports::PeriodChoice::openPicker)
        runDetached(pickRange(this), QStringLiteral("report range"));
}

// For a custom range the state is left as it is, and the refresh merely shows it again.
void ReportsPage::shift(int step)
{
    reports::shiftPeriod(state_, step);
    refresh();
}

// Drops the party and the type only; the period, its anchor and any custom range stay.
void ReportsPage::clearFilters()
{
    state_.partyId.reset();
    state_.type = ReportType::all;
    refresh();
}

// Static, with the guard passed by value, because the page may be destroyed while the dialog is
// open: the guard lives in the coroutine's frame, where a plain `this` could dangle after the
// wait.
QCoro::Task<> ReportsPage::pickRange(UiGuard<ReportsPage> page)
{
    const std::optional<DateRange> picked =
        co_await showDateRangePicker(page.get(), pickerRequest(page->state_.customRange));
    // A cancelled picker changes nothing. After a first switch to custom the period therefore
    // stays custom, still showing the anchor's month, and the Change range button can open the
    // picker again.
    if (!page || !picked)
        co_return;
    reports::applyCustomRange(page->state_, picked->start, picked->end);
    page->refresh();
}

void ReportsPage::copyCsv()
{
    UiGuard<ReportsPage> page(this);
    // The store pointer and the state are copied into the action, so the CSV follows the filters
    // as they were when the button was pressed, even if the user changes them meanwhile. If the
    // page is gone by the time the rows are ready, the clipboard is left alone.
    runUiAction(this,
                [page, store = store_, state = state_]() -> QCoro::Task<> {
                    const reports::ReportCsv csv = co_await reports::ReportReader::csv(store, state);
                    if (!page)
                        co_return;
                    platform::clipboard().setText(csv.text);
                    AppToast::success(page.get(),
                                      UiText::counted(csv.rows, QStringLiteral("%1 row copied as CSV."),
                                                      QStringLiteral("%1 rows copied as CSV.")));
                },
                {.key = QStringLiteral("copy"), .exclusive = false});
}

// Takes one of two routes, both named after the range and fixed at the moment of pressing: the
// service's statement for a single party, or a CSV made here from the synced rows.
void ReportsPage::download()
{
    const ReportRange range = reports::rangeOf(state_);
    const std::optional<QString> partyId = reports::chosenPartyId(*store_, state_);
    const PartyPtr party = partyId ? store_->partyFor(*partyId) : nullptr;
    const QString fileName = reports::reportFileName(range);
    UiGuard<ReportsPage> page(this);
    // The statement query carries only the range and has no place for a type. A chosen party with
    // all types takes this route; the same party narrowed to one type falls through to the CSV,
    // which follows the whole state.
    if (party && state_.type == ReportType::all) {
        const QString path = reports::statementPath(*party);
        runUiAction(this,
                    [page, path, fileName, query = reports::statementQuery(range)]() -> QCoro::Task<> {
                        // The guard is tested only for the toast, so a closed page costs the user
                        // the message and not the file. The toast shows the name the download
                        // returns, which need not be the one asked for.
                        const QString saved = co_await downloadApiFile(path, fileName, query);
                        if (page)
                            AppToast::success(page.get(), UiText(u"Downloaded %1").arg(saved));
                    },
                    {.key = QStringLiteral("download"), .exclusive = false});
        return;
    }
    runUiAction(this,
                [page, store = store_, state = state_, fileName]() -> QCoro::Task<> {
                    const reports::ReportCsv csv = co_await reports::ReportReader::csv(store, state);
                    co_await downloadTextFile(csv.text, fileName);
                    if (page)
                        AppToast::success(page.get(), u"Report downloaded.");
                },
                {.key = QStringLiteral("download"), .exclusive = false});
}

// The page belongs to the given parent in the usual Qt way; with a null parent the caller has to
// delete it.
QWidget* reportsView(QWidget* parent, std::shared_ptr<DemoStore> store)
{
    // ReportsView only builds the page over the store.
    return new ReportsPage(std::move(store), parent);
}
