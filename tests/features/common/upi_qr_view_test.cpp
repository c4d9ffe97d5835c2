// The QR tile as it is drawn, read back by a real QR reader (zbarimg, from zbar-tools).
#include "features/common/upi_qr.h"

#include "support/qr_reader.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using testing_support::decodedQr;
using testing_support::onWhiteCanvas;

// Exercises the QR tile from the outside: its widget size, the symbol it paints, and the moment
// its matrix is absent. The drawing test renders the view onto a white canvas and compares what an
// external reader decodes with the text put in, so encoding and painting are checked together. The
// last test drives one view through setData and tells a code from the placeholder both by the
// matrix and by grabbed pixels.
TEST(UpiQrView, TheTileIsTheSymbolPlusTwelvePixelsEachSide)
{
    // 196 + 2 * 12 = 220 and 156 + 2 * 12 = 180.
    for (const auto& [size, tile] : {std::pair{196.0, 220}, std::pair{156.0, 180}}) {
        UpiQrView view(QStringLiteral("upi://pay?pa=shop%40bank&pn=Shop&cu=INR"), size);
        EXPECT_EQ(view.size(), QSize(tile, tile));
    }
}

TEST(UpiQrView, DrawsASymbolThatReadsBackAsItsText)
{
    // A machine without the reader fails here instead of skipping, so the drawing cannot go
    // unchecked unnoticed.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        << "zbarimg is missing: tools/install-deps installs zbar-tools";
    for (const QString& text : {QStringLiteral("upi://pay?pa=cornerstores%40okbank&pn=Corner%20Stores&am=250.00&cu=INR"
                                               "&tn=Payment%20from%20City%20Mart"),
                                QStringLiteral("MINT-PRD-000451")}) {
        for (qreal size : {196.0, 156.0}) {
            UpiQrView view(text, size);
            ASSERT_TRUE(view.matrix().has_value());
            EXPECT_EQ(decodedQr(onWhiteCanvas(view)), text) << size;
        }
    }
}

TEST(UpiQrView, AnEmptyTextIsACodeAndATooLongOneThePlaceholder)
{
    // An empty text still encodes, into version 1, the smallest symbol.
    UpiQrView view(QString(), 196);
    ASSERT_TRUE(view.matrix().has_value());
    EXPECT_EQ(view.matrix()->version, 1);

    // Version 40 is the largest symbol. 2331 characters still fit and 2332 do not, so the two
    // setData calls stand on either side of the limit.
    view.setData(QString(2331, QLatin1Char('7')));
    ASSERT_TRUE(view.matrix().has_value());
    EXPECT_EQ(view.matrix()->version, 40);
    // Grabbed before the next setData, which changes what the same view paints.
    const QImage code = view.grab().toImage();

    view.setData(QString(2332, QLatin1Char('7')));
    EXPECT_FALSE(view.matrix().has_value());
    const QImage placeholder = view.grab().toImage();
    // The placeholder leaves the corners of the symbol area white, where a code has its finders.
    const QPoint finder(UpiQrView::margin + 2, UpiQrView::margin + 2);
    EXPECT_EQ(code.pixelColor(finder), QColor(0x19, 0x1C, 0x1E));
    EXPECT_EQ(placeholder.pixelColor(finder), QColor(Qt::white));
    EXPECT_NE(placeholder.pixelColor(placeholder.rect().center()), QColor(Qt::white)) << "the grey icon in the middle";
}

}  // namespace
