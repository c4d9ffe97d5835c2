/*
 * Shows the party list screen: header, key figures, filter bar and table, all drawn from one
 * PartyListState and one set of indexed rows. A control changes the state and calls queryChanged,
 * which ends in refresh; a store change goes through reindex, which may deliver its rows later,
 * and then refresh. refresh pushes state and rows back into the widgets, so controls need not
 * update one another. Parts that depend on the kind are rebuilt only when it changes. Every call
 * of reindex must be followed by refresh, since rows that are ready at once are taken without
 * being drawn.
 */
#include "features/parties/party_list_view.h"

#include "features/parties/open_from.h"
#include "features/parties/party_delete.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/field_style.h"
#include "ui/filter_bar.h"
#include "ui/kit_tr.h"
#include "ui/kpi_card.h"
#include "ui/kpi_row.h"
#include "ui/page_header.h"
#include "ui/table/app_table.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/widget_slot.h"

#include <QLabel>
#include <QVBoxLayout>

namespace parties {
namespace {

constexpr int kSearchWidth = 260;
constexpr int kSortWidth = 190;
constexpr int kAvatar = 32;
constexpr qreal kStatusWidth = 112;
constexpr qreal kActivityWidth = 104;
constexpr qreal kBalanceWidth = 112;

// Red while the party owes, indigo while it is owed, green when square.
QColor balanceColor(double balance)
{
    if (balance > 0)
        return AppColors::danger;
    if (balance < 0)
        return AppColors::info;
    return AppColors::success;
}

// The dropdown works with optional values, so the sorts are wrapped as such; sortItemLabel gives
// an empty text for no value.
std::vector<std::optional<PartySort>> sortItems()
{
    return {kPartySorts.begin(), kPartySorts.end()};
}

UiText sortItemLabel(const std::optional<PartySort>& sort)
{
    return sort ? partySortLabel(*sort) : UiText();
}

QList<AppColumn<PartyRow>> partyColumns()
{
    // Every column gives its shape, so 10,000 rows get one height without measuring each.
    const TableCellShape oneLine{};
    // Two lines for name and email beside the avatar. The shape has to match what the cell below
    // really holds, since rows take their height from it.
    TableCellShape nameShape;
    nameShape.lines = 2;
    nameShape.style = AppText::bodyStrong();
    nameShape.picture = kAvatar;
    TableCellShape badgeShape;
    badgeShape.badge = true;
    TableCellShape amountShape;
    amountShape.style = AppText::bodyStrong();
    return {
        {u"Name",
         [](const PartyRow& row) {
             TableCell cell = TableCell::styled(row.party->name, AppText::bodyStrong());
             cell.picture = TablePicture::avatar(row.party->name, kAvatar,
                                                 row.party->raw.value(QLatin1String("avatar")).toString());
             cell.secondary = row.party->email;
             // The mark shows for a supplier as well if a report names its id; only the filter is
             // limited to customers.
             if (row.defaulter) {
                 // An active defaulter report.
                 cell.trailingIcon = AppIcon("shield");
                 cell.trailingIconColor = AppColors::danger;
             }
             return cell;
         },
         3, std::nullopt, Qt::AlignLeft | Qt::AlignVCenter, [](const PartyRow& row) { return QVariant(row.nameKey()); },
         nameShape},
        {u"Phone",
         [](const PartyRow& row) {
             return TableCell::plain(row.party->phone.isEmpty() ? QStringLiteral("-") : row.party->phone);
         },
         2,
         std::nullopt,
         Qt::AlignLeft | Qt::AlignVCenter,
         {},
         oneLine},
        {u"Status",
         [](const PartyRow& row) {
             return TableCell::badge(statusLabel(row.party->kind, row.status), statusTone(row.status), true);
         },
         1,
         kStatusWidth,
         Qt::AlignLeft | Qt::AlignVCenter,
         {},
         badgeShape},
        {u"Last activity",
         [](const PartyRow& row) { return TableCell::plain(lastActivityText(row)); },
         1,
         kActivityWidth,
         Qt::AlignLeft | Qt::AlignVCenter,
         {},
         oneLine},
        {u"Balance",
         [](const PartyRow& row) {
             // The amount is shown without its sign, which the colour carries, while the heading
             // sorts by the signed balance. So -200 reads as 200 but sorts below 50.
             return TableCell::styled(formatMoney(shownBalance(row.balance)),
                                      AppText::bodyStrong().withColor(balanceColor(row.balance)));
         },
         1, kBalanceWidth, Qt::AlignRight | Qt::AlignVCenter, [](const PartyRow& row) { return QVariant(row.balance); },
         amountShape},
    };
}

}  // namespace

// Builds the widgets from the state handed in, connects them, and only then reads and draws the
// rows. reads_ is made from the member store_, because the parameter has already been moved from;
// members are initialised in declaration order, so store_ must be declared before it.
PartyListView::PartyListView(std::shared_ptr<DemoStore> store, PartyListState state, PartyOpeners openers,
                             QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      state_(std::move(state)),
      openers_(std::move(openers)),
      reads_(store_, QStringLiteral("party rows"), this)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s20);

