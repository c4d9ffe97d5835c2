/*
 * Turns payment details into an encoded link and paints any text as a QR symbol. The link is
 * gathered as key and value pairs and joined at the end, so optional pairs keep their place in the
 * order. The widget encodes once for each text, in setData, and painting works from the stored
 * matrix or draws an icon when there is none.
 */
#include "features/common/upi_qr.h"

#include "core/money.h"

#include "features/common/link_encoding.h"
#include "ui/bordered_box.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"

#include <QPainter>

#include <cmath>
#include <utility>

QString buildUpiUri(const QString& upiId, const QString& payeeName, double amount,
                    const std::optional<QString>& partyName)
{
    QList<std::pair<const char*, QString>> pairs{{"pa", upiId}, {"pn", payeeName}};
    // Less than a paisa, or a value that is not finite, asks for no amount.
    if (const Money asked = Money::fromRupees(amount); asked > Money())
        pairs.append({"am", asked.fixedText()});
    pairs.append({"cu", QStringLiteral("INR")});
    if (partyName && !partyName->isEmpty())
        pairs.append({"tn", QStringLiteral("Payment from ") + *partyName});

    QStringList parts;
    // Only the values need encoding, as the keys are plain ASCII: "pn" with "A & B" becomes
    // pn=A%20%26%20B.
    for (const auto& [key, value] : pairs)
        parts.append(QLatin1String(key) + QLatin1Char('=') + common::encodeUriComponent(value));
    return QStringLiteral("upi://pay?") + parts.join(QLatin1Char('&'));
}

UpiQrView::UpiQrView(const QString& data, qreal size, QWidget* parent) : QWidget(parent), size_(size)
{
    setFixedSize(sizeHint());
    setData(data);
}

void UpiQrView::setData(const QString& data)
{
    data_ = data;
    matrix_ = platform::encodeQr(data).matrix;
    update();
}

QSize UpiQrView::sizeHint() const
{
    // Rounded up so that a fractional size still fits: 196 gives 196 + 24 = 220, and 155.5 gives
    // 156 + 24 = 180.
    const int side = int(std::ceil(size_)) + 2 * margin;
    return QSize(side, side);
}

void UpiQrView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBorderedBox(painter, rect(), AppColors::white, AppColors::border, AppRadius::brLg);
    if (!matrix_) {
        icons::paint(painter, QRectF(rect()), AppIcon("qr_code_2"), 48, AppColors::faint);
        return;
    }
    // Each dark module 0.4 px larger than its step, so neighbours overlap and no hairline of white
    // shows between them; sharp edges, as scanners read them best.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::ink);
    const platform::QrMatrix& m = *matrix_;
    // The step stays fractional so that the modules fill the whole symbol: 25 modules at size 196
    // are 7.84 pixels each.
    const qreal step = size_ / m.size;
    for (int row = 0; row < m.size; ++row) {
        for (int column = 0; column < m.size; ++column) {
            if (m.dark(row, column))
                painter.drawRect(QRectF(margin + column * step, margin + row * step, step + 0.4, step + 0.4));
        }
    }
}
