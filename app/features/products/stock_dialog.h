#pragma once

#include "i18n/ui_text.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class AppButton;
class ChangeIntent;
class AppTextField;
class DemoStore;
template <typename T>
class AppDropdown;

namespace products {

// The reasons offered for stock in or out, in order; the first is chosen at start.
QStringList stockReasons(bool add);

// The reason the dialog hands the store for a label: the label itself, but "Damage/Loss" as
// "Damage", so that it travels as "damage" rather than the store's catch-all "adjustment".
QString reasonForStore(const QString& label);

// The quantity's message for the dialog, none when valid. `currentStock` is the product's stock
// now (0 when it is gone).
std::optional<UiText> checkStockQuantity(const QString& text, bool add, qint64 currentStock);

// The stock dialog's body: the product's summary, quantity, reason, note and its two buttons.
class StockAdjustBody : public QWidget {
    Q_OBJECT
public:
    StockAdjustBody(std::shared_ptr<DemoStore> store, QString productId, bool add, QPointer<QWidget> opener,
                    QWidget* parent = nullptr);

    AppTextField* quantityField() const { return quantity_; }
    AppTextField* noteField() const { return note_; }
    AppDropdown<QString>* reasonField() const { return reason_; }
    AppButton* submitButton() const { return submit_; }
    const QString& reason() const { return chosenReason_; }

    void submit();

private:
    std::shared_ptr<DemoStore> store_;
    QString productId_;
    bool add_;
    QPointer<QWidget> opener_;
    QString chosenReason_;
    AppTextField* quantity_;
    AppTextField* note_;
    AppDropdown<QString>* reason_;
    AppButton* submit_;
    // The movement of this dialog: a press after a lost answer sends the same one again.
    std::shared_ptr<ChangeIntent> change_;
    QString sentQuantity_;
};

}  // namespace products
