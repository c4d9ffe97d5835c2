/*
 * Shows the shop's entries as figures, segments and table rows, and keeps them in step with the
 * store and the filters. A store change runs reindex, which has a HubSource made; takeSource keeps
 * it, refresh makes a HubView of it under filters_, and showView writes that view to the widgets.
 * The controls go the other way: they write filters_ and call refresh, while syncControls copies
 * filters_ back into them. Sources and filtered views may arrive later from a worker, so a view
 * travels with the source its rows point into. Row actions turn the row into an owning EntryPtr
 * and run detached.
 */
#include "features/transactions/transactions_hub.h"

#include "core/detached_task.h"
#include "core/let_go_aside.h"
#include "core/stall_watch.h"
#include "features/transactions/transaction_detail.h"
#include "features/transactions/transactions_hub_table.h"
#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "platform/services.h"
#include "state/demo_store.h"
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

// The members are set in the order the class declares them, so reads_ and views_ come after store_
// and are built from the member: the parameter of nearly the same name has been moved from by
// then.
TransactionsHub::TransactionsHub(std::shared_ptr<DemoStore> store, std::function<void(const QString&)> openSectionSlug,
                                 std::function<void(const QString&)> openParty, TransactionFormOpeners forms,
                                 QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      reads_(store_, QStringLiteral("transactions index")),
      views_(store_, QStringLiteral("transactions filter")),
      openSectionSlug_(std::move(openSectionSlug)),
      openParty_(std::move(openParty)),
      forms_(std::move(forms))
{
    setObjectName(QStringLiteral("transactionsHub"));
    // The callbacks bound through this guard take the hub as an argument instead of capturing the
    // raw pointer, since a child or a detached task may call back late.
    const UiGuard<TransactionsHub> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // 1. The header.
    header_ = new PageHeader(u"Transactions");
    // One opener serves both header buttons, as estimates are listed in the "bills" section too.
    // Without a section opener a press does nothing.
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
    // Without an opener for new entries add_ stays null, so users of addButton() must allow for
    // that.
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
    // The simple kind carries no category, which leaves the choice to the form's default; the
    // other two name theirs.
    const struct {
        AppIcon icon;
        QString title;
        QString caption;
        QColor accent;
        std::optional<TxCategory> category;
    } kinds[] = {
        {AppIcon("add_circle_outline"), trKey(QStringLiteral("Add Simple")), trKey(QStringLiteral("Got / Gave")),
         AppColors::brand, std::nullopt},
        {AppIcon("percent"), trKey(QStringLiteral("Add With GST")), trKey(QStringLiteral("Tax included")),
         AppColors::info, TxCategory::gst},
        {AppIcon("list"), trKey(QStringLiteral("Add Itemized")), trKey(QStringLiteral("Item-wise")), AppColors::violet,
         TxCategory::itemized},
    };
    for (const auto& kind : kinds) {
        // The category is captured by value for each card, because the array of kinds is gone once
        // the constructor returns.
        QWidget* card =
            addOptionCard(kind.icon, kind.title, kind.caption, kind.accent,
                          self.bind([category = kind.category](TransactionsHub& hub) { hub.openForm(category); }));
        // The card without a category still gets a full name, "transactionsAdd-simple"; the others
        // end in the name of their category.
        card->setObjectName(QStringLiteral("transactionsAdd-") +
                            (kind.category ? txCategoryName(*kind.category) : QStringLiteral("simple")));
        options->addWidget(card, 1);
    }
    column->addWidget(addOptions_);
    // In the page first: shown without a parent it would flash up as a window of its own.
    addOptions_->setVisible(static_cast<bool>(forms_.newEntry));

    // 3. The key figures.
    column->addSpacing(AppSpacing::s20);
    // The order of this list fixes the indexes read below: 0 is the entries, 1 what was got, 2
    // what was given.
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
    // The query is stored before refresh, which reads filters_ and not the field. The handlers of
    // the other filters keep the same order.
    connect(search_, &AppSearchField::changed, this, [this](const QString& text) {
        filters_.query = text;
        refresh();
    });
    // Starts without options: they carry counts, so showView makes them once it has a view to
    // count.
    direction_ =
        new SegmentedTabs<DirFilter>({}, DirFilter::all, self.bind([](TransactionsHub& hub, DirFilter direction) {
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
        // The field already shows the custom choice at this point, so the preset in force is put
        // back. With "all time" in force it shows "all time" again while the picker is open, and
        // pickRangeTask sets the field anew afterwards.
        if (preset == DatePreset::customRange) {
            // The choice stands only once a range is picked.
            hub.date_->setValue(hub.filters_.preset);
            hub.pickRange();
            return;
        }
        hub.filters_.preset = preset.value_or(DatePreset::allTime);
        hub.refresh();
    }));
    // Has no label yet; showView fills it in and shows the button only while a custom range is in
    // force.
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
            // A row is a bare pointer into the table's source. The dialog gets the shared record
            // instead, so a reload while it is open cannot take the entry away from under it. A
            // row that is no longer found opens nothing.
            if (EntryPtr entry = hub.entryOf(row))
                runDetached(showTransactionShare(&hub, hub.store_, std::move(entry)),
                            QStringLiteral("share transaction"));
        }),
        .remove = self.bind([](TransactionsHub& hub, const HubRow& row) {
            if (EntryPtr entry = hub.entryOf(row))
                runDetached(deleteTask(&hub, std::move(entry)), QStringLiteral("delete transaction"));
        }),
        // Entries the service made for payments are deleted only with their payment. The table
        // is the hub's own child: it never outlives the hub, and a row is asked of while shown.
        .removable = [this](const HubRow& row) { return !table_->source()->paymentOf(*row); },
    };
    // Must be settled before the table is built: its constructor reads the actions once and leaves
    // out "Edit" when this one is empty.
    if (forms_.editEntry)
        rowActions.edit = self.bind([](TransactionsHub& hub, const HubRow& row) {
            if (EntryPtr entry = hub.entryOf(row))
                runDetached(hub.forms_.editEntry(&hub, hub.store_, std::move(entry)),
                            QStringLiteral("edit transaction"));
        });
    table_ = new TransactionsHubTable(std::move(rowActions));
    table_->setEmptyIcon(AppIcon("receipt_long"));

    column->addWidget(filteredListCard(filterBar_, table_));
    column->addStretch(1);

    // Comes after the widgets are built, because reindex may have its source at once and then runs
    // straight through to showView, which writes to nearly all of them.
    connect(store_.get(), &DemoStore::changed, this, &TransactionsHub::reindex);
    reindex();
    // The search hint and the items of the three dropdowns are set in retranslateTexts alone, not
    // where the fields are made.
    retranslate(this, [this] { retranslateTexts(); });
}

