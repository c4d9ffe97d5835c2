/*
 * Lets the user choose the customer of a sale in a dialog: someone from the ledger, or a typed
 * name for a one-off sale. Each change of the search text runs refresh(), which asks customerRows
 * for the matches and a possible one-off name, then shows the table or the empty state. A choice
 * leaves through closeOverlay as a CustomerChoice, which pickCustomer returns to its caller. The
 * one-off row and Enter in the search box compute the rows again from the current text, so they
 * follow the same rule as the list.
 */
#include "features/billing/pickers.h"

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
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace billing {
namespace {

constexpr int kListMaxHeight = 340;
constexpr int kAvatar = 32;

// Zero gets the neutral ink colour, so a settled customer looks neither good nor bad.
QColor signColour(double value)
{
    return value > 0 ? AppColors::success : (value < 0 ? AppColors::danger : AppColors::ink);
}

}  // namespace

// The scroll area takes ownership of the list, so the list lives no longer than the returned
// widget. Being resizable, it stretches the list to its own width, which is why the horizontal bar
// can stay off.
QScrollArea* pickerScroll(QWidget* list, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own (it draws no focus look): Tab goes from the search box to the rows.
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

// The height is fixed here and does not follow the table, so this must run again after each change
// of rows. With a limit of 340, a table 200 pixels high gets 200 and one of 900 gets 340 and
// scrolls.
void fitPickerList(QScrollArea* scroll, QWidget* table, int limit)
{
    table->adjustSize();
    scroll->setFixedHeight(qMin(table->sizeHint().height(), limit));
}

// The balances are taken from the store once, when the picker is built, and refresh() does not
// read them again. The initialiser uses store_ because the parameter has already been moved from,
// so store_ has to be declared before balances_ in the class.
CustomerPicker::CustomerPicker(std::shared_ptr<DemoStore> store, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), balances_(partyBalances(*store_))
{
    const stall_watch::Scope watched("customer picker build");
    setObjectName(QStringLiteral("customerPicker"));
    search_ = new AppSearchField(this);
    search_->setObjectName(QStringLiteral("pickerSearch"));
    search_->setHint(u"Search customers...");
    search_->setAutofocus(true);
    connect(search_, &AppSearchField::changed, this, [this] { refresh(); });

    oneOff_ = new PickRow(AppIcon("person_add"), this);
    oneOff_->setObjectName(QStringLiteral("pickerOneOff"));
    oneOff_->setOnTap([this] {
        // Without a one-off name the tap does nothing and the dialog stays open. The missing id in
        // the choice is what marks a one-off customer.
        const CustomerRows rows = customerRows(*store_, search_->text());
        if (rows.oneOffName)
            closeOverlay(this, CustomerChoice{std::nullopt, *rows.oneOffName});
    });

    QList<AppColumn<PartyPtr>> columns{
        {u"Customer",
         [](const PartyPtr& party) {
             TableCell cell = TableCell::styled(party->name, AppText::bodyStrong());
             cell.secondary = party->phone;
             cell.picture = TablePicture::avatar(party->name, kAvatar);
             return cell;
         },
         3},
        {u"Balance",
         [this](const PartyPtr& party) {
             // The colour is taken from the rounded balance, so it agrees with the amount printed
             // beside it.
             const double balance = roundMoney(balances_.value(party->id));
             return TableCell::styled(formatMoney(balance), AppText::bodyStrong().withColor(signColour(balance)));
         },
         2, std::nullopt, Qt::AlignRight | Qt::AlignVCenter},
    };
    table_ = new AppTable<PartyPtr>(columns, {});
    table_->setObjectName(QStringLiteral("pickerTable"));
    table_->setDense(true);
    table_->setOnRowTap([this](const PartyPtr& party) { closeOverlay(this, CustomerChoice{party->id, party->name}); });
    scroll_ = pickerScroll(table_, this);

    empty_ = new EmptyState(u"No customers found", AppIcon("person_search"), this);
    empty_->setObjectName(QStringLiteral("pickerEmpty"));
    empty_->setMessage(u"Try a different name or number.");
    empty_->setCompact(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s10);
    column->addWidget(search_);
    column->addWidget(oneOff_);
    column->addWidget(scroll_);
    column->addWidget(empty_);
    column->addStretch(1);
    // Key presses go to the widget that has the focus, not to the picker, so each of the three
    // keyboard stops is filtered.
    search_->editor()->installEventFilter(this);
    table_->view()->installEventFilter(this);
    oneOff_->installEventFilter(this);
    // Comes last because it touches the row, the table, the scroll area and the empty state, and
    // gives them their first contents.
    refresh();
}

bool CustomerPicker::customersListed() const
{
    return table_->view()->model() && table_->view()->model()->rowCount() > 0;
}

// Needs at least one row, so callers ask customersListed() first. The current index is set before
// the focus moves, so the first customer is already selected for the next key.
void CustomerPicker::enterList()
{
    QTableView* view = table_->view();
    view->setCurrentIndex(view->model()->index(0, 0));
    view->setFocus(Qt::TabFocusReason);
}

// The keyboard's first stop is the first listed customer, so that a typed part of a name, Tab and
// Enter bill the ledger's customer; the one-off row above the list is one step back from it (Up or
// Shift+Tab). Without a listed customer the one-off row is the first stop.
bool CustomerPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad carries the keypad modifier and must still count. Keys with
    // another modifier, such as Shift+Tab, keep their normal handling.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool oneOffShown = oneOff_->isVisibleTo(this);
    if (watched == search_->editor()) {
        if (key->key() == Qt::Key_Tab && customersListed()) {
            enterList();
            return true;
        }
        // A listed customer wins over the one-off name. The key is consumed even when there is
        // nothing to choose, so Enter in the search box goes no further.
        if (enter) {
            const CustomerRows rows = customerRows(*store_, search_->text());
            if (!rows.customers.isEmpty())
                closeOverlay(this, CustomerChoice{rows.customers.first()->id, rows.customers.first()->name});
            else if (oneOffShown)
                oneOff_->activate();
            return true;
        }
    } else if (watched == table_->view()) {
        const QModelIndex current = table_->view()->currentIndex();
        // Up leaves the table only from its first row or when no row is current; from the third
        // row it moves to the second as usual.
        if (key->key() == Qt::Key_Up && oneOffShown && (!current.isValid() || current.row() == 0)) {
            oneOff_->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    } else if (watched == oneOff_ && key->key() == Qt::Key_Down && customersListed()) {
        enterList();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CustomerPicker::refresh()
{
    const CustomerRows rows = customerRows(*store_, search_->text());
    oneOff_->setVisible(rows.oneOffName.has_value());
    if (rows.oneOffName) {
        oneOff_->setTexts(trText(QStringLiteral("Use \"%1\" as customer name")).arg(*rows.oneOffName),
                          trText(QStringLiteral("One-off customer, not added to the ledger")));
    }
    table_->setRows(rows.customers);
    scroll_->setVisible(!rows.customers.isEmpty());
    empty_->setVisible(rows.customers.isEmpty());
    // Has to follow setRows, since the height is measured from the new rows.
    fitPickerList(scroll_, table_, kListMaxHeight);
}

QCoro::Task<std::optional<CustomerChoice>> pickCustomer(QWidget* context, std::shared_ptr<DemoStore> store)
{
    AppDialogOptions options;
    options.subtitle = UiText(u"Search your ledger or type a name for a one-off sale");
    // The list scrolls inside the picker, which keeps the search box in place, so the dialog
    // itself does not scroll.
    options.scrollable = false;
    co_return co_await showAppDialog<CustomerChoice>(context, new CustomerPicker(std::move(store)),
                                                     UiText(u"Select customer"), AppSizes::dialog480,
                                                     std::move(options));
}

}  // namespace billing
