/*
 * Shows one party's ledger entries as a filterable table and starts opening, editing and deleting
 * them. The filter widgets write into filters_ and call refresh(), as does a store change;
 * refresh() reads the party and its rows again and updates tabs, count, clear button, empty state
 * and table from that one result. Row actions first ask whether the entry is backed by a payment,
 * and if so work on the payment instead. Deleting waits for a dialog and then for the store, so it
 * checks after both waits that the section still exists.
 */
#include "features/parties/party_transactions_section.h"

#include "core/state_error.h"
#include "features/parties/open_from.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/empty_state.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/table/app_table.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QVBoxLayout>

using parties::EntryRow;

namespace {

constexpr qreal kDateWidth = 96;
constexpr qreal kTypeWidth = 96;
constexpr qreal kAmountWidth = 104;
constexpr qreal kBalanceWidth = 108;
constexpr int kSearchWidth = 200;
constexpr int kDateFieldWidth = 150;

// An entry that increases the balance reads "You gave" for a customer and "Purchase" for a
// supplier. The tabs in refresh() have their own wording, plural for suppliers, so a change of
// terms has to be made in both places.
UiText typeCaption(PartyKind kind, bool increases)
{
    if (kind == PartyKind::customer)
        return increases ? UiText(u"You gave") : UiText(u"You got");
    return increases ? UiText(u"Purchase") : UiText(u"Payment");
}

}  // namespace

