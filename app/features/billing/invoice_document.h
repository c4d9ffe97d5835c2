#pragma once

#include "state/records.h"

#include <QString>
#include <QWidget>

#include <memory>

class DemoStore;
class QVBoxLayout;

namespace billing {

// One bill or estimate drawn the way it is printed: letterhead, customer, numbers and dates, the
// items, tax and totals, the amount in words, notes, terms and the signature footer. A white card
// as wide as its parent that grows with its content. It keeps nothing between draws: every
// setDocument reads the document, the shop's profile and the party afresh.
class InvoiceDocument : public QWidget {
    Q_OBJECT
public:
    InvoiceDocument(std::shared_ptr<DemoStore> store, bool showStatus, QWidget* parent = nullptr);

    void setDocument(const DemoBill& document);
    const DemoBill& document() const { return document_; }

    // The amount in Indian English words: "Twelve Lakh Thirty Four Thousand Five Hundred Sixty
    // Seven Rupees and Fifty Paise Only". The sign is ignored.
    static QString amountInWords(Money amount);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    std::shared_ptr<DemoStore> store_;
    bool showStatus_;
    DemoBill document_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
};

}  // namespace billing
