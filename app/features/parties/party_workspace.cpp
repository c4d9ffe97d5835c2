/*
 * Switches between the party list and the ledger page of one party. The list's selectedId alone
 * decides which is shown: a chosen row, the back button, a selection from the owner and a store
 * change all lead to refresh(), which compares it with the store. LedgerWorkspaceView wraps the
 * same workspace with no kind given.
 */
#include "features/parties/parties.h"

#include "features/parties/party_ledger_page.h"
#include "features/parties/party_list_view.h"
#include "state/demo_store.h"

#include <QStackedLayout>

PartyWorkspace::PartyWorkspace(std::shared_ptr<DemoStore> store, std::optional<PartyKind> kind,
                               std::optional<QString> selectedPartyId, PartyOpeners openers, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), openers_(std::move(openers)), handedSelection_(selectedPartyId)
{
    setObjectName(kind == PartyKind::customer       ? QStringLiteral("party-customers")
                      : kind == PartyKind::supplier ? QStringLiteral("party-suppliers")
                                                    : QStringLiteral("party-ledger"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    // Uses store_, because the store parameter has already been moved from.
    list_ =
        new parties::PartyListView(store_, parties::PartyListState::start(kind, selectedPartyId, *store_), openers_);
    stack_->addWidget(list_);
    connect(list_, &parties::PartyListView::partyChosen, this, [this](const QString& id) {
        list_->state().selectedId = id;
        refresh();
    });
    // A party deleted elsewhere brings the list back; the selection stays set.
    connect(store_.get(), &DemoStore::changed, this, [this] { refresh(); });
    refresh();
}

PartyWorkspace::~PartyWorkspace() = default;

parties::PartyLedgerPage* PartyWorkspace::ledgerPage() const
{
    // Null while the list is shown.
    return page_.data();
}

void PartyWorkspace::setSelectedPartyId(const std::optional<QString>& selectedPartyId)
{
    // The user may have gone back or picked another party since, so the id last handed in is kept
    // apart from selectedId, and adoptSelection() gets both.
    const std::optional<QString> previous = handedSelection_;
    handedSelection_ = selectedPartyId;
    // Read before adoptSelection(), which may change the kind; the list is told only if it did.
    const PartyKind kindBefore = list_->state().kind;
    if (!list_->state().adoptSelection(previous, selectedPartyId, *store_))
        return;
    if (list_->state().kind != kindBefore)
        list_->stateChanged();
    refresh();
}

void PartyWorkspace::refresh()
{
    const std::optional<QString>& selected = list_->state().selectedId;
    // selectedId is kept when the party is missing, so the page opens again if a later store
    // change brings the party back.
    if (!selected || !store_->partyFor(*selected)) {
        if (page_) {
            // Later: the page's own back button may be what runs this.
            parties::PartyLedgerPage* old = page_.data();
            // Cleared first, so ledgerPage() no longer returns the old page. Taking it out of the
            // layout neither hides nor deletes it, hence the two calls below.
            page_.clear();
            stack_->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
        stack_->setCurrentWidget(list_);
        return;
    }
    if (page_) {
        // Store changes for the open party also come here, so its page is kept rather than
        // rebuilt.
        page_->setPartyId(*selected);
    } else {
        auto back = [this] {
            list_->state().selectedId.reset();
            refresh();
        };
        page_ = new parties::PartyLedgerPage(store_, *selected, back, openers_);
        stack_->addWidget(page_);
    }
    stack_->setCurrentWidget(page_);
}

LedgerWorkspaceView::LedgerWorkspaceView(std::shared_ptr<DemoStore> store, std::optional<QString> selectedPartyId,
                                         PartyOpeners openers, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ledgerWorkspace"));
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    // Made without a parent; adding it to the layout makes it a child of this view.
    workspace_ = new PartyWorkspace(std::move(store), std::nullopt, std::move(selectedPartyId), std::move(openers));
    stack->addWidget(workspace_);
}

void LedgerWorkspaceView::setSelectedPartyId(const std::optional<QString>& selectedPartyId)
{
    workspace_->setSelectedPartyId(selectedPartyId);
}
