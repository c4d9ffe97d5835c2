#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/badge_tone.h"

#include <QList>
#include <QString>

// What the bill detail sheet offers and says for a document, by its kind and status. No widgets.
namespace billing {

// The action buttons of the body, in the order they are shown.
enum class DetailAction {
    edit,
    share,
    printPreview,
    viewPdf,
    downloadPdf,
    duplicate,
    markSent,
    markAccepted,
    markRejected,
    markUnpaid,
    markPaid,
    delete_,
};

// The buttons for the stored status (Mark as paid stays for a Cancelled bill with a balance).
QList<DetailAction> detailActions(const DemoBill& document);

// The footer beside "Close": "Convert to bill" and "Record payment".
struct DetailFooter {
    bool convert = false;
    bool recordPayment = false;
};
DetailFooter detailFooter(const DemoBill& document);

// The status banner for the shown status: its tone, icon and text.
struct StatusBanner {
    BadgeTone tone = BadgeTone::neutral;
    AppIcon icon;
    UiText text;
};
StatusBanner statusBanner(const DemoBill& document);

}  // namespace billing
