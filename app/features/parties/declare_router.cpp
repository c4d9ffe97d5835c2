/*
 * Chooses the sheet for a party: its active report opens for editing, otherwise a new declaration
 * starts, and the task completes once the awaited sheet does.
 */
#include "features/defaulters/defaulters.h"
#include "features/parties/parties.h"
#include "state/demo_store.h"
#include "state/party_store.h"

namespace parties {

QCoro::Task<> showDeclareDefaulterSheet(QWidget* context, std::shared_ptr<DemoStore> store, PartyPtr party)
{
    // Without a party no sheet opens and the task completes at once.
    if (!party)
        co_return;
    // An open report is corrected rather than filed a second time.
    if (const DefaulterPtr report = PartyStore::activeDefaulterOf(*store, party->id)) {
        auto editing = defaulters::showEditDefaulterSheet(context, store, report);
        co_await std::move(editing);
        co_return;
    }
    auto declaring = defaulters::showDeclareDefaulterSheet(context, store, party->id, {});
    co_await std::move(declaring);
}

}  // namespace parties
