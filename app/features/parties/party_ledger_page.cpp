/*
 * Shows one party's account and launches the actions on it. The constructor builds two stacked
 * views, a not-found view and the content, and refresh() then looks the party up by partyId_,
 * picks the view and pushes current values into the header, cards and tabs. Store changes lead
 * back to refresh(), so party_ may turn null or be replaced at such a moment. Buttons and menu
 * entries read party_ when used and pass a copy to an opener supplied by the caller. Coroutines
 * take a UiGuard before waiting and test it before touching the page again.
 */
#include "features/parties/party_ledger_page.h"

#include "features/parties/action_menu.h"
#include "features/parties/ledger_cards.h"
#include "features/parties/ledger_page_model.h"
#include "features/parties/ledger_walk.h"
#include "features/parties/open_from.h"
#include "features/parties/party_bills_section.h"
#include "features/parties/party_delete.h"
#include "features/parties/party_reminders_section.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/party_store.h"
#include "ui/app_button.h"
#include "ui/app_icon_button.h"
#include "ui/avatar_initials.h"
#include "ui/dialog.h"
#include "ui/empty_state.h"
#include "ui/focus_rule.h"
#include "ui/page_header.h"
#include "ui/toast.h"
#include "ui/tr.h"
#include "ui/tokens/app_spacing.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace parties {
namespace {

constexpr int kAvatar = 36;
constexpr int kIconButton = 36;

// Builds the single widget that a header's leading slot takes. The avatar may be null, as it is
// for the not-found header, and the row then holds the back button alone. The row's layout makes
// both widgets children of the returned one.
QWidget* leadingOf(AppIconButton* back, QWidget* avatar)
{
    auto* leading = new QWidget;
    auto* row = new QHBoxLayout(leading);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s10);
    row->addWidget(back, 0, Qt::AlignVCenter);
    if (avatar)
        row->addWidget(avatar, 0, Qt::AlignVCenter);
    return leading;
}

// The button comes back without a parent, so the caller has to hand it to a container; here they
// are collected in a list for the balance card.
AppButton* smallButton(const UiText& label, AppIcon icon, std::function<void()> onPressed)
{
    auto* button = new AppButton(label, AppButtonVariant::secondary, AppButtonSize::sm);
    button->setIcon(icon);
    button->setOnPressed(std::move(onPressed));
    return button;
}

}  // namespace

