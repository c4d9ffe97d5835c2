#pragma once

#include "platform/qr_code.h"

#include <QString>
#include <QWidget>

#include <optional>

// The UPI payment link a customer's phone app opens to pay the shop:
//   upi://pay?pa=<UPI id>&pn=<payee name>[&am=<amount, 2 decimals>]&cu=INR[&tn=Payment from <party>]
// "am" only for an amount above 0, "tn" only for a party name that is not empty (blanks count).
// Every value is URI-component encoded from its UTF-8 bytes ("@" -> %40, a blank -> %20), so "&"
// or "=" in a name cannot break the link.
//
//   const QString link = buildUpiUri(profile.upiId, store->businessName(), amount, party ? party->name : QString());
QString buildUpiUri(const QString& upiId, const QString& payeeName, double amount,
                    const std::optional<QString>& partyName = std::nullopt);

// Any text as a QR code in a white tile: the tile is `size` + 24 pixels square, with 12 pixels of
// white inside a light border and rounded corners; the symbol fills the `size` x `size` square,
// every dark module drawn without anti-aliasing. A text the encoder refuses (over 2331 UTF-8
// bytes) shows a grey QR icon instead and is not reported; an empty text still shows a code.
// The collect sheet shows a UPI link at 196, the product labels a product code at 156.
//
//   layout->addWidget(new UpiQrView(buildUpiUri(...), 196), 0, Qt::AlignHCenter);
class UpiQrView : public QWidget {
    Q_OBJECT
public:
    static constexpr int margin = 12;

    UpiQrView(const QString& data, qreal size, QWidget* parent = nullptr);

    // Encodes the new text and redraws.
    void setData(const QString& data);
    QString data() const { return data_; }
    qreal symbolSize() const { return size_; }
    // The symbol drawn; none while the placeholder shows.
    const std::optional<platform::QrMatrix>& matrix() const { return matrix_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString data_;
    qreal size_;
    std::optional<platform::QrMatrix> matrix_;
};
