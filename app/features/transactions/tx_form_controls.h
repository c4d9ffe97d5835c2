#pragma once

#include "i18n/ui_text.h"
#include "state/tx_meta.h"
#include "ui/interactive.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AvatarInitials;
class DemoStore;
class FieldBox;
class FieldLabel;
class QLabel;
class QVBoxLayout;
class StatusBadge;
class Tr;

namespace transactions {

// The field that chooses a customer or supplier: the chosen party's avatar, name and kind, or
// "Choose a customer or supplier"; a click (or Enter or Space) opens the choice.
class PartyPickerField : public QWidget {
    Q_OBJECT
public:
    PartyPickerField(std::shared_ptr<DemoStore> store, std::optional<QString> value,
                     std::function<void(const QString&)> onChanged, const QString& label, QWidget* parent = nullptr);

    void setValue(const std::optional<QString>& value);
    // The message under the box; none hides it.
    void setError(const std::optional<UiText>& error);
    const std::optional<QString>& value() const { return value_; }

    // Opens the choice, as a click does.
    QCoro::Task<> choose();

    FieldBox* box() const { return box_; }
    QString shownName() const;
    StatusBadge* kindBadge() const { return badge_; }
    FieldLabel* fieldLabel() const { return label_; }

private:
    void refresh();

    std::shared_ptr<DemoStore> store_;
    std::optional<QString> value_;
    std::optional<UiText> error_;
    std::function<void(const QString&)> onChanged_;
    FieldLabel* label_;
    FieldBox* box_;
    AvatarInitials* avatar_;
    Tr* name_;
    StatusBadge* badge_;
};

// One half of the direction switch.
class DirectionHalf : public Interactive {
    Q_OBJECT
public:
    DirectionHalf(bool got, QWidget* parent = nullptr);

    void setCaption(const UiText& caption);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The caption as shown: translated, in capitals.
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool got_;
    bool selected_ = false;
    UiText caption_;
};

// Money got (left, green) or given (right, red); reports the new direction (true: got).
class DirectionToggle : public QWidget {
    Q_OBJECT
public:
    DirectionToggle(bool supplier, bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

    void setSupplier(bool supplier);
    void setValue(bool value);

    DirectionHalf* gotHalf() const { return got_; }
    DirectionHalf* gaveHalf() const { return gave_; }

private:
    bool supplier_;
    DirectionHalf* got_;
    DirectionHalf* gave_;
};

// The box of subtotal, discount, CGST, SGST and total of a transaction.
class TotalsBreakdown : public QWidget {
    Q_OBJECT
public:
    TotalsBreakdown(const TxMeta& meta, const QColor& totalColor, const QString& title, QWidget* parent = nullptr);

    void show(const TxMeta& meta, const QColor& totalColor, const QString& title);

    // Label and value of every row as shown, the total last.
    const QList<QPair<QString, QString>>& rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    TxMeta meta_;
    QColor totalColor_;
    QString title_;
    QList<QPair<QString, QString>> rows_;
    QVBoxLayout* column_;
};

// The texts of a TotalsBreakdown (translated), the total last.
QList<QPair<QString, QString>> totalsRows(const TxMeta& meta, const QString& title);

}  // namespace transactions