// The table is a child widget and is destroyed after this body; it hands over its own reference to
// a source in its own destructor.
TransactionsHub::~TransactionsHub()
{
    // May hold the last references to a large shop's lists.
    letGoAside(std::move(source_));
}

void TransactionsHub::retranslateTexts()
{
    search_->setHint(u"Search party, phone, note, item or reference");
    // The empty first item is the "no filter" choice: picking it stores an empty type in filters_.
    // The method field works the same way.
    type_->setItems({std::nullopt, TxCategory::simple, TxCategory::gst, TxCategory::itemized},
                    [](const std::optional<TxCategory>& type) {
                        return type ? UiText(txCategoryLabel(*type)) : UiText(u"Any type");
                    });
    std::vector<std::optional<QString>> methods{std::nullopt};
    for (const QString& mode : txPaymentModes())
        methods.emplace_back(mode);
    // The value kept in the filter is the payment mode's own string; UiText is used for the label
    // alone.
    method_->setItems(std::move(methods), [](const std::optional<QString>& method) {
        return method ? UiText(*method) : UiText(u"Any method");
    });
    std::vector<std::optional<DatePreset>> presets;
    for (DatePreset preset : datePresets())
        presets.emplace_back(preset);
    // Each item made above holds a preset, so the fallback is there for the optional type the
    // field works with.
    date_->setItems(std::move(presets), [](const std::optional<DatePreset>& preset) {
        return datePresetLabel(preset.value_or(DatePreset::allTime));
    });
    // These two remember what the empty state and the segments show. Unless they are forgotten
    // here, showView would find nothing changed and leave both in the former language; -1 can
    // match no count.
    emptyShowsFiltered_.reset();
    segmentCounts_ = {-1, -1};
    syncControls();
    refresh();
}

