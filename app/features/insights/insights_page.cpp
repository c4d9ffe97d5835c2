/*
 * Builds the insights screen once and then refills it in place. The constructor creates the panels
 * from top to bottom, connects the triggers and starts the first load; after that refresh() writes
 * the figures into the existing widgets. Store changes, loader results, language changes and the
 * tabs all lead to that one method, which combines fresh store figures with what the loader last
 * took in. The export and the payment form run as coroutines beside this cycle and do not touch
 * the figures themselves.
 */
#include "features/insights/insights_page.h"

#include "api/downloads.h"
#include "core/detached_task.h"
#include "features/common/shown_refresh.h"
#include "features/insights/insights.h"
#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "platform/services.h"
#include "shell/shared_forms.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/app_panel.h"
#include "ui/bar_chart.h"
#include "ui/chart_area.h"
#include "ui/empty_state.h"
#include "ui/inline_notice.h"
#include "ui/kpi_card.h"
#include "ui/kpi_row.h"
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
#include "ui/wide_row.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QVBoxLayout>

namespace {

// Both WideRows take this one value, so a change here affects the margin area and the rankings
// together.
constexpr int kWide = 900;
constexpr int kChartHeight = 220;
const QString kExportName = QStringLiteral("Mintora_Outstanding.csv");

// A figure of a kept answer: its number, or none when missing, null or not a number.
std::optional<double> numberAt(const std::optional<QJsonObject>& answer, const char* key)
{
    if (!answer)
        return std::nullopt;
    const QJsonValue value = answer->value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

}  // namespace

// The members are set before the body because the builders already use them: buildHeader() reads
// the loader's period and buildRankings() hands on onOpenResult_. The store must not be null, as
// both the connection below and refresh() dereference it.
InsightsPage::InsightsPage(std::shared_ptr<DemoStore> store, OpenSection onOpenSection,
                           insights::OpenResult onOpenResult, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      onOpenSection_(std::move(onOpenSection)),
      onOpenResult_(std::move(onOpenResult)),
      loader_(new InsightsLoader(this))
{
    setObjectName(QStringLiteral("section-insights"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s20);
    // The order of these calls is the order on the page. All of them must run before the first
    // refresh(), which uses the widget pointers they set without checking them.
    column->addWidget(buildErrorRow());
    column->addWidget(buildHeader());
    column->addWidget(buildKpis());
    column->addWidget(buildMarginArea());
    column->addWidget(buildTrends());
    column->addWidget(buildRankings());
    column->addWidget(buildInventory());
    auto* note = new Tr(u"Collected is money received from customers; expenses are payments to suppliers. "
                        u"Margin = net / collected. This is a ledger view, not an accounting profit and "
                        u"loss. Stock value uses listed prices.",
                        AppText::caption());
    note->setWordWrap(true);
    column->addWidget(note);
    // Takes up the spare height, so the panels stay at the top of a tall window.
    column->addStretch(1);

    new ShownRefresh(this, store_, [this] { refresh(); });
    // A store change has two effects: the local figures are redrawn through refresh(), and the
    // service figures are asked for again once the changes have paused. A burst of changes
    // therefore ends in one reload instead of one per change.
    connect(store_.get(), &DemoStore::changed, loader_, [this] { loader_->scheduleReload(); });
    connect(loader_, &InsightsLoader::changed, this, [this] { refresh(); });
    retranslate(this, [this] { refresh(); });
    // Comes last, so the connection to changed() is in place when the answers arrive.
    loader_->load();
}

// The row starts hidden, and refresh() shows it for as long as the loader holds an error. Retry
// loads again for the period the loader already has.
QWidget* InsightsPage::buildErrorRow()
{
    errorRow_ = new QWidget;
    auto* row = new QHBoxLayout(errorRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s12);
    errorNotice_ = new InlineNotice(UiText(), BadgeTone::danger);
    errorNotice_->setObjectName(QStringLiteral("insightsError"));
    row->addWidget(errorNotice_, 1);
    retry_ = new AppButton(u"Retry", AppButtonVariant::secondary, AppButtonSize::md);
    retry_->setObjectName(QStringLiteral("insightsRetry"));
    retry_->setOnPressed([this] { loader_->load(); });
    row->addWidget(retry_, 0, Qt::AlignVCenter);
    errorRow_->hide();
    return errorRow_;
}

QWidget* InsightsPage::buildHeader()
{
    auto* header = new PageHeader(u"Business insights");
    header->setSubtitle(u"Collections, ledger margin, outstanding balances and stock.");
    export_ = new AppButton(u"Export outstanding", AppButtonVariant::secondary, AppButtonSize::md);
    export_->setObjectName(QStringLiteral("insightsExport"));
    export_->setIcon(AppIcon("download"));
    export_->setOnPressed([this] { exportOutstanding(); });
    QList<SegmentOption<insights::Span>> spans;
    for (insights::Span s : insights::kSpans)
        spans.append({s, insights::spanLabel(s)});
    // The callback reaches the tabs through the member, which is set only once this constructor
    // call returns, so it must not run during construction. It marks the choice, lets the loader
    // start on the new period and redraws at once, without waiting for the answers.
    span_ = new SegmentedTabs<insights::Span>(spans, loader_->span(), [this](insights::Span s) {
        span_->setValue(s);
        loader_->setSpan(s);
        refresh();
    });
    span_->setObjectName(QStringLiteral("insightsSpan"));
    schedule_ = new AppButton(u"Schedule payment", AppButtonVariant::secondary, AppButtonSize::md);
    schedule_->setObjectName(QStringLiteral("insightsSchedule"));
    schedule_->setIcon(AppIcon("event", IconStyle::outlined));
    schedule_->setOnPressed([this] { schedulePayment(); });
    header->setActions({export_, span_, schedule_});
    return header;
}

QWidget* InsightsPage::buildKpis()
{
    auto* row = new KpiRow({
        {UiText(u"To receive"), AppIcon("call_received"), AppColors::success},
        {UiText(u"To pay"), AppIcon("call_made"), AppColors::warning},
        {UiText(u"Active customers"), AppIcon("people_outline"), AppColors::info},
        {UiText(u"Stock value"), AppIcon("inventory_2", IconStyle::outlined), AppColors::brand},
    });
    // One slug per card, in the order of the cards above. The list's length drives the loop, so a
    // new card needs an entry here and its own index in refresh().
    const QStringList opens{QStringLiteral("ledger"), QStringLiteral("ledger"), QStringLiteral("ledger"),
                            QStringLiteral("products")};
    for (int i = 0; i < opens.size(); ++i) {
        KpiCard* card = row->card(i);
        card->setObjectName(QStringLiteral("insightsKpi"));
        // The slug is copied into the callback because the list is gone when this method returns.
        // The callback test is needed, as calling an empty std::function throws.
        card->setOnTapped([this, slug = opens[i]] {
            if (onOpenSection_)
                onOpenSection_(slug);
        });
        kpis_.append(card);
    }
    return row;
}

// The margin card gets three parts of the width and the column with receivables and growth gets
// two.
QWidget* InsightsPage::buildMarginArea()
{
    auto* row = new WideRow(kWide, AppSpacing::s16);
    margin_ = new insights::MarginCard;
    auto* side = new QWidget;
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(AppSpacing::s16);
    receivables_ = new insights::ReceivablesCard;
    growth_ = new insights::GrowthCard;
    sideColumn->addWidget(receivables_);
    sideColumn->addWidget(growth_);
    row->addWidget(margin_, 3);
    row->addWidget(side, 2);
    return row;
}

QWidget* InsightsPage::buildTrends()
{
    trends_ = new ChartArea(u"No collections in this period", AppIcon("bar_chart", IconStyle::outlined));
    trends_->chart()->setObjectName(QStringLiteral("insightsTrends"));
    trendsPanel_ = new AppPanel(u"Collection trends", trends_);
    // Switching tabs starts no load: the loader keeps both series, the daily and the monthly one,
    // and refresh() only groups the other.
    trendTabs_ = new SegmentedTabs<bool>({{true, u"Weekly"}, {false, u"Monthly"}}, weekly_, [this](bool weekly) {
        weekly_ = weekly;
        refresh();
    });
    trendTabs_->setObjectName(QStringLiteral("insightsTrendTabs"));
    trendsPanel_->setTrailing(trendTabs_);
    return trendsPanel_;
}

// Three panels of equal width. Customers and suppliers use the same success and warning colours as
// the "To receive" and "To pay" cards, so the two directions of money look alike across the page.
QWidget* InsightsPage::buildRankings()
{
    auto* row = new WideRow(kWide, AppSpacing::s16);
    defaulters_ = new insights::TopDefaulters(onOpenResult_);
    auto* top = new AppPanel(u"Top defaulters", defaulters_);
    top->setSubtitle(u"Largest overdue amounts");
    auto* viewAll = new AppButton(u"View all", AppButtonVariant::ghost, AppButtonSize::sm);
    viewAll->setObjectName(QStringLiteral("insightsViewDefaulters"));
    viewAll->setTrailingIcon(AppIcon("arrow_forward"));
    viewAll->setOnPressed([this] {
        if (onOpenSection_)
            onOpenSection_(QStringLiteral("defaulters"));
    });
    top->setTrailing(viewAll);
    customers_ = new insights::Rankings(AppColors::success, onOpenResult_);
    customers_->setObjectName(QStringLiteral("insightsCustomerBalances"));
    auto* receive = new AppPanel(u"Customer balances", customers_);
    receive->setSubtitle(u"Current amounts to receive");
    suppliers_ = new insights::Rankings(AppColors::warning, onOpenResult_);
    suppliers_->setObjectName(QStringLiteral("insightsSupplierBalances"));
    auto* pay = new AppPanel(u"Supplier balances", suppliers_);
    pay->setSubtitle(u"Current amounts to pay");
    row->addWidget(top, 1);
    row->addWidget(receive, 1);
    row->addWidget(pay, 1);
    return row;
}

QWidget* InsightsPage::buildInventory()
{
    lowStock_ = insights::lowStockTable(onOpenResult_, nullptr);
    auto* panel = new AppPanel(u"Inventory health", lowStock_);
    panel->setSubtitle(u"Thresholds are set on each product in your catalog.");
    // Label and tone are placeholders until refresh() has counted the low products.
    lowStockBadge_ = new StatusBadge(UiText(), BadgeTone::success);
    lowStockBadge_->setObjectName(QStringLiteral("insightsLowStockBadge"));
    lowStockBadge_->setDot(true);
    panel->setTrailing(lowStockBadge_);
    return panel;
}

// Rewrites the whole page from the store and the loader, so a caller need not know what changed.
// It must not start a load: the loader's changed() signal calls this method, and the two would
// keep each other going.
void InsightsPage::refresh()
{
    // Taken once and used for all cards and lists below, so a count and the list it belongs to
    // come from the same state of the store.
    const insights::StoreFigures figures = insights::storeFigures(*store_);
    const InsightsLoader& loaded = *loader_;

    errorRow_->setVisible(loaded.error().has_value());
    if (loaded.error())
        errorNotice_->setMessage(UiText(u"Could not refresh business insights: %1").arg(UiText(*loaded.error())));
    // The loader owns the period, so the tabs also follow a setSpan() made by other code.
    span_->setValue(loaded.span());

    // The service's total is preferred and the store's sum fills in when there is none. Without
    // "totalReceivable", customer balances of 500 and 300 show as 800. A service total of 0 is a
    // real figure and is shown, since value_or() falls back only on a missing one.
    kpis_[0]->setValue(UiText::asIs(
        formatMoney(numberAt(loaded.outstanding(), "totalReceivable").value_or(figures.receivable.rupees()))));
    kpis_[0]->setCaption(u"Positive customer balances");
    kpis_[1]->setValue(
        UiText::asIs(formatMoney(numberAt(loaded.outstanding(), "totalPayable").value_or(figures.payable.rupees()))));
    kpis_[1]->setCaption(u"Positive supplier balances");
    kpis_[2]->setValue(UiText::asIs(QString::number(figures.customers)));
    kpis_[2]->setCaption(UiText::counted(qint64(figures.customersDue.size()), QStringLiteral("%1 with a balance due"),
                                         QStringLiteral("%1 with a balance due [many]")));
    kpis_[3]->setValue(UiText::asIs(formatMoney(figures.inventoryValue)));
    kpis_[3]->setCaption(UiText::counted(figures.products, QStringLiteral("%1 product at listed price"),
                                         QStringLiteral("%1 products at listed price")));

    const std::optional<QJsonObject>& period = loaded.profitLoss();
    // Before the first good load there is no answer, so the margin and the three amounts are all
    // set to 0.
    margin_->setFigures(loaded.span(),
                        insights::marginOf(period ? period->value(QLatin1String("profitMargin")) : QJsonValue()),
                        numberAt(period, "income").value_or(0), numberAt(period, "expenses").value_or(0),
                        numberAt(period, "net").value_or(0));
    // Takes the store's own sum, not the service total that the first card prefers.
    receivables_->setAmount(figures.receivable.rupees());
    // Missing incomes count as 0, and two zeros give the "No data yet" headline.
    growth_->setGrowth(
        insights::growthOf(loaded.monthToDateIncome().value_or(0), loaded.lastMonthSameDaysIncome().value_or(0)));

    trendsPanel_->setSubtitle(weekly_ ? UiText(u"Money collected per day, last 7 days")
                                      : UiText(u"Money collected per month, last 6 months"));
    trendTabs_->setValue(weekly_);
    BarChartData data;
    // The clock is read at each refresh, so after midnight the seven days or six months move on
    // with the next redraw.
    data.groups = insights::trendGroups(weekly_, platform::clock().now(), loaded.trendItems(), loaded.cashFlowItems());
    data.series = {{u"Collected", AppColors::brand}};
    data.height = kChartHeight;
    data.highlightLast = true;
    // The groups come back even when nothing was collected, so an empty list cannot signal "no
    // data". Each group holds one value, and a single one other than 0 is enough to show the
    // chart. This has to be worked out before the data is moved away below.
    const bool anything = std::any_of(data.groups.begin(), data.groups.end(),
                                      [](const BarGroup& g) { return !g.values.isEmpty() && g.values.first() != 0; });
    trends_->setData(std::move(data), !anything);

    defaulters_->setDefaulters(figures.defaulters, *store_);
    customers_->setParties(figures.customersDue);
    suppliers_->setParties(figures.suppliersDue);

    lowStock_->setRows(figures.lowStock);
    // The badge counts the same list as the table; a count of 0 turns it from warning to success.
    const int low = int(figures.lowStock.size());
    lowStockBadge_->setLabel(UiText(u"%1 low stock").arg(qint64(low)));
    lowStockBadge_->setTone(low > 0 ? BadgeTone::warning : BadgeTone::success);
}

void InsightsPage::exportOutstanding()
{
    // The download can outlast the page, so the coroutine holds this guard instead of a bare
    // pointer.
    UiGuard<InsightsPage> page(this);
    // Presses do not wait for each other: each downloads on its own.
    // The query is made before the coroutine: g++ 12 rejects a braced list of literals inside one.
    const QString path = QStringLiteral("/insights/outstanding/export");
    const ApiQuery query{{QStringLiteral("format"), QStringLiteral("csv")}};
    const UiText downloaded(u"Downloaded %1");
    // Path, query and message are captured by value because this method has returned by the time
    // the download ends.
    runUiAction(this,
                [page, path, query, downloaded]() -> QCoro::Task<> {
                    const QString saved = co_await downloadApiFile(path, kExportName, query);
                    // Checked after the wait: if the page has closed meanwhile, the message is
                    // dropped, while the download itself has already finished.
                    if (page)
                        AppToast::success(page.get(), downloaded.arg(saved));
                },
                {.key = QStringLiteral("export"), .exclusive = false});
}

void InsightsPage::schedulePayment()
{
    // The form is a coroutine that is not awaited here, so the button press returns without
    // waiting for the form to end.
    runDetached(schedulePaymentForm(this, store_, onOpenSection_), QStringLiteral("schedule payment"));
}

// The parent, when given, owns the page and deletes it; with a null parent that falls to the
// caller.
QWidget* insightsWorkspaceView(QWidget* parent, std::shared_ptr<DemoStore> store,
                               std::function<void(const QString& slug)> onOpenSection,
                               std::function<void(const QString& kind, const QString& id)> onOpenResult)
{
    // InsightsWorkspaceView only builds the page with the same three values.
    return new InsightsPage(std::move(store), std::move(onOpenSection), std::move(onOpenResult), parent);
}
