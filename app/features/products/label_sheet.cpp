/*
 * Builds a printable HTML page of identical product labels. labelCount reads how many the user
 * wants, labelSvg draws the QR matrix, and labelSheetHtml joins that drawing with the escaped
 * product texts and repeats the label. The style sheet is embedded in the page, so the page needs
 * no other file.
 */
#include "features/products/label_sheet.h"

#include <QFile>
#include <QRegularExpression>

namespace products {
namespace {

QString styleSheet()
{
    QFile file(QStringLiteral(":/products/label_sheet.css"));
    // Without the resource the page is still built, only unstyled.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

}  // namespace

std::optional<int> labelCount(const QString& text)
{
    // At most three digits, so toInt cannot overflow; signs and decimals are refused, while "007"
    // passes as 7.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,3}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    const int count = trimmed.toInt();
    // The pattern still lets 0 and 101 to 999 through.
    if (count < 1 || count > 100)
        return std::nullopt;
    return count;
}

QString escapeHtmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // One pass over the input, so the "&" of an entity just written is not escaped again.
        // Quotes stay as they are: the result suits element text, not attribute values.
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

QString labelSvg(const platform::QrMatrix& matrix)
{
    // Four blank modules on each side, the quiet zone a QR reader needs: a matrix of 21 gets a
    // view box of 29.
    const QString side = QString::number(matrix.size + 8);
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %1\" "
                                 "shape-rendering=\"crispEdges\" role=\"img\" aria-label=\"Product QR\">")
                      .arg(side);
    svg += QStringLiteral("<rect width=\"100%\" height=\"100%\" fill=\"white\"/><g fill=\"black\">");
    for (int row = 0; row < matrix.size; ++row) {
        for (int column = 0; column < matrix.size; ++column) {
            // Only dark modules are drawn, over the white background, each shifted by the border:
            // row 0, column 2 lands at x 6, y 4.
            if (matrix.dark(row, column))
                svg +=
                    QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"1\" height=\"1\"/>").arg(column + 4).arg(row + 4);
        }
    }
    svg += QStringLiteral("</g></svg>");
    return svg;
}

QString labelSheetHtml(const LabelContent& content, const QString& svg, int count)
{
    // The svg goes in unescaped as markup, so it must come from labelSvg and not from user text.
    const QString label = QStringLiteral("<section class=\"label\"><strong>") + escapeHtmlText(content.name) +
        QStringLiteral("</strong>") + svg + QStringLiteral("<div>") + escapeHtmlText(content.code) +
        QStringLiteral("</div><b>") + escapeHtmlText(content.price) + QStringLiteral("</b></section>");
    QString html =
        QStringLiteral(
            "<!doctype html><html lang=\"en\"><meta charset=\"utf-8\"><title>Product labels</title><style>") +
        styleSheet() +
        QStringLiteral("</style><div class=\"tools\"><button onclick=\"window.print()\">Print labels</button>"
                       "<p>Print at 100% scale. Keep the white border around every QR. You can also save as "
                       "PDF in the print dialog.</p></div><main class=\"labels\">");
    // The count is not checked here; zero or less gives a page without labels.
    for (int i = 0; i < count; ++i)
        html += label;
    html += QStringLiteral("</main></html>");
    return html;
}

}  // namespace products