// Has a new source made from a snapshot of the store. The source now shown stays in place until
// takeSource replaces it, so the page does not go blank during a reload.
void TransactionsHub::reindex()
{
    if (indexedGeneration_ && store_->contentGeneration() == *indexedGeneration_)
        return;  // only a save or load started or ended: the entries are the ones read
    // Noted when the read starts, not when it ends, so that further signals of the same generation
    // do not start it again.
    indexedGeneration_ = store_->contentGeneration();
    // A reload orders the store's entries. A change of the store's own (a save puts its record in
    // place before its reload) leaves them to be ordered again: from the order shown, where only
    // a few entries came or went.
    // What the rows read of the parties is taken over while they stay the same records.
    auto make = [made = store_->entryOrderIfMade(), earlier = source_, entries = store_->entries(),
                 parties = store_->parties(), payments = store_->payments()] {
        // An order the store already has wins. Otherwise the new one is worked out from the
        // earlier source's order, or from nothing on the first read.
        std::shared_ptr<const EntryOrder> order =
            made ? made : EntryOrder::following(earlier ? earlier->orderShared() : nullptr, entries);
        // The bare pointer to the earlier source is good here because this lambda holds a shared
        // reference to it for as long as it runs.
        return std::make_shared<const HubSource>(std::move(order), parties, payments, earlier.get());
    };
    // Gives the source back at once when it was made on the spot, or an empty optional when it
    // comes later through the callback. Both ways end in takeSource.
    std::optional<std::shared_ptr<const HubSource>> made =
        reads_.read("hub rows", std::move(make),
                    [this](std::shared_ptr<const HubSource> source) { takeSource(std::move(source)); });
    if (made)
        takeSource(std::move(*made));
    else
        sourcePending_ = true;
}

void TransactionsHub::takeSource(std::shared_ptr<const HubSource> source)
{
    // Kept by the store for whoever reads its entries next, this hub's next visit included.
    store_->keepEntryOrder(source->orderShared());
    // The former source is held past refresh, as view_ may still have rows pointing into it. If a
    // filtered view goes to a worker, the table goes on showing the old rows and keeps them alive
    // with its own reference.
    std::shared_ptr<const HubSource> before = std::exchange(source_, std::move(source));
    sourcePending_ = false;
    refresh();
    stall_watch::noteEvent("hub rows taken");
    letGoAside(std::move(before));
}

// Searches the table's source rather than source_: while a filtered view is being made, the rows
// on screen may still belong to the source before. The match is by address, in a walk over the
// entries, and the result is null when there is no source or no match, which callers must test.
EntryPtr TransactionsHub::entryOf(const HubRow& row) const
{
    if (const std::shared_ptr<const HubSource>& source = table_->source()) {
        for (const EntryPtr& entry : source->order().entries()) {
            if (entry.get() == row)
                return entry;
        }
    }
    return nullptr;
}

// Copies filters_ into the controls. It does not refresh, so callers do that themselves.
void TransactionsHub::syncControls()
{
    // Text that is already equal is left alone, so a query being typed is not written back over
    // itself.
    if (search_->text() != filters_.query)
        search_->setText(filters_.query);
    direction_->setValue(filters_.direction);
    type_->setValue(filters_.type);
    method_->setValue(filters_.method);
    date_->setValue(filters_.preset);
}

