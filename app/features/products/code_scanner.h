#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class AppButton;
class AppTextField;
class Tr;

namespace products {

// The code a scan or a typed text gives: trimmed, 1 to 64 characters, no control character
// (codes 0 to 31 and 127); none otherwise.
std::optional<QString> scannedCode(const QString& text);

// The body of the scan dialog: the field a keyboard scanner types into, the error line and
// "Use code". Closes its dialog with the first valid code and never returns a second one.
class ProductScanner : public QWidget {
    Q_OBJECT
public:
    explicit ProductScanner(QWidget* parent = nullptr);

    AppTextField* field() const { return field_; }
    Tr* errorLabel() const { return error_; }
    AppButton* useButton() const { return use_; }

    void submit();

private:
    AppTextField* field_;
    Tr* error_;
    AppButton* use_;
    bool submitted_ = false;
};

}  // namespace products
