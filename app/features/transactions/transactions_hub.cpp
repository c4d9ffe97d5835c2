#include "features/transactions/transactions_hub.h"

#include "core/detached_task.h"
#include "core/large_shop.h"
#include "core/let_go_aside.h"
#include "core/stall_watch.h"
#include "features/transactions/transaction_detail.h"
#include "features/transactions/transactions_hub_table.h"
#include "i18n/i18n.h"
#include "i18n/plural.h"
#include "platform/services.h"
#include "state/demo_store.h"
#include "state/party_store.h"
#include "state/read_aside.h"
#include "ui/app_button.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/kpi_card.h"
#include "ui/kpi_row.h"
#include "ui/list_card.h"
#include "ui/page_header.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/format.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace transactions {
namespace {

constexpr int kSearchWidth = 320;
constexpr int kTypeWidth = 150;
constexpr int kMethodWidth = 160;
constexpr int kDateWidth = 150;

}  // namespace

TransactionsHub::TransactionsHub(std::shared_ptr<DemoStore> store, std::function<void(const QString&)> openSectionSlug,
                                 std::function<void(const QString&)> openParty, TransactionFormOpeners forms,
                                 QWidget* parent)
    : QWidget(parent), store_(std::move(store)), reads_(store_, QStringLiteral("transactions index")),
      views_(store_, QStringLiteral("transactions filter")),
      openSectionSlug_(std::move(openSectionSlug)),
      openParty_(std::move(openParty)), forms_(std::move(forms))
{
    setObjectName(QStringLiteral("transactionsHub"));
    const UiGuard<TransactionsHub> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // 1. The header.
    header_ = new PageHeader(u"Transactions");
    auto openBills = self.bind([](TransactionsHub& hub) {
        if (hub.openSectionSlug_)
            hub.openSectionSlug_(QStringLiteral("bills"));
    });
    auto* bills = new AppButton(u"Bills & invoices", AppButtonVariant::secondary, AppButtonSize::md);
    bills->setObjectName(QStringLiteral("transactionsBills"));
    bills->setIcon(AppIcon("receipt"));
    bills->setOnPressed(openBills);
    auto* estimates = new AppButton(u"Estimates", AppButtonVariant::secondary, AppButtonSize::md);
    estimates->setObjectName(QStringLiteral("transactionsEstimates"));
    estimates->setIcon(AppIcon("calculate"));
    estimates->setTooltip(u"Estimates are listed in Bills & invoices");
    estimates->setOnPressed(openBills);
    QList<QWidget*> actions{bills, estimates};
    if (forms_.newEntry) {
        add_ = new AppButton(u"Add transaction", AppButtonVariant::primary, AppButtonSize::md);
        add_->setObjectName(QStringLiteral("transactionsAdd"));
        add_->setIcon(AppIcon("add"));
        add_->setOnPressed(self.bind([](TransactionsHub& hub) { hub.openForm(std::nullopt); }));
        actions.append(add_);
    }
    header_->setActions(actions);
    column->addWidget(header_);

    // 2. The add options: shown once the transaction form is there to open.
    addOptions_ = new QWidget;
    addOptions_->setObjectName(QStringLiteral("transactionsAddOptions"));
    auto* options = new QHBoxLayout(addOptions_);
    options->setContentsMargins(0, AppSpacing::s20, 0, 0);
    options->setSpacing(AppSpacing::s12);
    const struct {
        AppIcon icon;
        QString title;
        QString caption;
        QColor accent;
        std::optional<TxCategory> category;
    } kinds[] = {
        {AppIcon("add_circle_outline"), trKey(QStringLiteral("Add Simple")), trKey(QStringLiteral("Got / Gave")),
         AppColors::brand, std::nullopt},
        {AppIcon("percent"), trKey(QStringLiteral("Add With GST")), trKey(QStringLiteral("Tax included")), AppColors::info,
         TxCategory::gst},
        {AppIcon("list"), trKey(QStringLiteral("Add Itemized")), trKey(QStringLiteral("Item-wise")), AppColors::violet,
         TxCategory::itemized},
    };
    for (const auto& kind : kinds) {
        QWidget* card = addOptionCard(kind.icon, kind.title, kind.caption, kind.accent,
                                      self.bind([category = kind.category](TransactionsHub& hub) { hub.openForm(category); }));
        card->setObjectName(QStringLiteral("transactionsAdd-") + (kind.category ? txCategoryName(*kind.category)
                                                                                : QStringLiteral("simple")));
        options->addWidget(card, 1);
    }
    column->addWidget(addOptions_);
    // In the page first: shown without a parent it would flash up as a window of its own.
    addOptions_->setVisible(static_cast<bool>(forms_.newEntry));

    // 3. The key figures.
    column->addSpacing(AppSpacing::s20);
    auto* figures = new KpiRow({{UiText(u"Entries"), AppIcon("swap_horiz"), AppColors::brand},
                                {UiText(u"You got"), AppIcon("call_received"), AppColors::success},
                                {UiText(u"You gave"), AppIcon("call_made"), AppColors::danger}});
    entriesCard_ = figures->card(0);
    entriesCard_->setObjectName(QStringLiteral("transactionsEntries"));
    gotCard_ = figures->card(1);
    gotCard_->setObjectName(QStringLiteral("transactionsGot"));
    gaveCard_ = figures->card(2);
    gaveCard_->setObjectName(QStringLiteral("transactionsGave"));
    column->addWidget(figures);

    // 4. The filters.
    column->addSpacing(AppSpacing::s20);
    search_ = new AppSearchField;
    search_->setObjectName(QStringLiteral("transactionsSearch"));
    search_->setWidth(kSearchWidth);
    connect(search_, &AppSearchField::changed, this, [this](const QString& text) {
        filters_.query = text;
        refresh();
    });
    direction_ = new SegmentedTabs<DirFilter>({}, DirFilter::all, self.bind([](TransactionsHub& hub, DirFilter direction) {
        hub.filters_.direction = direction;
        hub.refresh();
    }));
    direction_->setObjectName(QStringLiteral("transactionsDirection"));
    type_ = new AppDropdown<TxCategory>;
    type_->setObjectName(QStringLiteral("transactionsType"));
    type_->setFixedWidth(kTypeWidth);
    type_->setOnChanged(self.bind([](TransactionsHub& hub, const std::optional<TxCategory>& type) {
        hub.filters_.type = type;
        hub.refresh();
    }));
    method_ = new AppDropdown<QString>;
    method_->setObjectName(QStringLiteral("transactionsMethod"));
    method_->setFixedWidth(kMethodWidth);
    method_->setOnChanged(self.bind([](TransactionsHub& hub, const std::optional<QString>& method) {
        hub.filters_.method = method;
        hub.refresh();
    }));
    date_ = new AppDropdown<DatePreset>;
    date_->setObjectName(QStringLiteral("transactionsDate"));
    date_->setFixedWidth(kDateWidth);
    date_->setOnChanged(self.bind([](TransactionsHub& hub, const std::optional<DatePreset>& preset) {
        if (preset == DatePreset::customRange) {
            // The choice stands only once a range is picked.
            hub.date_->setValue(hub.filters_.preset);
            hub.pickRange();
            return;
        }
        hub.filters_.preset = preset.value_or(DatePreset::allTime);
        hub.refresh();
    }));
    range_ = new AppButton(UiText(), AppButtonVariant::ghost, AppButtonSize::sm);
    range_->setObjectName(QStringLiteral("transactionsRange"));
    range_->setIcon(AppIcon("calendar_today"));
    range_->setOnPressed(self.bind([](TransactionsHub& hub) { hub.pickRange(); }));
    filterBar_ = new FilterBar({search_, direction_, type_, method_, date_, range_});
    filterBar_->setPlain(true);

    // 5. The table.
    HubRowActions rowActions{
        .open = self.bind([](TransactionsHub& hub, const HubRow& row) { hub.open(row); }),
        .edit = {},
        .share = self.bind([](TransactionsHub& hub, const HubRow& row) {
            runDetached(showTransactionShare(&hub, hub.store_, row->entry), QStringLiteral("share transaction"));
        }),
        .remove = self.bind([](TransactionsHub& hub, const HubRow& row) {
            runDetached(deleteTask(&hub, row->entry), QStringLiteral("delete transaction"));
        }),
        // The table is the hub's own child: it never outlives the hub.
        .removable = [this](const HubRow& row) { return !entryPayments_.contains(row->entry->id); },
    };
    if (forms_.editEntry)
        rowActions.edit = self.bind([](TransactionsHub& hub, const HubRow& row) {
            runDetached(hub.forms_.editEntry(&hub, hub.store_, row->entry), QStringLiteral("edit transaction"));
        });
    table_ = new TransactionsHubTable(std::move(rowActions));
    table_->setEmptyIcon(AppIcon("receipt_long"));

    column->addWidget(filteredListCard(filterBar_, table_));
    column->addStretch(1);

    connect(store_.get(), &DemoStore::changed, this, &TransactionsHub::reindex);
    takeKeptIndex();
    reindex();
    retranslate(this, [this] { retranslateTexts(); });
}

