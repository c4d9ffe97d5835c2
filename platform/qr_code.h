#pragma once

#include <QString>

#include <optional>
#include <vector>

// The QR encoder: the module matrix of a text, for every QR symbol the application draws (the UPI
// QR view, the product labels and their print sheet), so all of them show the same symbol.
//
//   const platform::QrEncoding qr = platform::encodeQr(text);
//   if (!qr.matrix)
//       throw StateError(trText(qr.error));   // a caller that reports the failure
//   for (int r = 0; r < qr.matrix->size; ++r) ... qr.matrix->dark(r, c) ...
namespace platform {

// One symbol, without a quiet zone: `size` modules per side, row by row from the top left.
struct QrMatrix {
    int version = 0;  // 1 to 40
    int size = 0;
    std::vector<bool> modules;

    bool dark(int row, int column) const { return modules[std::size_t(row) * std::size_t(size) + std::size_t(column)]; }
};

struct QrEncoding {
    std::optional<QrMatrix> matrix;
    // Without a matrix: why, in English, for the caller to translate and show.
    QString error;
};

// Byte mode over the text's UTF-8 bytes, error correction level M, the smallest version that
// holds them, the mask of the lowest penalty. An empty text gives a version-1 symbol. More than
// 2331 bytes (version 40's capacity) fails with "The text is too long for a QR code.".
QrEncoding encodeQr(const QString& text);

}  // namespace platform