    QString title = trKey(QStringLiteral("Ledger"));
    QString subtitle = trKey(QStringLiteral("Keep every customer and supplier account in one place."));
    // Without a fixed kind both comparisons are false and the general "Ledger" texts stay.
    if (state_.fixedKind == PartyKind::customer) {
        title = trKey(QStringLiteral("Customers"));
        subtitle = trKey(QStringLiteral("People who buy from you on credit."));
    } else if (state_.fixedKind == PartyKind::supplier) {
        title = trKey(QStringLiteral("Suppliers"));
        subtitle = trKey(QStringLiteral("Businesses you buy from on credit."));
    }
    header_ = new PageHeader(UiText(title));
    header_->setObjectName(QStringLiteral("partyHeader"));
    header_->setSubtitle(UiText(subtitle));
    header_->setBreadcrumbs({u"Khata", UiText(title)});
    QList<QWidget*> actions;
    // The button exists only when an opener was given, so pressing it never calls an empty
    // function.
    if (openers_.importContacts) {
        auto* import = new AppButton(u"Import contacts", AppButtonVariant::secondary, AppButtonSize::md);
        import->setObjectName(QStringLiteral("partyImport"));
        import->setIcon(AppIcon("contact_page", IconStyle::outlined));
        import->setOnPressed([open = openers_.importContacts] { open();
    });
    actions.append(import);
}
add_ = new AppButton(UiText(), AppButtonVariant::primary, AppButtonSize::md);
add_->setObjectName(QStringLiteral("partyAdd"));
add_->setIcon(AppIcon("person_add", IconStyle::outlined));
add_->setOnPressed([this] { openForm(nullptr); });
actions.append(add_);
header_->setActions(actions);
column->addWidget(header_);

// The four key figures; rebuilt when the kind changes, since their labels do.
kpiHost_ = new QWidget;
(new QVBoxLayout(kpiHost_))->setContentsMargins(0, 0, 0, 0);
column->addWidget(kpiHost_);

QList<QWidget*> filters;
// With a fixed kind there are no kind tabs, which is why refresh checks the pointer before using
// it. The options start empty because their labels carry counts; refresh fills them in.
if (!state_.fixedKind) {
    kindTabs_ = new SegmentedTabs<PartyKind>({}, state_.kind, [this](PartyKind kind) {
        // Choosing the current kind again must not reset the filter and search, which switchKind
        // would do.
        if (kind == state_.kind)
            return;
        state_.switchKind(kind);
        // switchKind empties only the state's search; the field's text has to follow separately.
        search_->setText(QString());
        queryChanged();
    });
    kindTabs_->setObjectName(QStringLiteral("partyKindTabs"));
    filters.append(kindTabs_);
}
search_ = new AppSearchField;
search_->setObjectName(QStringLiteral("partySearch"));
search_->setWidth(kSearchWidth);
search_->setHint(u"Search name, phone or email");
search_->setText(state_.search);
connect(search_, &AppSearchField::changed, this, [this](const QString& text) {
    state_.search = text;
    queryChanged();
});
filters.append(search_);
// Created without options, because they depend on the kind; refreshKindParts supplies them during
// the first refresh.
filterTabs_ = new SegmentedTabs<int>({}, state_.filter, [this](int filter) {
    if (filter == state_.filter)
        return;
    state_.filter = filter;
    queryChanged();
});
filterTabs_->setObjectName(QStringLiteral("partyFilterTabs"));
filters.append(filterTabs_);
sort_ = new AppDropdown<PartySort>;
sort_->setObjectName(QStringLiteral("partySort"));
sort_->setFixedWidth(kSortWidth);
sort_->setItems(sortItems(), sortItemLabel);
sort_->setValue(state_.sort);
sort_->setOnChanged([this](const std::optional<PartySort>& sort) {
    // Choosing the same order again is ignored; queryChanged would otherwise drop a sort the user
    // set by a column heading.
    if (!sort || *sort == state_.sort)
        return;
    state_.sort = *sort;
    queryChanged();
});
filters.append(sort_);
filterBar_ = new FilterBar(filters);
filterBar_->setObjectName(QStringLiteral("partyFilterBar"));
count_ = new QLabel;
count_->setObjectName(QStringLiteral("partyCount"));
count_->setTextFormat(Qt::PlainText);
applyTextStyle(count_, AppText::caption());
filterBar_->setTrailing(count_);
column->addWidget(filterBar_);

table_ = new AppTable<PartyRow>(partyColumns(), {});
table_->setObjectName(QStringLiteral("partyTable"));
table_->setBordered(true);
table_->setEmptyIcon(AppIcon("person_search"));
// Passes on the id rather than the row, which is replaced whenever the table is filled again.
table_->setOnRowTap([this](const PartyRow& row) { emit partyChosen(row.party->id); });
column->addWidget(table_);
column->addStretch(1);

// A hidden list does no work on store changes. However many arrive meanwhile, showEvent makes up
// for them with one read.
connect(store_.get(), &DemoStore::changed, this, [this] {
    if (!isVisible()) {
        stale_ = true;  // indexed when the list shows again
        return;
    }
    reindex();
    refresh();
});
kit::onLanguageChanged(this, [this] {
    // Texts built from templates and the menu's labels follow the language.
    sort_->setItems(sortItems(), sortItemLabel);
    refreshTexts();
});
// Reading comes first so that rows available at once appear in the first drawing. If they come
// later, rowsPending_ is already set and keeps the empty table hidden.
reindex();
queryChanged();
}  // namespace parties

void PartyListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (stale_) {
        reindex();
        refresh();
    }
}

// For a state that was changed other than through the controls here. The search field is set by
// hand because refresh does not touch it; the tabs, the sort and the parts that depend on the kind
// follow from refresh.
void PartyListView::stateChanged()
{
    search_->setText(state_.search);
    queryChanged();
}

void PartyListView::reindex()
{
    // Cleared before the early return, so a list that turns out to be up to date does not ask
    // again at each showing.
    stale_ = false;
    if (indexedGeneration_ == store_->contentGeneration())
        return;  // only a save or load started or ended: the parties are the ones read
    indexedGeneration_ = store_->contentGeneration();
    // Captures copies of the lists and the query and never this view, so it can run on a worker
    // while the user goes on typing. The query travels with the result so refresh can tell whether
    // it still applies.
    auto read = [source = PartyRowsSource::of(*store_), query = state_.query()] {
        Read made{partyRows(source), query, {}};
        made.visible = visibleRows(made.rows, query);
        return made;
    };
    // There are two ways back: a result returned at once is taken below and drawn by the caller,
    // while a later one arrives in the callback, which has to call refresh itself.
    if (std::optional<Read> made = reads_.read("party rows", std::move(read), [this](Read read) {
            take(std::move(read));
            refresh();
        })) {
        take(std::move(*made));
    } else {
        // The old rows stay in place and on screen until the new ones arrive.
        rowsPending_ = true;
    }
}

void PartyListView::take(Read read)
{
    // The rows are moved out before the rest of the read is stored, so ready_ has only its query
    // and visible rows left to use.
    letGoAside(std::exchange(rows_, std::move(read.rows)));
    ready_ = std::move(read);
    rowsPending_ = false;
}

void PartyListView::queryChanged()
{
    // A new kind, filter, sort or search starts from the chosen order, not the heading's.
    table_->clearSort();
    refresh();
}