// Everything refresh() and keepTabOrder() touch must exist before the store is connected and the
// first refresh can run: bills_, reminders_ and the other section pointers have no initial value
// in the class, so an earlier call would read garbage.
PartyLedgerPage::PartyLedgerPage(std::shared_ptr<DemoStore> store, QString partyId, std::function<void()> onBack,
                                 PartyOpeners openers, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      partyId_(std::move(partyId)),
      onBack_(std::move(onBack)),
      openers_(std::move(openers))
{
    setObjectName(QStringLiteral("partyLedgerPage"));
    // Both back buttons share this action, one in each view. With no onBack_ a press does nothing.
    const auto goBack = [this] {
        // A copy: going back may delete this page.
        const auto back = onBack_;
        if (back)
            back();
    };
    views_ = new QStackedWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(views_);

    // The page of an id that names no party.
    notFound_ = new QWidget;
    notFound_->setObjectName(QStringLiteral("ledgerNotFound"));
    auto* missingColumn = new QVBoxLayout(notFound_);
    missingColumn->setContentsMargins(0, 0, 0, 0);
    missingColumn->setSpacing(AppSpacing::s20);
    auto* missingHeader = new PageHeader(u"Account not found");
    auto* missingBack = new AppIconButton(AppIcon("arrow_back"), kIconButton);
    missingBack->setObjectName(QStringLiteral("ledgerNotFoundBack"));
    missingBack->setTooltip(u"Back");
    missingBack->setOnPressed(goBack);
    missingHeader->setLeading(leadingOf(missingBack, nullptr));
    missingColumn->addWidget(missingHeader);
    auto* missing = new EmptyState(u"This account no longer exists", AppIcon("person_off", IconStyle::outlined));
    missing->setMessage(u"It may have been deleted.");
    missingColumn->addWidget(missing);
    missingColumn->addStretch(1);
    // A stacked widget shows the first page added to it, so this view is current until refresh()
    // finds a party.
    views_->addWidget(notFound_);

    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s20);
    header_ = new PageHeader(UiText());
    header_->setObjectName(QStringLiteral("ledgerHeader"));
    back_ = new AppIconButton(AppIcon("arrow_back"), kIconButton);
    back_->setObjectName(QStringLiteral("ledgerBack"));
    back_->setOnPressed(goBack);
    avatar_ = new AvatarInitials(QString(), kAvatar);
    header_->setLeading(leadingOf(back_, avatar_));
    column->addWidget(header_);

    cards_ = new QBoxLayout(QBoxLayout::TopToBottom);
    cards_->setSpacing(AppSpacing::s16);
    balance_ = new BalanceCard;
    // The party is read at the press, not here, where party_ is still null. The copy keeps the
    // form on the party it was opened for even if a refresh replaces party_ meanwhile.
    details_ = new DetailsCard([this] {
        if (party_)
            openFrom(this, [this, party = party_]() -> QCoro::Task<> {
                co_await showPartyFormSheet(this, store_, party->kind, party);
            });
    });
    // Side by side, the stretches share the width 5 to 6: a row 1116 wide loses 16 to spacing and
    // splits the other 1100 into about 500 and 600, as far as the cards' size limits allow.
    cards_->addWidget(balance_, 5);
    cards_->addWidget(details_, 6);
    column->addLayout(cards_);

    // Starts without options; refresh() supplies them together with their counts, which depend on
    // the party.
    tabs_ = new SegmentedTabs<Tab>({}, tab_, [this](Tab tab) { chooseTab(tab); });
    tabs_->setObjectName(QStringLiteral("ledgerTabs"));
    column->addWidget(tabs_, 0, Qt::AlignLeft);
    // Only the open tab's body is shown, so a long list in another tab takes no room.
    auto* bodies = new QVBoxLayout;
    bodies->setContentsMargins(0, 0, 0, 0);
    // The body is made without a parent and gets one when the bodies layout joins the column
    // below. renewTransactionsTab() depends on that parent to find the layout again.
    if (openers_.transactionsTab) {
        transactions_ = openers_.transactionsTab(store_, partyId_, nullptr);
        bodies->addWidget(transactions_);
        // Set directly rather than through chooseTab(): the call at the end of the constructor
        // then sees no change of tab and does not make a second body at once.
        tab_ = Tab::transactions;
    }
    // May be null when the id names no party, so both sections are constructed with whatever the
    // lookup gave. refresh() passes them the party again once there is one.
    const PartyPtr party = store_->partyFor(partyId_);
    bills_ = new PartyBillsSection(store_, party, openers_.showBill, openers_.openBills);
    bodies->addWidget(bills_);
    reminders_ = new PartyRemindersSection(store_, party, openers_.scheduleReminder);
    bodies->addWidget(reminders_);
    column->addLayout(bodies);
    column->addStretch(1);
    views_->addWidget(content_);

    // The page is the connection's context, so the connection ends with the page even though the
    // shared store may live on.
    connect(store_.get(), &DemoStore::changed, this, [this] { refresh(); });
    retranslate(this, [this] { refresh(); });
    // Hides the bodies of the tabs that are not open; until this call none of them has been
    // hidden.
    chooseTab(tab_);
    placeCards();
}

// The order and the condition match the options refresh() builds. Change both together, because
// chooseTab() turns away a tab missing from this list.
QList<PartyLedgerPage::Tab> PartyLedgerPage::offeredTabs() const
{
    if (transactions_)
        return {Tab::transactions, Tab::bills, Tab::reminders};
    return {Tab::bills, Tab::reminders};
}

// The order matters: the new body is made from partyId_, so the id is stored first. The last call
// reopens the same tab, which makes no further body but hides the new one when, say, Bills is
// open.
void PartyLedgerPage::setPartyId(const QString& partyId)
{
    if (partyId == partyId_)
        return;
    partyId_ = partyId;
    renewTransactionsTab();
    refresh();
    chooseTab(tab_);
}

// Swaps in a new body for the current partyId_ and leaves its visibility to the caller. Does
// nothing when no transactions tab is offered.
void PartyLedgerPage::renewTransactionsTab()
{
    if (!transactions_)
        return;
    // The tab's body belongs to another area; it is made for each party, and again each time the
    // tab is opened, so its filters start empty.
    auto* body = openers_.transactionsTab(store_, partyId_, nullptr);
    // The layout hands back the item it held the old body in.
    delete transactions_->parentWidget()->layout()->replaceWidget(transactions_, body);
    // Deleted later, not now, so that a call arriving from inside the old body can still return
    // through it.
    transactions_->deleteLater();
    transactions_ = body;
    // Has to follow the assignment above, since the chain is built from transactions_.
    keepTabOrder();
}