// Replaces the whole set, so a caller who wants to change one filter starts from a copy of
// filters(). The new set is stored first because both calls after it read filters_.
void TransactionsHub::setFilters(HubFilters filters)
{
    filters_ = std::move(filters);
    syncControls();
    refresh();
}

// The stored custom range goes too, so the next date picker starts on today again.
void TransactionsHub::clearFilters()
{
    setFilters(HubFilters{});
}

// Takes one of three ways: no source gives an empty view, no filter gives a view made on the spot,
// and a filter may be left to a worker. Each of them ends in showView.
void TransactionsHub::refresh()
{
    const stall_watch::Scope watched("hub view");
    if (!source_) {
        showView(HubView(), nullptr);  // the first rows are on their way
        return;
    }
    // Today is read anew at every rebuild: a hub left open past midnight moves its presets along.
    auto make = [source = source_, filters = filters_, today = platform::clock().today()] {
        // Works on captured copies alone, never on the hub, since it may run on a worker while
        // filters_ changes.
        return hubView(*source, filters, today);
    };
    // A filtered read still under way is overtaken first; otherwise its late result would put
    // filtered rows under cleared filters.
    if (!filters_.hasFilters()) {
        // The source's own rows and totals: nothing to pass over.
        views_.overtake();
        showView(make(), source_);
        return;
    }
    // A filter passes over every row: a large shop's on a worker, the rows shown staying until
    // its view comes (a later keystroke's overtakes it).
    if (std::optional<HubView> made =
            views_.read("hub rows filtered", std::move(make), [this, source = source_](HubView view) {
                const stall_watch::Scope shown("hub view");
                // Passes the source this view was made from. By now source_ may be a newer one,
                // and the rows would not be found in its lists.
                showView(std::move(view), source);
            }))
        showView(std::move(*made), source_);
}