void PartyListView::refresh()
{
    // Has to come first: it creates the key figure cards and filter options that the lines below
    // fill.
    refreshKindParts();
    // The list prepared with the read is used only if the query is still the same. If the read
    // began with an empty search and the user has typed "ra" since, the rows are filtered again
    // here.
    if (ready_ && ready_->query == state_.query())
        letGoAside(std::exchange(visible_, std::move(ready_->visible)));
    else
        visible_ = visibleRows(rows_, state_.query());
    // The prepared list serves once. Its rows have been moved out, so a second refresh with the
    // same query would otherwise show an empty table.
    ready_.reset();
    table_->setRows(visible_);
    // Not "No customers" while a large shop's first rows are being read.
    table_->setVisible(!(rowsPending_ && rows_.isEmpty()));

    // Computed from all rows rather than the visible ones, so searching does not change the
    // figures.
    const PartyKpis kpis = partyKpis(rows_, state_.kind);
    kpis_[0]->setValue(UiText::asIs(QString::number(kpis.total)));
    kpis_[1]->setValue(UiText::asIs(formatMoney(kpis.positive)));
    kpis_[2]->setValue(UiText::asIs(formatMoney(kpis.negative)));
    kpis_[3]->setValue(UiText::asIs(QString::number(kpis.settled)));

    if (kindTabs_) {
        const std::pair<int, int> counts{countOf(rows_, PartyKind::customer), countOf(rows_, PartyKind::supplier)};
        // Compares both counts as a pair, so a change in either kind rebuilds the options.
        if (counts != shownCounts_) {
            // Rebuilt only when a count changed, so a focused segment keeps its focus.
            shownCounts_ = counts;
            kindTabs_->setOptions({{PartyKind::customer, u"Customers", std::nullopt, counts.first},
                                   {PartyKind::supplier, u"Suppliers", std::nullopt, counts.second}},
                                  state_.kind);
        } else {
            kindTabs_->setValue(state_.kind);
        }
    }
    // The filter can also change through a key figure card or a clear button, so the tabs are set
    // from the state each time.
    filterTabs_->setValue(state_.filter);
    sort_->setValue(state_.sort);
    if (state_.canClearFilters()) {
        filterBar_->setOnClear([this] {
            state_.resetFilters();
            // resetFilters changes only the state, so the field is emptied here to match.
            search_->setText(QString());
            queryChanged();
        });
    } else {
        filterBar_->setOnClear({});
    }
    // Comes after visible_ is set, since both the count text and the empty state read it.
    refreshTexts();
}

void PartyListView::refreshTexts()
{
    const bool customer = state_.kind == PartyKind::customer;
    const QString count =
        customer ? trText(QStringLiteral("%1 of %2 customers")) : trText(QStringLiteral("%1 of %2 suppliers"));
    // The first number is the rows shown and the second all parties of the kind, as in "12 of 340
    // customers". The filter and search lower only the first.
    count_->setText(count.arg(visible_.size()).arg(countOf(rows_, state_.kind)));
    refreshEmptyState();
}

void PartyListView::refreshKindParts()
{
    // Rebuilding on every refresh would replace the cards and tabs under the user's hands at each
    // keystroke, so this runs only for a kind not yet built.
    if (builtKind_ == state_.kind)
        return;
    builtKind_ = state_.kind;
    const bool customer = state_.kind == PartyKind::customer;
    add_->setLabel(customer ? UiText(u"Add customer") : UiText(u"Add supplier"));
    buildKpis();

    QList<SegmentOption<int>> options;
    for (int filter : filtersFor(state_.kind))
        options.append({filter, filterLabel(state_.kind, filter)});
    filterTabs_->setOptions(options, state_.filter);

    QList<AppRowAction<PartyRow>> actions;
    if (openers_.entrySheet) {
        actions.append({AppIcon("add_card", IconStyle::outlined), u"Add transaction", [this](const PartyRow& row) {
                            // The opener and the party are copied into the action, because the row
                            // passed in belongs to the table and may be replaced while the sheet
                            // is open.
                            openFrom(this, [this, open = openers_.entrySheet, party = row.party] {
                                return open(this, store_, party, std::nullopt);
                            });
                        }});
    }
    // Customers get a reminder and suppliers a scheduled payment. The action is left out if the
    // matching opener was not given; the lambda below copies the opener rather than keeping this
    // reference.
    const auto& reminder = customer ? openers_.sendReminder : openers_.scheduleReminder;
    if (reminder) {
        actions.append(
            {customer ? AppIcon("notifications_none") : AppIcon("schedule"),
             customer ? UiText(u"Send reminder") : UiText(u"Schedule payment"), [this, reminder](const PartyRow& row) {
                 openFrom(this, [this, open = reminder, party = row.party] { return open(this, store_, party); });
             }});
    }
    actions.append(
        {AppIcon("edit", IconStyle::outlined), u"Edit", [this](const PartyRow& row) { openForm(row.party); }});
    actions.append({AppIcon("delete_outline"), u"Delete", [this](const PartyRow& row) { deleteParty(row); }, true});
    table_->setRowActions(actions);
}

