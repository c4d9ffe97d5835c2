// The label count, the print sheet's HTML and the symbol's SVG.
#include "features/products/label_sheet.h"

#include "support/gtest_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace products;

TEST(LabelCount, WholeNumbersFromOneToAHundredAfterTrimming)
{
    // Both ends of the range are tried from each side: 1 and 100 count, 0 and 101 do not. Blanks
    // around " 12 " are dropped, but "+5" is refused although 5 is in range, so a plain number
    // conversion that accepts a sign is not enough.
    const struct {
        QString text;
        std::optional<int> count;
    } cases[] = {{"0", std::nullopt},
                 {"101", std::nullopt},
                 {"abc", std::nullopt},
                 {"", std::nullopt},
                 {" 12 ", 12},
                 {"100", 100},
                 {"1", 1},
                 {"+5", std::nullopt},
                 {"1.5", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(labelCount(c.text), c.count) << "'" << c.text.toStdString() << "'";
}

TEST(LabelSheet, TheDocumentIsExactlyTheSheetOfLabels)
{
    // The name and the code hold characters that mean something in HTML. In the expected label &,
    // < and > are escaped, while the quotes stay, as the text stands between tags and not in an
    // attribute.
    const LabelContent content{QStringLiteral("Tea & \"Toast\" <1kg>"), QStringLiteral("C<1>"), QStringLiteral("₹5")};
    const QString label = QStringLiteral(
        "<section class=\"label\"><strong>Tea &amp; \"Toast\" &lt;1kg&gt;</strong><svg/><div>C&lt;1&gt;</div>"
        "<b>₹5</b></section>");
    // The whole document is compared character for character, so a change to the style, the print
    // hint or the page size has to be made here too. The label stands twice because two are asked
    // for.
    const QString expected =
        QStringLiteral(
            "<!doctype html><html lang=\"en\"><meta charset=\"utf-8\"><title>Product labels</title><style>"
            "body{font:12px Arial;margin:12mm;color:#000}.labels{display:flex;flex-wrap:wrap;gap:3mm}"
            ".label{width:48mm;box-sizing:border-box;padding:3mm;border:1px solid #ddd;text-align:center;"
            "break-inside:avoid;overflow-wrap:anywhere}.label svg{display:block;width:36mm;height:36mm;margin:auto}"
            ".label strong{display:block;min-height:8mm}.tools{margin-bottom:6mm}@media print{.tools{display:none}"
            "body{margin:0}.label{border-color:transparent}}@page{size:A4;margin:10mm}</style>"
            "<div class=\"tools\"><button onclick=\"window.print()\">Print labels</button><p>Print at 100% scale. Keep "
            "the white border around every QR. You can also save as PDF in the print dialog.</p></div>"
            "<main class=\"labels\">") +
        label + label + QStringLiteral("</main></html>");
    // The symbol goes in as it is: escaping it would print its markup as text.
    EXPECT_EQ(labelSheetHtml(content, QStringLiteral("<svg/>"), 2), expected);
}

TEST(LabelSheet, TheSymbolSitsInAQuietZoneOfFourModules)
{
    const platform::QrEncoding qr = platform::encodeQr(QStringLiteral("MNT101"));
    // Both checks stop the test, since the matrix is read through right after and the numbers
    // below hold only for 21 modules.
    ASSERT_TRUE(qr.matrix);
    ASSERT_EQ(qr.matrix->size, 21);
    const QString svg = labelSvg(*qr.matrix);
    // The view box is 21 modules plus 4 on each side, so 21 + 2 × 4 = 29. The first dark module,
    // in the top left corner, therefore lands at 4,4 and its neighbour at 5,4.
    EXPECT_TRUE(svg.startsWith(QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 29 29\" shape-rendering=\"crispEdges\" role=\"img\" "
        "aria-label=\"Product QR\"><rect width=\"100%\" height=\"100%\" fill=\"white\"/><g fill=\"black\">"
        "<rect x=\"4\" y=\"4\" width=\"1\" height=\"1\"/><rect x=\"5\" y=\"4\" width=\"1\" height=\"1\"/>")))
        << svg.left(400).toStdString();
    EXPECT_TRUE(svg.endsWith(QStringLiteral("</g></svg>")));
    int dark = 0;
    for (bool module : qr.matrix->modules)
        dark += module ? 1 : 0;
    // Each dark module is one square of width 1. The white background has a width of 100%, which
    // the closing quote in the search text keeps out of the count.
    EXPECT_EQ(svg.count(QStringLiteral("width=\"1\"")), dark);
    EXPECT_FALSE(svg.contains(QLatin1Char('\n')));
}

}  // namespace
