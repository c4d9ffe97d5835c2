#include "ui/side_sheet.h"

// Must not compile: a sheet's title is a text or data by type, never a bare QString.
std::shared_ptr<OverlayOutcome> probe(QWidget* context, const QString& partyName)
{
    return openSideSheet(context, {}, partyName, 400, {});
}
