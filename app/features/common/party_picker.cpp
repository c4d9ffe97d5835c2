/*
 * Lets the user search parties of two kinds and returns the one picked. The store's parties, the
 * cached balances_ and the search text go through pickerLists() into lists_, and refresh() shows
 * the list that tab_ selects. Typing and switching tabs call only refresh(), while a store change
 * reloads the balances first. A row tap or Enter in the search closes the overlay with a party,
 * which is the value showPartyPicker() is waiting for.
 */
#include "features/common/party_picker.h"

#include "core/stall_watch.h"
#include "features/common/party_balances.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/round_money.h"
#include "ui/dialog.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/overlay_route.h"
#include "ui/table/app_table.h"
#include "ui/table/table_view.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace common {
namespace {

constexpr int kBodyHeight = 440;
constexpr int kAvatar = 34;

QString withoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

}  // namespace

PickerLists pickerLists(const QList<PartyPtr>& parties, const QHash<QString, double>& balances, const QString& search)
{
    const QString query = search.trimmed().toLower();
    // Blanks are dropped for the phone comparison only. A search for "98 765" becomes "98765" and
    // finds the phone "9876 543210", while the name is still searched for "98 765" with its blank.
    const QString digits = withoutBlanks(query);
    PickerLists lists;
    for (const PartyPtr& party : parties) {
        const bool match = query.isEmpty() || party->name.toLower().contains(query) ||
            (!digits.isEmpty() && withoutBlanks(party->phone).contains(digits));
        if (!match)
            continue;
        auto& list = party->kind == PartyKind::customer ? lists.customers : lists.suppliers;
        // A party with no entry in the hash gets 0. Rounding here matters to balanceCaption(),
        // which compares with exactly 0: a leftover fraction below a paisa would otherwise keep a
        // party from reading as settled.
        list.append({party, roundMoney(balances.value(party->id))});
    }
    for (auto* list : {&lists.customers, &lists.suppliers}) {
        // The sort is stable, so parties whose names differ only in case, or not at all, keep the
        // store's order and do not swap places between refreshes.
        std::stable_sort(list->begin(), list->end(), [](const PickerRow& a, const PickerRow& b) {
            return a.party->name.toLower() < b.party->name.toLower();
        });
    }
    return lists;
}

QString balanceCaption(PartyKind kind, double balance)
{
    if (balance == 0)
        return QStringLiteral("Settled");
    // The sign means opposite things for the two kinds: 250 on a customer is money to get, 250 on
    // a supplier is money to give, and -250 on a supplier is money to get.
    const bool get = kind == PartyKind::customer ? balance > 0 : balance < 0;
    return get ? QStringLiteral("You will get") : QStringLiteral("You will give");
}

