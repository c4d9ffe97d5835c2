#pragma once

#include "platform/qr_code.h"

#include <QString>

#include <optional>

namespace products {

// The number of labels the count field asks for: its trimmed text as a whole number from 1 to
// 100; none otherwise.
std::optional<int> labelCount(const QString& text);

// Text for HTML element content: only "&", "<" and ">" are replaced.
QString escapeHtmlText(const QString& text);

// The symbol as SVG, without white space: a white quiet zone of 4 modules around it, one 1x1
// rect per dark module, row by row.
QString labelSvg(const platform::QrMatrix& matrix);

// The A4 print sheet: `count` identical labels of name, symbol, code and price, on one line.
struct LabelContent {
    QString name;
    QString code;
    QString price;  // as formatted
};
QString labelSheetHtml(const LabelContent& content, const QString& svg, int count);

}  // namespace products
