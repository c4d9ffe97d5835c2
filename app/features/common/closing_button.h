#pragma once

class AppButton;
class QString;
class QWidget;

namespace common {

// A footer's secondary button that closes the sheet or dialog holding `overlay` ("Cancel", "Close").
AppButton* closingButton(QWidget* overlay, const QString& label, const QString& objectName);

}  // namespace common