// Opens a tab by showing its body and hiding the others. A tab that is not offered falls back to
// Bills, for example Tab::transactions on a page whose openers have no transactionsTab.
void PartyLedgerPage::chooseTab(Tab tab)
{
    if (!offeredTabs().contains(tab))
        tab = Tab::bills;
    // Compares with the tab open until now, so tab_ may change only after this test. Going from
    // Bills to Transactions makes a new body; choosing Transactions while it is open keeps the
    // present one and its filters.
    if (tab == Tab::transactions && tab_ != Tab::transactions)
        renewTransactionsTab();
    tab_ = tab;
    tabs_->setValue(tab);
    if (transactions_)
        transactions_->setVisible(tab == Tab::transactions);
    bills_->setVisible(tab == Tab::bills);
    reminders_->setVisible(tab == Tab::reminders);
}

bool PartyLedgerPage::cardsSideBySide() const
{
    return cards_->direction() == QBoxLayout::LeftToRight;
}

void PartyLedgerPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCards();
}

// A width of 899 stacks the cards and 900 puts them side by side. It runs at every resize but
// changes the layout only when that limit is crossed.
void PartyLedgerPage::placeCards()
{
    // Measured on the page, not the window: the sidebar takes its share.
    const auto direction = width() >= twoColumnWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (cards_->direction() != direction)
        cards_->setDirection(direction);
}

// Brings the whole page in line with the store. If the party is gone it stops at the not-found
// view and leaves the content widgets with their old values; party_ is then null, which makes
// open(), openMenu() and runMenu() do nothing.
void PartyLedgerPage::refresh()
{
    party_ = store_->partyFor(partyId_);
    if (!party_) {
        views_->setCurrentWidget(notFound_);
        return;
    }
    views_->setCurrentWidget(content_);
    const bool customer = party_->kind == PartyKind::customer;
    buildKindParts(party_->kind);

    header_->titleLabel()->setText(UiText::asIs(party_->name));
    header_->setSubtitle(
        (customer ? UiText(u"Customer ledger · %1") : UiText(u"Supplier ledger · %1")).arg(party_->phone));
    avatar_->setName(party_->name);
    avatar_->setImageUrl(party_->raw.value(QLatin1String("avatar")).toString());

    balance_->showParty(*store_, *party_);
    details_->showParty(*party_, PartyStore::activeDefaulterOf(*store_, party_->id));

    // The numbers in the options below are counted anew from the store at every refresh, so a
    // party with three bills in the store's list gets 3 on Bills.
    const LedgerFigures figures = ledgerFigures(*store_, *party_);
    QList<SegmentOption<Tab>> options;
    if (transactions_) {
        options.append(
            {Tab::transactions, u"Transactions", AppIcon("receipt_long", IconStyle::outlined), figures.entries});
    }
    options.append({Tab::bills, u"Bills", AppIcon("description", IconStyle::outlined),
                    int(PartyStore::billsOf(*store_, party_->id).size())});
    options.append({Tab::reminders, u"Reminders", AppIcon("notifications_none"),
                    int(PartyStore::remindersOf(*store_, party_->id).size())});
    // Replacing the options passes tab_ along so that the open tab stays selected.
    tabs_->setOptions(options, tab_);
    bills_->setParty(party_);
    reminders_->setParty(party_);
}