PartyTransactionsSection::PartyTransactionsSection(std::shared_ptr<DemoStore> store, QString partyId,
                                                   PartyOpeners openers, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), partyId_(std::move(partyId)), openers_(std::move(openers))
{
    setObjectName(QStringLiteral("partyTransactions"));
    // Callbacks bound through the guard receive the section as an argument instead of capturing a
    // raw pointer to it.
    const UiGuard<PartyTransactionsSection> self(this);
    // Three states: none is every direction, true the increasing entries, false the reducing ones.
    // The options stay empty until refresh() supplies captions and counts.
    type_ = new SegmentedTabs<std::optional<bool>>(
        {}, std::nullopt, self.bind([](PartyTransactionsSection& tab, std::optional<bool> value) {
            tab.filters_.increases = value;
            tab.refresh();
        }));
    type_->setObjectName(QStringLiteral("entryTypeTabs"));
    search_ = new AppSearchField;
    search_->setObjectName(QStringLiteral("entrySearch"));
    search_->setWidth(kSearchWidth);
    connect(search_, &AppSearchField::changed, this, [this](const QString& text) {
        filters_.search = text;
        refresh();
    });
    from_ = new AppDatePickerField;
    from_->setObjectName(QStringLiteral("entryFrom"));
    from_->setFixedWidth(kDateFieldWidth);
    connect(from_, &AppDatePickerField::changed, this, [this](const QDate& day) {
        filters_.from = day;
        refresh();
    });
    to_ = new AppDatePickerField;
    to_->setObjectName(QStringLiteral("entryTo"));
    to_->setFixedWidth(kDateFieldWidth);
    connect(to_, &AppDatePickerField::changed, this, [this](const QDate& day) {
        filters_.to = day;
        refresh();
    });
    bar_ = new FilterBar({type_, search_, from_, to_});
    bar_->setObjectName(QStringLiteral("entryFilterBar"));
    count_ = new Tr(UiText(), AppText::caption().withColor(AppColors::muted));
    count_->setObjectName(QStringLiteral("entryCount"));
    bar_->setTrailing(count_);

    // Date and Amount also give their raw value as a QVariant, so they can be ordered by date and
    // time or by number rather than by the formatted text.
    QList<AppColumn<EntryRow>> columns{
        {u"Date", [](const EntryRow& row) { return TableCell::plain(formatDate(row.entry->date)); }, 1, kDateWidth,
         Qt::AlignLeft | Qt::AlignVCenter, [](const EntryRow& row) { return QVariant(row.entry->date); }},
        {u"Particulars",
         [](const EntryRow& row) { return TableCell::styled(parties::shownParticulars(row), AppText::bodyStrong()); },
         3},
        {u"Type",
         [this](const EntryRow& row) {
             // party_ becomes null when the party is gone from the store, while the old rows are
             // still in the table. A cell made then falls back to the customer wording.
             const PartyKind kind = party_ ? party_->kind : PartyKind::customer;
             return TableCell::badge(typeCaption(kind, row.entry->increases),
                                     row.entry->increases ? BadgeTone::danger : BadgeTone::success, true);
         },
         1, kTypeWidth},
        {u"Amount",
         [](const EntryRow& row) {
             // Same colour rule as the Type badge: danger when the balance increases, success when
             // it is reduced, whatever the party's kind.
             return TableCell::styled(
                 formatMoney(row.entry->amount),
                 AppText::bodyStrong().withColor(row.entry->increases ? AppColors::danger : AppColors::success));
         },
         1, kAmountWidth, Qt::AlignRight | Qt::AlignVCenter,
         [](const EntryRow& row) { return QVariant(row.entry->amount); }},
        {u"Balance", [](const EntryRow& row) { return TableCell::styled(formatMoney(row.balance), AppText::body()); },
         1, kBalanceWidth, Qt::AlignRight | Qt::AlignVCenter},
    };
    table_ = new AppTable<EntryRow>(columns, {});
    table_->setObjectName(QStringLiteral("partyTransactionsTable"));
    table_->setBordered(true);
    // Column 0 is Date, so this must follow the column order above; the newest entry comes first,
    // as in entryRows().
    table_->setInitialSort(0, false);
    table_->setEmptyIcon(AppIcon("receipt_long", IconStyle::outlined));
    table_->setOnRowTap(self.bind([](PartyTransactionsSection& tab, const EntryRow& row) { tab.open(row); }));
    // Delete carries a condition that is false for rows with paymentsOwn set. Edit has none,
    // because edit() itself redirects the rows backed by a payment.
    table_->setRowActions(QList<AppRowAction<EntryRow>>{
        {AppIcon("edit"), u"Edit transaction",
         self.bind([](PartyTransactionsSection& tab, const EntryRow& row) { tab.edit(row); })},
        {AppIcon("delete_outline"), u"Delete transaction",
         self.bind([](PartyTransactionsSection& tab, const EntryRow& row) {
             // The row is captured by value, since a refresh() may replace the table's rows before
             // the task is done with it. The guard is tested when the task starts.
             parties::openFrom(&tab, [guard = UiGuard<PartyTransactionsSection>(&tab), row]() -> QCoro::Task<> {
                 if (guard)
                     co_await guard->delete_(row);
             });
         }),
         true, [](const EntryRow& row) { return !row.paymentsOwn; }},
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);
    column->addWidget(bar_);
    column->addWidget(table_);

    // With this as the context, Qt drops the connection when the section is destroyed. filters_ is
    // not touched, so a reload keeps what the user typed.
    connect(store_.get(), &DemoStore::changed, this, [this] { refresh(); });
    retranslate(this, [this] {
        search_->setHint(u"Search remarks");
        from_->setHint(u"From date");
        to_->setHint(u"To date");
        // Forgets which empty button was built, so that setEmptyState() makes it again; otherwise
        // it would return early and keep the old one.
        emptyForNoEntries_.reset();
        refresh();
    });
}

void PartyTransactionsSection::refresh()
{
    // Read anew each time, because name and kind may have changed. If the party is gone, the rows
    // stay as they were, and PartyWorkspace goes back to its list on the same store signal.
    party_ = store_->partyFor(partyId_);
    if (!party_)
        return;
    shown_ = parties::entryRows(*store_, *party_, filters_);
    const bool customer = party_->kind == PartyKind::customer;
    // The options are replaced to carry new counts, and the current direction is passed along so
    // the selected tab stays selected.
    type_->setOptions({{std::nullopt, u"All", std::nullopt, shown_.all},
                       {true, customer ? UiText(u"You gave") : UiText(u"Purchases"), std::nullopt, shown_.increasing},
                       {false, customer ? UiText(u"You got") : UiText(u"Payments"), std::nullopt, shown_.reducing}},
                      filters_.increases);
    // With 12 entries, 7 of them increasing, and a search that matches 2 of those 7 under the
    // "true" tab, this reads "2 of 12 entries" while the tabs still show 12, 7 and 5.
    count_->setText(UiText(u"%1 of %2 entries").arg(qint64(shown_.rows.size())).arg(qint64(shown_.all)));
    // A direction alone offers no clearing, in line with clear(), which leaves it alone.
    if (filters_.filtered())
        bar_->setOnClear(
            UiGuard<PartyTransactionsSection>(this).bind([](PartyTransactionsSection& tab) { tab.clear(); }));
    else
        bar_->setOnClear({});
    // Decided by the unfiltered count: a party whose entries are all filtered out gets the "no
    // match" text, not the invitation to record a first entry.
    setEmptyState(shown_.all == 0);
    table_->setRows(shown_.rows);
}

// Needs party_ to be set; refresh() calls it only after that check. The texts are set on every
// call, so a renamed party shows its new name.
void PartyTransactionsSection::setEmptyState(bool noEntries)
{
    if (noEntries) {
        table_->setEmptyTitle(u"No transactions yet");
        table_->setEmptyMessage(UiText(u"Record the first entry for %1.").arg(party_->name));
    } else {
        table_->setEmptyTitle(u"No transactions match these filters");
        table_->setEmptyMessage(u"Try a different tab, search or date range.");
    }
    // The button is made again only when the kind of emptiness changes.
    if (emptyForNoEntries_ == noEntries)
        return;
    // The optional starts empty and then equals neither true nor false, so the first call builds a
    // button in either case.
    emptyForNoEntries_ = noEntries;
    const UiGuard<PartyTransactionsSection> self(this);
    AppButton* action = nullptr;
    if (noEntries) {
        action =
            new AppButton(party_->kind == PartyKind::customer ? UiText(u"Add transaction") : UiText(u"Add purchase"),
                          AppButtonVariant::primary, AppButtonSize::md);
        action->setIcon(AppIcon("add"));
        action->setOnPressed(self.bind([](PartyTransactionsSection& tab) {
            if (tab.party_)
                parties::openFrom(&tab, [&tab, store = tab.store_, party = tab.party_] {
                    return showPartyEntrySheet(&tab, store, party);
                });
        }));
    } else {
        action = new AppButton(u"Clear filters", AppButtonVariant::secondary, AppButtonSize::md);
        action->setOnPressed(self.bind([](PartyTransactionsSection& tab) { tab.clear(); }));
    }
    action->setObjectName(QStringLiteral("entryEmptyAction"));
    table_->setEmptyAction(action);
}

void PartyTransactionsSection::clear()
{
    // Filters and fields are both emptied, since refresh() reads only filters_ and does not write
    // back to the fields.
    filters_.search.clear();
    filters_.from.reset();
    filters_.to.reset();
    search_->setText(QString());
    from_->setValue(std::nullopt);
    to_->setValue(std::nullopt);
    refresh();
}

// Null when the entry has no text id or the store holds no payment with that id.
PaymentPtr PartyTransactionsSection::paymentOf(const LedgerEntry& entry) const
{
    const std::optional<QString> id = parties::paymentIdOf(entry);
    if (!id)
        return nullptr;
    for (const PaymentPtr& payment : store_->payments())
        if (payment->id == *id)
            return payment;
    return nullptr;
}

void PartyTransactionsSection::open(const EntryRow& row)
{
    // A row backed by a payment does not fall back to the entry's detail: if the payment or the
    // receipt opener is missing, the tap does nothing.
    if (parties::isPaymentBacked(*row.entry)) {
        const PaymentPtr payment = paymentOf(*row.entry);
        if (payment && openers_.paymentReceipt)
            parties::openFrom(this, [this, show = openers_.paymentReceipt, store = store_, payment] {
                return show(this, store, payment);
            });
        return;
    }
    if (openers_.entryDetail)
        parties::openFrom(this, [this, show = openers_.entryDetail, store = store_, entry = row.entry] {
            return show(this, store, entry);
        });
}

void PartyTransactionsSection::edit(const EntryRow& row)
{
    // Such a row shows its payment's receipt instead of the entry form.
    if (parties::isPaymentBacked(*row.entry)) {
        open(row);
        return;
    }
    if (openers_.editEntry)
        parties::openFrom(this, [this, form = openers_.editEntry, store = store_, entry = row.entry] {
            return form(this, store, entry);
        });
}

// Takes the row by value: a reference could dangle while the coroutine waits and refresh()
// replaces shown_.
QCoro::Task<> PartyTransactionsSection::delete_(EntryRow row)
{
    const UiGuard<PartyTransactionsSection> tab(this);
    const QString name = party_ ? party_->name : QString();
    ConfirmDialogRequest request{
        .title = UiText(u"Delete transaction?"),
        .message = UiText(u"%1 on %2 will be removed from %3's ledger and the balance will update.")
                       .arg(formatMoney(row.entry->amount))
                       .arg(formatDate(row.entry->date))
                       .arg(name),
        .confirmLabel = u"Delete",
        .danger = true,
    };
    const bool confirmed = co_await showConfirmDialog(this, std::move(request));
    // The section may have been destroyed while the dialog was open, so the guard is tested before
    // members are used again.
    if (!confirmed || !tab)
        co_return;
    bool deleted = false;
    // The flag tells success from failure after the wait below. The reference to it holds because
    // the variable lives in this coroutine's frame, which lasts while it is suspended.
    UiActionOptions options{.key = QStringLiteral("deleteEntry"), .onSuccess = [&deleted] { deleted = true; }};
    std::function<QCoro::Task<>()> work;
    if (parties::isPaymentBacked(*row.entry)) {
        const std::optional<QString> paymentId = parties::paymentIdOf(*row.entry);
        // A missing id is thrown inside the work, not before it, so it reaches runUiAction() the
        // same way as a failure in the store.
        work = [store = store_, paymentId]() -> QCoro::Task<> {
            if (!paymentId)
                throw StateError(trText(QStringLiteral("This payment could not be found.")));
            co_await store->deletePayment(*paymentId);
        };
    } else {
        work = [store = store_, id = row.entry->id] { return store->deleteEntry(id); };
    }
    co_await runUiAction(tab.get(), std::move(work), std::move(options));
    // Tested again, because the section can also go away during the delete.
    if (deleted && tab)
        AppToast::success(tab.get(), u"Transaction deleted");
}

// Without a parent, the caller owns the returned widget.
QWidget* partyTransactionsSection(std::shared_ptr<DemoStore> store, QString partyId, PartyOpeners openers,
                                  QWidget* parent)
{
    return new PartyTransactionsSection(std::move(store), std::move(partyId), std::move(openers), parent);
}
