/*
 * Runs the conversion of an estimate as one coroutine that asks, converts and reports, testing at
 * each step whether the asking widget still exists.
 */
#include "features/billing/estimate_conversion.h"

#include "core/state_error.h"
#include "features/billing/documents_model.h"
#include "state/demo_store.h"
#include "ui/dialog.h"
#include "ui/toast.h"

namespace billing {

QCoro::Task<BillPtr> confirmAndConvert(QPointer<QWidget> asker, std::shared_ptr<DemoStore> store, BillPtr estimate,
                                       bool editHint)
{
    if (!asker || !estimate)
        co_return BillPtr();
    auto asking = showConfirmDialog(asker, convertConfirmation(*estimate, editHint));
    const bool confirmed = co_await std::move(asking);
    // The widget can be destroyed while the question is open, so it is tested again.
    if (!confirmed || !asker)
        co_return BillPtr();
    BillPtr bill;
    std::optional<QString> failure;
    try {
        auto converting = store->convertEstimate(estimate);
        bill = co_await std::move(converting);
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    if (failure) {
        // Only the toast needs the widget; without it the failure still ends in an empty result.
        if (asker)
            AppToast::error(asker, UiText(*failure));
        co_return BillPtr();
    }
    co_return bill;
}

}  // namespace billing
