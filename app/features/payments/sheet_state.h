#pragma once

class QWidget;

namespace payments {

// Whether `widget` lies in a sheet or dialog that is still open (not closing): a result that
// arrives after its sheet was closed changes nothing and tells nobody.
bool inOpenOverlay(const QWidget* widget);

}  // namespace payments
