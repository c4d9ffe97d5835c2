#pragma once

class AppButton;
class QString;
class QWidget;
class UiText;

namespace common {

// A footer's secondary button that closes the sheet or dialog holding `overlay` ("Cancel", "Close").
AppButton* closingButton(QWidget* overlay, const UiText& label, const QString& objectName);

}  // namespace common
