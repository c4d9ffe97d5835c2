#pragma once

// Reads a drawn QR code back with a real reader (zbarimg, from zbar-tools).
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace testing_support {

// The widget as drawn, on a larger white canvas: the quiet zone a reader needs around the symbol.
inline QImage onWhiteCanvas(QWidget& view)
{
    const QImage tile = view.grab().toImage();
    QImage canvas(tile.size() + QSize(80, 80), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter(&canvas).drawImage(40, 40, tile);
    return canvas;
}

// The text of the one symbol in the image; empty when none reads.
inline QString decodedQr(const QImage& image)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    EXPECT_TRUE(image.save(file));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), file});
    EXPECT_TRUE(zbar.waitForFinished(20'000));
    return QString::fromUtf8(zbar.readAllStandardOutput()).chopped(1);  // without the closing line break
}

}  // namespace testing_support