void PartyListView::buildKpis()
{
    const bool customer = state_.kind == PartyKind::customer;
    auto* row = new KpiRow({
        {customer ? UiText(u"Total customers") : UiText(u"Total suppliers"), AppIcon("groups", IconStyle::outlined),
         AppColors::brand},
        {customer ? UiText(u"To receive") : UiText(u"Total payable"), AppIcon("call_received"), AppColors::danger},
        {customer ? UiText(u"To pay (advances)") : UiText(u"To receive"), AppIcon("call_made"), AppColors::info},
        {UiText(u"Settled"), AppIcon("task_alt"), AppColors::success},
    });
    // These pointers belong to the new row and replace those of the previous one, so refresh never
    // writes to cards that have left the screen.
    kpis_ = {row->card(0), row->card(1), row->card(2), row->card(3)};
    kpis_[1]->setCaption(customer ? UiText(u"Owed to you by customers") : UiText(u"You owe suppliers"));
    kpis_[2]->setCaption(customer ? UiText(u"You owe customers") : UiText(u"Suppliers owe you"));
    kpis_[3]->setCaption(u"with zero balance");
    // Card 0, the total, has no tap. Cards 1 to 3 use filters[i - 1], so card 1 selects positive
    // balances and card 3 settled ones.
    const int filters[] = {kFilterPositive, kFilterNegative, kFilterSettled};
    for (int i = 1; i < 4; ++i) {
        // A tap changes only the filter.
        kpis_[i]->setOnTapped([this, filter = filters[i - 1]] {
            state_.filter = filter;
            queryChanged();
        });
    }
    const char* names[] = {"partyKpiTotal", "partyKpiPositive", "partyKpiNegative", "partyKpiSettled"};
    for (int i = 0; i < 4; ++i)
        kpis_[i]->setObjectName(QLatin1String(names[i]));
    setSlotWidget(kpiHost_, row);
}

void PartyListView::refreshEmptyState()
{
    if (!visible_.isEmpty())
        return;
    const bool customer = state_.kind == PartyKind::customer;
    // Separates a kind with no parties at all from one whose parties are all filtered out. The
    // first offers adding a party, the second clearing the filters.
    const bool none = countOf(rows_, state_.kind) == 0;
    const QString search = state_.search.trimmed();
    if (none) {
        table_->setEmptyTitle(customer ? UiText(u"No customers yet") : UiText(u"No suppliers yet"));
        table_->setEmptyMessage(customer ? UiText(u"Add your first customer to start a ledger.")
                                         : UiText(u"Add your first supplier to start a ledger."));
    } else {
        // A search is named in the title even if a filter is active too; the text is trimmed as it
        // is for matching.
        if (!search.isEmpty()) {
            table_->setEmptyTitle(
                (customer ? UiText(u"No customers match \"%1\"") : UiText(u"No suppliers match \"%1\"")).arg(search));
        } else {
            table_->setEmptyTitle(customer ? UiText(u"No customers in this category")
                                           : UiText(u"No suppliers in this category"));
        }
        table_->setEmptyMessage(UiText(u"Try another filter or clear the search."));
    }

    // The button changes with the case and the kind only, so it keeps its focus meanwhile.
    const int mode = none ? (customer ? 1 : 2) : 0;
    if (mode == emptyMode_)
        return;
    emptyMode_ = mode;
    if (none) {
        auto* add = new AppButton(customer ? UiText(u"Add customer") : UiText(u"Add supplier"),
                                  AppButtonVariant::primary, AppButtonSize::md);
        add->setObjectName(QStringLiteral("partyEmptyAdd"));
        add->setIcon(AppIcon("add"));
        add->setOnPressed([this] { openForm(nullptr); });
        table_->setEmptyAction(add);
        return;
    }
    auto* clear = new AppButton(u"Clear filters", AppButtonVariant::secondary, AppButtonSize::md);
    clear->setObjectName(QStringLiteral("partyEmptyClear"));
    clear->setOnPressed([this] {
        state_.resetFilters();
        search_->setText(QString());
        queryChanged();
    });
    table_->setEmptyAction(clear);
}

void PartyListView::openForm(PartyPtr existing)
{
    // An existing party keeps its own kind; a new one, given as null, takes the kind the list is
    // showing.
    const PartyKind kind = existing ? existing->kind : state_.kind;
    // The captures of a coroutine lambda live in the lambda object and not in the coroutine, so
    // openFrom has to keep that object until the sheet is done.
    openFrom(this,
             [this, kind, existing]() -> QCoro::Task<> { co_await showPartyFormSheet(this, store_, kind, existing); });
}

void PartyListView::deleteParty(const PartyRow& row)
{
    openFrom(this,
             [this, party = row.party]() -> QCoro::Task<> { co_await confirmAndDeleteParty(this, store_, party); });
}

}  // namespace parties
