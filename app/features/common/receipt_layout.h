#pragma once

#include "ui/dropdown.h"
#include "ui/money_text.h"

#include <QColor>
#include <QWidget>

class AppCard;
class Glyph;
class QLabel;
class QVBoxLayout;
class StatusBadge;
class Tr;

// A payment's id as its receipt numbers it: the last 8 characters (the whole of a shorter id),
// upper-cased.
QString shortReceiptId(const QString& id);

// How a receipt dresses the same cards.
enum class ReceiptLook {
    // The header on a status tone's colours with a plain icon of 40; a plain number strip with the
    // status badge; a divider above the total; the footnote centred.
    tone,
    // White on a solid banner with the icon in a round tile; the number on a light green strip; the
    // total in a light green bordered box; the footnote to the left.
    banner,
};

// The one layout of a payment receipt, top to bottom: a header (icon, headline, amount, party line),
// a card with the number strip, the detail rows and the total, any cards the receipt adds, and a
// footnote. It holds no payment: each receipt fills in its own words, rows and colours.
class ReceiptLayout : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptLayout(ReceiptLook look, QWidget* parent = nullptr);

    // The header's surface and the colour of its icon and headline.
    void setHeaderColors(const QColor& fill, const QColor& foreground);
    void setNumber(const QString& text);
    // Where the receipt puts its detail rows, in order.
    QWidget* rowsBox() const { return rowsBox_; }
    QVBoxLayout* rows() const;
    // A card of the receipt's own below the receipt card, above the footnote.
    void addCard(QWidget* content);
    void setFootnote(const QString& key);

    AppCard* header() const { return header_; }
    Glyph* headerIcon() const { return headerIcon_; }
    Tr* headline() const { return headline_; }
    MoneyText* amount() const { return amount_; }
    QLabel* partyLine() const { return partyLine_; }
    ElidedText* number() const { return number_; }
    // The strip's status badge; null in the banner look, whose rows show the status.
    StatusBadge* badge() const { return badge_; }
    Tr* totalLabel() const { return totalLabel_; }
    MoneyText* total() const { return total_; }

private:
    ReceiptLook look_;
    QVBoxLayout* column_;
    AppCard* header_;
    Glyph* headerIcon_;
    Tr* headline_;
    MoneyText* amount_;
    QLabel* partyLine_;
    ElidedText* number_;
    StatusBadge* badge_ = nullptr;
    QWidget* rowsBox_;
    Tr* totalLabel_;
    MoneyText* total_;
    Tr* footnote_;
};
