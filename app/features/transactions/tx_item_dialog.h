#pragma once

#include "i18n/ui_text.h"
#include "state/tx_meta.h"
#include "ui/choice_chips.h"
#include "ui/dropdown.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppTextField;
class DemoStore;
class FormScope;
class Tr;

namespace transactions {

// The units an item line offers, "unit" first.
const QStringList& txUnits();
// The GST % field's check; none when valid.
std::optional<UiText> itemGstError(const QString& text);
// "Enter a quantity above zero" / "Enter a price above zero" unless the text is a number above 0.
std::optional<UiText> positiveError(const QString& text, const QString& thing);

// The body of the item dialog: product, name, quantity, unit, price and GST rate of one line.
class ItemEditor : public QWidget {
    Q_OBJECT
public:
    ItemEditor(std::shared_ptr<DemoStore> store, std::optional<TxLine> line, QWidget* parent = nullptr);

    // Chooses a product (empty: a custom item); a product fills the name and the price.
    void pick(const QString& productId);
    // The line when every field is valid (the fields show their messages); none otherwise.
    std::optional<TxLine> submit();

    AppDropdown<QString>* productField() const { return product_; }
    AppTextField* nameField() const { return name_; }
    AppTextField* quantityField() const { return qty_; }
    AppDropdown<QString>* unitField() const { return unit_; }
    AppTextField* priceField() const { return rate_; }
    AppTextField* gstField() const { return gst_; }
    ChoiceChips<double>* gstChips() const { return chips_; }
    Tr* stockWarning() const { return warning_; }
    QString productHelp() const;

private:
    void follow();

    std::shared_ptr<DemoStore> store_;
    QString productId_;
    QString unitValue_ = QStringLiteral("unit");
    FormScope* form_;
    AppDropdown<QString>* product_;
    AppTextField* name_;
    AppTextField* qty_;
    AppDropdown<QString>* unit_;
    AppTextField* rate_;
    AppTextField* gst_;
    ChoiceChips<double>* chips_;
    Tr* warning_;
};

}  // namespace transactions
