#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class AppIconButton;
class AppTextField;
class QLabel;
template <typename T>
class AppDropdown;

namespace billing {

struct LineDraft;
class InvoiceEditorPageState;

// One item line of the editor: name (with the product search), quantity, rate, discount, GST
// rate, amount and remove, and the stock warning under them. It lives as long as its line, so
// its fields keep their focus and text while other lines come and go.
class LineRow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(int key, const QString& name)> typedName;
        std::function<void(int key)> edited;  // quantity, rate or discount typed
        std::function<void(int key, std::optional<double> rate)> choseGst;
        std::function<void(int key)> pickProduct;
        std::function<void(int key)> remove;
        // The line as the state holds it now (the fields' checks read it).
        std::function<const LineDraft*(int key)> line;
    };

    LineRow(int key, Actions actions, QWidget* parent = nullptr);

    int key() const { return key_; }
    // The line's place among the lines, from 1: what its fields and buttons are read with.
    void setNumber(int number);
    // Shows the line as the state holds it; fields take text only where it differs.
    void sync(const LineDraft& line, const InvoiceEditorPageState& state);

    AppTextField* nameField() const { return name_; }
    AppTextField* qtyField() const { return qty_; }
    AppTextField* rateField() const { return rate_; }
    AppTextField* discountField() const { return discount_; }
    AppDropdown<double>* gstField() const { return gst_; }
    QLabel* amountLabel() const { return amount_; }
    QLabel* warningLabel() const { return warning_; }
    AppIconButton* removeButton() const { return remove_; }
    AppIconButton* pickButton() const { return pick_; }

    // Column widths of the item table.
    static constexpr int qtyWidth = 64;
    static constexpr int rateWidth = 84;
    static constexpr int discountWidth = 76;
    static constexpr int gstWidth = 92;
    static constexpr int amountWidth = 84;
    static constexpr int removeWidth = 36;

private:
    void refreshNames();

    int key_;
    int number_ = 1;
    Actions actions_;
    AppTextField* name_;
    AppTextField* qty_;
    AppTextField* rate_;
    AppTextField* discount_;
    AppDropdown<double>* gst_;
    QLabel* amount_;
    AppIconButton* remove_;
    AppIconButton* pick_;
    QLabel* warning_;
};

}  // namespace billing