// Builds the parts that differ between customers and suppliers. builtKind_ starts empty and equals
// neither kind, so the first call always builds; later ones rebuild only when the kind changes.
// That suffices because openers_ is set once and the callbacks read party_ when pressed, so moving
// from one customer to another can keep the buttons.
void PartyLedgerPage::buildKindParts(PartyKind kind)
{
    if (builtKind_ == kind)
        return;
    builtKind_ = kind;
    const bool customer = kind == PartyKind::customer;
    header_->setBreadcrumbs({u"Khata", customer ? UiText(u"Customers") : UiText(u"Suppliers")});
    back_->setTooltip(customer ? UiText(u"Back to customers") : UiText(u"Back to suppliers"));

    QList<QWidget*> actions;
    if (openers_.call) {
        auto* call = new AppButton(u"Call", AppButtonVariant::secondary, AppButtonSize::md);
        call->setObjectName(QStringLiteral("ledgerCall"));
        call->setIcon(AppIcon("call"));
        call->setOnPressed([this] {
            open([call = openers_.call](QWidget* context, PartyPtr party) { return call(context, party); });
        });
        actions.append(call);
    }
    if (openers_.entrySheet) {
        // Makes the callback for one direction of entry: true for "You gave" or "Add purchase",
        // false for "You got" or "Make payment". The returned lambda holds copies, as it runs long
        // after this block has ended.
        const auto entry = [this](bool increases) {
            return [this, increases] {
                open([this, sheet = openers_.entrySheet, increases](QWidget* context, PartyPtr party) {
                    return sheet(context, store_, party, increases);
                });
            };
        };
        auto* gave = new AppButton(customer ? UiText(u"You gave") : UiText(u"Add purchase"),
                                   AppButtonVariant::secondary, AppButtonSize::md);
        gave->setObjectName(QStringLiteral("ledgerGave"));
        gave->setIcon(AppIcon("north_east"));
        gave->setOnPressed(entry(true));
        auto* got = new AppButton(customer ? UiText(u"You got") : UiText(u"Make payment"), AppButtonVariant::primary,
                                  AppButtonSize::md);
        got->setObjectName(QStringLiteral("ledgerGot"));
        got->setIcon(AppIcon("south_west"));
        got->setOnPressed(entry(false));
        actions.append(gave);
        actions.append(got);
    }
    // A new button at each rebuild, so a pointer taken from moreButton() before a change of kind
    // no longer names the current one.
    more_ = new AppIconButton(AppIcon("more_vert"), kIconButton);
    more_->setObjectName(QStringLiteral("ledgerMore"));
    more_->setTooltip(u"More actions");
    more_->setOnPressed([this] { openMenu(); });
    actions.append(more_);
    header_->setActions(actions);

    // The balance card's buttons.
    QList<AppButton*> buttons;
    // Adds a button only when its opener is set. The list is captured by reference, which is fine
    // while this function runs; the press callback outlives it and therefore copies the sheet.
    const auto sheetButton = [this, &buttons](const UiText& label, AppIcon icon, const PartyOpeners::PartySheet& sheet,
                                              const char* name) {
        if (!sheet)
            return;
        AppButton* button = smallButton(label, icon, [this, sheet] {
            open([this, sheet](QWidget* context, PartyPtr party) { return sheet(context, store_, party); });
        });
        button->setObjectName(QLatin1String(name));
        buttons.append(button);
    };
    // With all openers set a customer gets Send reminder, WhatsApp, Call and Statement, and a
    // supplier gets Schedule payment, Call and Statement.
    if (customer) {
        sheetButton(u"Send reminder", AppIcon("notifications_none"), openers_.sendReminder, "balanceReminder");
        sheetButton(u"WhatsApp", AppIcon("chat", IconStyle::outlined), openers_.whatsApp, "balanceWhatsApp");
    } else {
        sheetButton(u"Schedule payment", AppIcon("schedule"), openers_.scheduleReminder, "balanceSchedule");
    }
    if (openers_.call) {
        AppButton* call = smallButton(u"Call", AppIcon("call"), [this] {
            open([call = openers_.call](QWidget* context, PartyPtr party) { return call(context, party); });
        });
        call->setObjectName(QStringLiteral("balanceCall"));
        buttons.append(call);
    }
    sheetButton(u"Statement", AppIcon("download"), openers_.statement, "balanceStatement");
    balance_->setButtons(buttons);
    keepTabOrder();
}

void PartyLedgerPage::keepTabOrder()
{
    // Built at other times than they show (the header's actions with the party's kind, the
    // transactions tab for each party): Tab follows the page from the top.
    focus_rule::chainInOrder({header_, balance_, details_, tabs_, transactions_, bills_, reminders_});
}

// The common path for actions that need the party. It takes party_ at the press, so a button built
// for an earlier party of the same kind acts on the one now shown.
void PartyLedgerPage::open(const std::function<QCoro::Task<>(QWidget*, PartyPtr)>& opener)
{
    if (!party_)
        return;
    openFrom(this, [this, opener, party = party_] { return opener(this, party); });
}

// Asks ledgerMenu() with the same arguments as openMenu(), so the two agree; without a party the
// list is empty.
QStringList PartyLedgerPage::menuValues() const
{
    QStringList values;
    if (!party_)
        return values;
    const bool active = PartyStore::activeDefaulterOf(*store_, party_->id) != nullptr;
    for (const LedgerMenuEntry& entry : ledgerMenu(party_->kind, active, openers_))
        values.append(entry.value);
    return values;
}

void PartyLedgerPage::openMenu()
{
    if (!party_)
        return;
    const bool active = PartyStore::activeDefaulterOf(*store_, party_->id) != nullptr;
    QList<LedgerMenuEntry> entries = ledgerMenu(party_->kind, active, openers_);
    // The page may be deleted while the menu is open. After the wait only the guard and the choice
    // are used, both locals of the coroutine; an empty choice runs nothing.
    openFrom(this, [this, entries]() -> QCoro::Task<> {
        const UiGuard<PartyLedgerPage> page(this);
        const std::optional<QString> chosen = co_await showActionMenu(more_, entries);
        if (page && chosen)
            page->runMenu(*chosen);
    });
}

