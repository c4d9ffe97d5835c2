#pragma once

class QWidget;

namespace common {

// Whether `widget` lies in a sheet or dialog that is still open: false once its overlay has begun
// to close (it slides out a moment longer) and outside any overlay. A result that arrives later
// tells nobody.
bool insideOpenOverlay(const QWidget* widget);

}  // namespace common

class AppButton;
class QString;

namespace common {

// A footer's secondary button that closes the sheet or dialog holding `overlay` ("Cancel", "Close").
AppButton* closingButton(QWidget* overlay, const QString& label, const QString& objectName);

}  // namespace common