PartyPickerBody::PartyPickerBody(std::shared_ptr<DemoStore> store, QWidget* parent)
    : QWidget(parent), store_(std::move(store))
{
    const stall_watch::Scope watched("party picker build");
    setFixedHeight(kBodyHeight);
    search_ = new AppSearchField(this);
    search_->setObjectName(QStringLiteral("pickerSearch"));
    search_->setHint(u"Search...");
    search_->setAutofocus(true);
    connect(search_, &AppSearchField::changed, this, [this] { refresh(); });

    // The tabs start without options; the first refresh() supplies them. The callback must store
    // the kind before refreshing, since refresh() picks the list by tab_.
    tabs_ = new SegmentedTabs<PartyKind>(
        {}, tab_,
        [this](PartyKind kind) {
            tab_ = kind;
            refresh();
        },
        this);
    tabs_->setObjectName(QStringLiteral("pickerTabs"));

    QList<AppColumn<PickerRow>> columns{
        {u"Name",
         [](const PickerRow& row) {
             TableCell cell = TableCell::plain(row.party->name);
             cell.secondary = row.party->phone;
             cell.picture = TablePicture::avatar(row.party->name, kAvatar);
             return cell;
         },
         3},
        {u"Balance",
         [](const PickerRow& row) {
             // The amount is shown without its sign because the caption under it gives the
             // direction: a supplier at -250 reads as 250 with "You will get".
             TableCell cell = TableCell::styled(formatMoney(std::fabs(row.balance)), AppText::bodyStrong());
             cell.secondary = trText(balanceCaption(row.party->kind, row.balance));
             return cell;
         },
         2, std::nullopt, Qt::AlignRight | Qt::AlignVCenter},
    };
    table_ = new AppTable<PickerRow>(columns, {});
    table_->setObjectName(QStringLiteral("pickerTable"));
    table_->setDense(true);
    table_->setOnRowTap([this](const PickerRow& row) { closeOverlay(this, row.party); });
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(table_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own (it draws no focus look): the rows are the list's stop.
    scroll_->setFocusPolicy(Qt::NoFocus);

    empty_ = new EmptyState(UiText(), AppIcon("person_search"), this);
    empty_->setObjectName(QStringLiteral("pickerEmpty"));
    empty_->setCompact(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s12);
    column->addWidget(search_);
    column->addWidget(tabs_, 0, Qt::AlignLeft);
    column->addWidget(scroll_, 1);
    // At the top of the room the list leaves: the message cannot grow, and the search and tabs
    // would otherwise move down to centre it.
    column->addWidget(empty_, 1, Qt::AlignTop);

    // The store may reload while the dialog is open: new balances, new parties.
    connect(store_.get(), &DemoStore::changed, this, [this] {
        // Balances come first, because refresh() builds its rows from the cached balances_ and
        // would otherwise show the old amounts.
        reloadBalances();
        refresh();
    });
    // The filter sits on the inner line edit, since that is the widget which holds the focus and
    // receives the key presses.
    search_->editor()->installEventFilter(this);
    reloadBalances();
    refresh();
}

// Needs at least one row, which eventFilter() checks before calling. The first cell is made
// current before the focus moves, so the arrow keys continue from the first party.
void PartyPickerBody::enterList()
{
    QTableView* view = table_->view();
    view->setCurrentIndex(view->model()->index(0, 0));
    view->setFocus(Qt::TabFocusReason);
}

// After a search the keyboard goes straight to the parties found: Down from the search reaches
// the first one, Enter in the search picks it. Tab goes the way the dialog reads: the tabs, then
// the list.
bool PartyPickerBody::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != search_->editor() || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is ignored because the numeric pad's Enter carries it. With Shift, Ctrl or
    // another modifier held, the key keeps its normal meaning in the editor.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    const QList<PickerRow>& shown = lists_.of(tab_);
    // Both enterList() and first() below need a row, so with an empty list the keys go on to the
    // default handling.
    if (shown.isEmpty())
        return QWidget::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Down: enterList(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: closeOverlay(this, shown.first().party); return true;
    default: return QWidget::eventFilter(watched, event);
    }
}

void PartyPickerBody::reloadBalances()
{
    balances_ = partyBalances(*store_);
}

void PartyPickerBody::refresh()
{
    lists_ = pickerLists(store_->parties(), balances_, search_->text());
    const std::pair<int, int> counts{int(lists_.customers.size()), int(lists_.suppliers.size())};
    // shownCounts_ starts at -1, -1, which no list size can equal, so the first call takes this
    // branch and creates the segments.
    if (counts != shownCounts_) {
        // Rebuilt only when a count changed, so a segment keeps its focus while the user types.
        shownCounts_ = counts;
        tabs_->setOptions({{PartyKind::customer, u"Customers", std::nullopt, counts.first},
                           {PartyKind::supplier, u"Suppliers", std::nullopt, counts.second}},
                          tab_);
    } else {
        tabs_->setValue(tab_);
    }
    const QList<PickerRow>& shown = lists_.of(tab_);
    table_->setRows(shown);
    // The list and the message share one place in the column, and exactly one of them is visible
    // after each refresh.
    scroll_->setVisible(!shown.isEmpty());
    empty_->setVisible(shown.isEmpty());
    if (shown.isEmpty()) {
        empty_->setTitle(tab_ == PartyKind::customer ? UiText(u"No customers found") : UiText(u"No suppliers found"));
        // With a blank search the store has no party of this kind, so the advice is to add one;
        // otherwise the search itself excluded them.
        empty_->setMessage(search_->text().trimmed().isEmpty() ? UiText(u"Add one from the Ledger first.")
                                                               : UiText(u"Try a different name or phone number."));
    }
}

}  // namespace common

QCoro::Task<PartyPtr> showPartyPicker(QWidget* context, std::shared_ptr<DemoStore> store)
{
    // Without a store no dialog opens, and the caller gets the same null as for a dialog closed
    // without a choice.
    if (!store)
        co_return PartyPtr();
    auto* body = new common::PartyPickerBody(std::move(store));
    // Named, not a braced temporary inside the co_await (g++ 12 destroys those twice).
    AppDialogOptions options{.scrollable = false};
    const std::optional<PartyPtr> chosen = co_await showAppDialog<PartyPtr>(
        context, body, UiText(u"Select customer or supplier"), AppSizes::dialog520, std::move(options));
    // An empty optional means that the dialog closed without a choice; it is turned into a null
    // party so callers test a single value.
    co_return chosen.value_or(PartyPtr());
}