// Callable from outside with any value, so openers are tested again here even though the menu was
// built from them. An unknown value, or one whose opener is missing, does nothing.
void PartyLedgerPage::runMenu(const QString& value)
{
    if (!party_)
        return;
    const PartyPtr party = party_;
    if (value == QLatin1String("edit")) {
        openFrom(this,
                 [this, party]() -> QCoro::Task<> { co_await showPartyFormSheet(this, store_, party->kind, party); });
    } else if (value == QLatin1String("itemized") && openers_.itemizedEntry) {
        openFrom(this, [this, form = openers_.itemizedEntry, id = party->id] { return form(this, store_, id); });
    } else if (value == QLatin1String("bill")) {
        // One entry with two meanings: for a customer it opens the bill form, which gets the store
        // but not the party; for a supplier it calls openBills directly, with no task to wait for.
        if (party->kind == PartyKind::customer && openers_.billForm)
            openFrom(this, [this, form = openers_.billForm] { return form(this, store_); });
        else if (party->kind == PartyKind::supplier && openers_.openBills)
            openers_.openBills();
    } else if (value == QLatin1String("schedule") && openers_.scheduleReminder) {
        open([this, sheet = openers_.scheduleReminder](QWidget* context, PartyPtr p) {
            return sheet(context, store_, p);
        });
    } else if (value == QLatin1String("statement") && openers_.statement) {
        open([this, sheet = openers_.statement](QWidget* context, PartyPtr p) { return sheet(context, store_, p); });
    } else if (value == QLatin1String("defaulter")) {
        // The report is looked up now, not taken from when the menu was built: an active one is
        // opened for editing, otherwise a new declaration is started.
        const DefaulterPtr report = PartyStore::activeDefaulterOf(*store_, party->id);
        if (report && openers_.editDefaulter)
            openFrom(this, [this, edit = openers_.editDefaulter, report] { return edit(this, store_, report); });
        else if (!report && openers_.declareDefaulter)
            open([this, sheet = openers_.declareDefaulter](QWidget* context, PartyPtr p) {
                return sheet(context, store_, p);
            });
    } else if (value == QLatin1String("undefault")) {
        openFrom(this, [this] { return removeDefaulterFlag(); });
    } else if (value == QLatin1String("delete")) {
        openFrom(this, [this] { return deleteParty(); });
    }
}

// Confirms, deletes the report, then shows a toast. It ends silently when there is no active
// report, when the user declines or when the page is gone after the dialog.
QCoro::Task<> PartyLedgerPage::removeDefaulterFlag()
{
    const UiGuard<PartyLedgerPage> page(this);
    const PartyPtr party = party_;
    // Looked up again: the report may have been settled since the menu opened.
    const DefaulterPtr report = party ? PartyStore::activeDefaulterOf(*store_, party->id) : nullptr;
    if (!report)
        co_return;
    ConfirmDialogRequest request{
        .title = UiText(u"Remove defaulter flag?"),
        .message = UiText(u"%1 will be removed from your defaulter list.").arg(party->name),
        .confirmLabel = u"Remove",
    };
    const bool confirmed = co_await showConfirmDialog(this, std::move(request));
    if (!confirmed || !page)
        co_return;
    bool removed = false;
    // The flag lives in this coroutine's frame, which stays in place while the action is awaited,
    // so the callback may refer to it. It stays false unless the success callback runs, and then
    // no toast appears.
    UiActionOptions options{.key = QStringLiteral("undefault"), .onSuccess = [&removed] { removed = true; }};
    // Named values: g++ 12 destroys temporaries inside a co_await expression twice.
    std::function<QCoro::Task<>()> work = [store = store_, id = report->id] { return store->deleteDefaulter(id); };
    // The work holds its own store pointer and the report's id instead of the page, so the
    // deletion does not depend on the page staying open.
    co_await runUiAction(page.get(), std::move(work), std::move(options));
    if (removed && page)
        AppToast::success(page.get(), u"Defaulter flag removed");
}

// Leaves the page only after a completed deletion. The guard is tested first because onBack_ is
// read from the page, and it is copied because the call may destroy its owner.
QCoro::Task<> PartyLedgerPage::deleteParty()
{
    const UiGuard<PartyLedgerPage> page(this);
    const bool deleted = co_await confirmAndDeleteParty(this, store_, party_);
    if (deleted && page) {
        const auto back = page->onBack_;
        if (back)
            back();
    }
}

}  // namespace parties