// The one place where a view reaches the widgets. The rows of `view` must point into `source`, as
// the table reads and keeps them together.
void TransactionsHub::showView(HubView view, std::shared_ptr<const HubSource> source)
{
    view_ = std::move(view);
    // Counts the store's entries, not the view's: with 7 matches among 120 the header still says
    // 120 while the first card says 7.
    header_->setSubtitle(UiText::counted(store_->entries().size(), QStringLiteral("%1 entry in your ledger"),
                                         QStringLiteral("%1 entries in your ledger")));

    const bool filtered = filters_.hasFilters();
    entriesCard_->setValue(UiText::asIs(QString::number(view_.entryCount())));
    entriesCard_->setCaption(filtered ? UiText(u"Matching filters") : UiText(u"All time"));
    gotCard_->setValue(UiText::asIs(formatMoney(view_.gotSum)));
    gotCard_->setCaption(UiText::counted(view_.gotCount, QStringLiteral("%1 entry"), QStringLiteral("%1 entries")));
    gaveCard_->setValue(UiText::asIs(formatMoney(view_.gaveSum)));
    gaveCard_->setCaption(UiText::counted(view_.gaveCount, QStringLiteral("%1 entry"), QStringLiteral("%1 entries")));

    // The segments are made again only when a count changed: most keystrokes leave them.
    const std::array<int, 2> counts{view_.gotCount, view_.gaveCount};
    // From 5 got and 3 given to 4 and 3 the segments are made anew; at 5 and 3 again only the
    // selection is set. The first pass compares with -1 and so makes them.
    if (counts != segmentCounts_) {
        segmentCounts_ = counts;
        direction_->setOptions({SegmentOption<DirFilter>{DirFilter::all, u"All", {}, view_.entryCount()},
                                SegmentOption<DirFilter>{DirFilter::got, u"You Got", {}, view_.gotCount},
                                SegmentOption<DirFilter>{DirFilter::gave, u"You Gave", {}, view_.gaveCount}},
                               filters_.direction);
    } else {
        direction_->setValue(filters_.direction);
    }

    // Both parts are needed: a range may stay stored while another preset is in force, and the
    // custom preset alone has no dates to show.
    const bool showsRange = filters_.preset == DatePreset::customRange && filters_.customRange;
    if (showsRange)
        range_->setLabel(UiText::asIs(formatDate(filters_.customRange->start) + QStringLiteral(" – ") +
                                      formatDate(filters_.customRange->end)));
    range_->setVisible(showsRange);

    table_->showRows(view_.rows, std::move(source));
    // Not "No transactions" while the first rows of a large shop are being made.
    table_->setVisible(!(sourcePending_ && !source_));
    // An empty optional differs from both true and false, so the first pass fills in the empty
    // state. After that it changes only when filtering starts or ends: going from "as" to "ash"
    // keeps the same button.
    if (emptyShowsFiltered_ != filtered) {
        emptyShowsFiltered_ = filtered;
        const UiGuard<TransactionsHub> self(this);
        if (filtered) {
            table_->setEmptyTitle(UiText(u"No transactions match your filters"));
            table_->setEmptyMessage(UiText(u"Try another search, type, method or date range."));
            auto* clear = new AppButton(u"Clear filters", AppButtonVariant::secondary, AppButtonSize::md);
            clear->setObjectName(QStringLiteral("transactionsEmptyClear"));
            clear->setOnPressed(self.bind([](TransactionsHub& hub) { hub.clearFilters(); }));
            table_->setEmptyAction(clear);
        } else {
            table_->setEmptyTitle(UiText(u"No transactions"));
            table_->setEmptyMessage(UiText(u"Add an entry to start your local ledger."));
            // No button is made when there is no form for it to open, and null is passed on.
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
    // Set at each pass; with no filter in force an empty function takes the place of the handler.
    filterBar_->setOnClear(filtered
                               ? UiGuard<TransactionsHub>(this).bind([](TransactionsHub& hub) { hub.clearFilters(); })
                               : std::function<void()>());
}

// Tested again here because the option cards exist even without an opener; they are merely hidden.
void TransactionsHub::openForm(std::optional<TxCategory> category)
{
    if (forms_.newEntry)
        runDetached(forms_.newEntry(this, store_, category), QStringLiteral("new transaction"));
}

// The party opener and the form openers are passed by value, so the sheet works with its own
// copies.
void TransactionsHub::open(const HubRow& row)
{
    if (EntryPtr entry = entryOf(row))
        runDetached(showTransactionDetail(this, store_, std::move(entry), openParty_, forms_),
                    QStringLiteral("transaction detail"));
}

void TransactionsHub::pickRange()
{
    runDetached(pickRangeTask(this), QStringLiteral("transaction date range"));
}

// A static coroutine with the guard as a parameter: the guard lives in the coroutine's frame, and
// no bare `this` is carried across the wait.
QCoro::Task<> TransactionsHub::pickRangeTask(UiGuard<TransactionsHub> hub)
{
    const QDate today = platform::clock().today();
    // With no stored range the picker starts on the single day today, from today to today.
    DateRangePickerRequest request{.title = u"Filter transactions by date",
                                   .first = QDate(2020, 1, 1),
                                   .last = QDate(2100, 1, 1),
                                   .initial = hub->filters_.customRange.value_or(DateRange{today, today})};
    auto picking = showDateRangePicker(hub.get(), std::move(request));
    const std::optional<DateRange> picked = co_await std::move(picking);
    // The hub may have been destroyed while the picker was open, so it is tested before any
    // further use.
    if (!hub)
        co_return;
    // Called with an empty answer as well; what that means for the filters is decided there. The
    // controls follow, since the date field was set back when the custom choice was made.
    applyPickedRange(hub->filters_, picked);
    hub->syncControls();
    hub->refresh();
}

// The hub is read while the call is being set up and not after the wait, so this needs no test of
// the guard once the dialog has closed. Callers must pass a live hub.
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
    // Made without a parent; adding it to the layout makes this view its owner. The store and the
    // openers are moved on, so the view keeps nothing but the pointer.
    hub_ = new transactions::TransactionsHub(std::move(store), std::move(openSectionSlug), std::move(openParty),
                                             std::move(forms));
    column->addWidget(hub_);
}