namespace {

// The index of the last hub over a large shop, kept by the store while the section is away; it
// goes with the store.
class KeptIndex final : public QObject {
public:
    explicit KeptIndex(DemoStore* store) : QObject(store) { setObjectName(kName); }
    ~KeptIndex() override
    {
        letGoAside(std::move(index));
        letGoAside(std::move(source));
    }

    static KeptIndex* of(const DemoStore& store)
    {
        return dynamic_cast<KeptIndex*>(store.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
    }

    HubIndex index;
    EntryIndexSource source;
    quint64 generation = 0;

private:
    static inline const QString kName = QStringLiteral("keptHubIndex");
};

}  // namespace

TransactionsHub::~TransactionsHub()
{
    letGoAside(std::move(view_));
    // Only a finished index is kept: one pending is overtaken, and its lists are not its own.
    if (indexPending_ || !indexedGeneration_ || !indexedSource_
        || !large_shop::readsAside(indexedSource_->entries.size())) {
        letGoAside(std::move(index_));
        letGoAside(std::move(indexedSource_));
        return;
    }
    delete KeptIndex::of(*store_);
    auto* kept = new KeptIndex(store_.get());
    kept->index = std::move(index_);
    kept->source = std::move(*indexedSource_);
    kept->generation = *indexedGeneration_;
}

void TransactionsHub::takeKeptIndex()
{
    KeptIndex* kept = KeptIndex::of(*store_);
    if (!kept)
        return;
    // Shown at once; reindex brings it up to the store's content (on a worker) when it moved on.
    index_ = std::move(kept->index);
    indexedSource_ = std::move(kept->source);
    indexedGeneration_ = kept->generation;
    delete kept;
}

void TransactionsHub::retranslateTexts()
{
    search_->setHint(u"Search party, phone, note, item or reference");
    type_->setItems({std::nullopt, TxCategory::simple, TxCategory::gst, TxCategory::itemized},
                    [](const std::optional<TxCategory>& type) {
                        return type ? UiText(txCategoryLabel(*type)) : UiText(u"Any type");
                    });
    std::vector<std::optional<QString>> methods{std::nullopt};
    for (const QString& mode : txPaymentModes())
        methods.emplace_back(mode);
    method_->setItems(std::move(methods), [](const std::optional<QString>& method) {
        return method ? UiText(*method) : UiText(u"Any method");
    });
    std::vector<std::optional<DatePreset>> presets;
    for (DatePreset preset : datePresets())
        presets.emplace_back(preset);
    date_->setItems(std::move(presets), [](const std::optional<DatePreset>& preset) {
        return UiText(datePresetLabel(preset.value_or(DatePreset::allTime)));
    });
    emptyShowsFiltered_.reset();
    segmentCounts_ = {-1, -1};
    syncControls();
    refresh();
}

void TransactionsHub::reindex()
{
    if (indexedGeneration_ && store_->contentGeneration() == *indexedGeneration_)
        return;  // only a save or load started or ended: the entries are the ones indexed
    indexedGeneration_ = store_->contentGeneration();
    entryPayments_ = PartyStore::paymentsByEntry(*store_);
    // Where a few entries changed (a save, the reload after it), the rows of the others stay: the
    // index shown and the lists it was made from are a pair, whatever is still pending.
    std::optional<Indexed> base;
    if (indexedSource_)
        base = Indexed{index_, *indexedSource_};
    const char* label = base ? "hub index update" : "hub index";
    auto build = [source = EntryIndexSource{store_->parties(), store_->entries(), store_->payments()},
                  base = std::move(base)] {
        if (base) {
            if (std::optional<HubIndex> updated = updatedIndex(base->index, base->source, source))
                return Indexed{std::move(*updated), source};
        }
        return Indexed{indexEntries(source), source};
    };
    std::optional<Indexed> built =
        reads_.read(label, std::move(build), [this](Indexed indexed) { takeIndex(std::move(indexed)); });
    if (built)
        takeIndex(std::move(*built));
    else
        indexPending_ = true;
}

void TransactionsHub::takeIndex(Indexed built)
{
    HubIndex old = std::exchange(index_, std::move(built.index));
    letGoAside(std::exchange(indexedSource_, std::move(built.source)));
    indexPending_ = false;
    refresh();
    letGoAside(std::move(old));
}

void TransactionsHub::syncControls()
{
    if (search_->text() != filters_.query)
        search_->setText(filters_.query);
    direction_->setValue(filters_.direction);
    type_->setValue(filters_.type);
    method_->setValue(filters_.method);
    date_->setValue(filters_.preset);
}

void TransactionsHub::setFilters(HubFilters filters)
{
    filters_ = std::move(filters);
    syncControls();
    refresh();
}

void TransactionsHub::clearFilters()
{
    setFilters(HubFilters{});
}

void TransactionsHub::refresh()
{
    const stall_watch::Scope watched("hub view");
    // Today is read anew at every rebuild: a hub left open past midnight moves its presets along.
    auto make = [index = index_, filters = filters_, today = platform::clock().today()] {
        return hubView(index, filters, today);
    };
    if (!filters_.hasFilters()) {
        // The index's own rows and totals: nothing to pass over.
        views_.overtake();
        showView(make());
        return;
    }
    // A filter passes over every row: a large shop's on a worker, the rows shown staying until
    // its view comes (a later keystroke's overtakes it).
    if (std::optional<HubView> made =
            views_.read("hub rows", std::move(make), [this](HubView view) {
                const stall_watch::Scope shown("hub view");
                showView(std::move(view));
            }))
        showView(std::move(*made));
}

void TransactionsHub::showView(HubView view)
{
    HubView shownBefore = std::exchange(view_, std::move(view));
    header_->setSubtitle(UiText::asIs(trCount(store_->entries().size(), QStringLiteral("%1 entry in your ledger"),
                                              QStringLiteral("%1 entries in your ledger"))));

    const bool filtered = filters_.hasFilters();
    entriesCard_->setValue(UiText::asIs(QString::number(view_.entryCount())));
    entriesCard_->setCaption(filtered ? UiText(u"Matching filters") : UiText(u"All time"));
    gotCard_->setValue(UiText::asIs(formatMoney(view_.gotSum)));
    gotCard_->setCaption(UiText::asIs(trCount(view_.gotCount, QStringLiteral("%1 entry"), QStringLiteral("%1 entries"))));
    gaveCard_->setValue(UiText::asIs(formatMoney(view_.gaveSum)));
    gaveCard_->setCaption(UiText::asIs(trCount(view_.gaveCount, QStringLiteral("%1 entry"), QStringLiteral("%1 entries"))));

    // The segments are made again only when a count changed: most keystrokes leave them.
    const std::array<int, 2> counts{view_.gotCount, view_.gaveCount};
    if (counts != segmentCounts_) {
        segmentCounts_ = counts;
        direction_->setOptions(
            {SegmentOption<DirFilter>{DirFilter::all, u"All", {}, view_.entryCount()},
             SegmentOption<DirFilter>{DirFilter::got, u"You Got", {}, view_.gotCount},
             SegmentOption<DirFilter>{DirFilter::gave, u"You Gave", {}, view_.gaveCount}},
            filters_.direction);
    } else {
        direction_->setValue(filters_.direction);
    }

    const bool showsRange = filters_.preset == DatePreset::customRange && filters_.customRange;
    if (showsRange)
        range_->setLabel(UiText::asIs(formatDate(filters_.customRange->start) + QStringLiteral(" – ")
                                      + formatDate(filters_.customRange->end)));
    range_->setVisible(showsRange);

    table_->setRows(view_.rows);
    // Not "No transactions" while the first index of a large shop is being built.
    table_->setVisible(!(indexPending_ && index_.rows.isEmpty()));
    if (emptyShowsFiltered_ != filtered) {
        emptyShowsFiltered_ = filtered;
        const UiGuard<TransactionsHub> self(this);
        if (filtered) {
            table_->setEmptyTitle(UiText(u"No transactions match your filters"));
            table_->setEmptyMessage(UiText(u"Try another search, type, method or date range."));
            auto* clear = new AppButton(u"Clear filters", AppButtonVariant::secondary,
                                        AppButtonSize::md);
            clear->setObjectName(QStringLiteral("transactionsEmptyClear"));
            clear->setOnPressed(self.bind([](TransactionsHub& hub) { hub.clearFilters(); }));
            table_->setEmptyAction(clear);
        } else {
            table_->setEmptyTitle(UiText(u"No transactions"));
            table_->setEmptyMessage(UiText(u"Add an entry to start your local ledger."));
            AppButton* add = nullptr;
            if (forms_.newEntry) {
                add = new AppButton(u"Add transaction", AppButtonVariant::primary, AppButtonSize::md);
                add->setObjectName(QStringLiteral("transactionsEmptyAdd"));
                add->setIcon(AppIcon("add"));
                add->setOnPressed(self.bind([](TransactionsHub& hub) { hub.openForm(std::nullopt); }));
            }
            table_->setEmptyAction(add);
        }
    }
    filterBar_->setOnClear(filtered ? UiGuard<TransactionsHub>(this).bind([](TransactionsHub& hub) { hub.clearFilters(); })
                                    : std::function<void()>());
    // After the table took the new rows: the last hold on many rows goes on a worker.
    if (large_shop::readsAside(shownBefore.rows.size()))
        letGoAside(std::move(shownBefore));
}

void TransactionsHub::openForm(std::optional<TxCategory> category)
{
    if (forms_.newEntry)
        runDetached(forms_.newEntry(this, store_, category), QStringLiteral("new transaction"));
}

void TransactionsHub::open(const HubRow& row)
{
    runDetached(showTransactionDetail(this, store_, row->entry, openParty_, forms_), QStringLiteral("transaction detail"));
}

void TransactionsHub::pickRange()
{
    runDetached(pickRangeTask(this), QStringLiteral("transaction date range"));
}

QCoro::Task<> TransactionsHub::pickRangeTask(UiGuard<TransactionsHub> hub)
{
    const QDate today = platform::clock().today();
    DateRangePickerRequest request{.title = u"Filter transactions by date",
                                   .first = QDate(2020, 1, 1),
                                   .last = QDate(2100, 1, 1),
                                   .initial = hub->filters_.customRange.value_or(DateRange{today, today})};
    auto picking = showDateRangePicker(hub.get(), std::move(request));
    const std::optional<DateRange> picked = co_await std::move(picking);
    if (!hub)
        co_return;
    applyPickedRange(hub->filters_, picked);
    hub->syncControls();
    hub->refresh();
}

QCoro::Task<> TransactionsHub::deleteTask(UiGuard<TransactionsHub> hub, EntryPtr entry)
{
    // The store's reload rebuilds the hub; the toast is the shared flow's.
    co_await askAndDeleteEntry(hub.get(), hub->store_, std::move(entry));
}

}  // namespace transactions

TransactionsWorkspaceView::TransactionsWorkspaceView(std::shared_ptr<DemoStore> store,
                                                     std::function<void(const QString& slug)> openSectionSlug,
                                                     std::function<void(const QString& partyId)> openParty,
                                                     TransactionFormOpeners forms, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("section-transactions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    hub_ = new transactions::TransactionsHub(std::move(store), std::move(openSectionSlug), std::move(openParty),
                                             std::move(forms));
    column->addWidget(hub_);
}
