// The QR encoder's settings show in the version it picks: byte mode over UTF-8, level M, the
// smallest version.
#include "platform/qr_code.h"

#include <gtest/gtest.h>

namespace {

// The lengths sit at capacity edges, so another mode or level would show as another version. At
// level M version 1 has 16 data codewords, 128 bits; the mode and the count take 12, which leaves
// room for 14 whole bytes.
TEST(QrCode, PicksTheSmallestVersionForTheUtf8BytesAtLevelM)
{
    struct Case {
        const char* what;
        QString text;
        int version;
    };
    const Case cases[] = {
        {"an empty text still makes a symbol", QString(), 1},
        {"14 bytes: version 1 holds them at level M", QString(14, QLatin1Char('a')), 1},
        {"15 bytes: too many for version 1 at level M (level L would hold 17)", QString(15, QLatin1Char('a')), 2},
        {"20 digits stay bytes (numeric mode would fit version 1)", QString(20, QLatin1Char('7')), 2},
        {"5 Devanagari letters are 15 UTF-8 bytes", QStringLiteral("नमस्ते").left(5), 2},
        {"2331 bytes: version 40", QString(2331, QLatin1Char('x')), 40},
    };
    for (const Case& c : cases) {
        const platform::QrEncoding qr = platform::encodeQr(c.text);
        // Stops the whole test when a case has no matrix, because the lines below dereference it.
        ASSERT_TRUE(qr.matrix.has_value()) << c.what;
        EXPECT_EQ(qr.matrix->version, c.version) << c.what;
        // Each version adds 4 modules a side: version 1 is 21 wide, version 40 is 177, with 177 *
        // 177 = 31329 entries in modules.
        EXPECT_EQ(qr.matrix->size, 17 + 4 * c.version) << c.what;
        EXPECT_EQ(qr.matrix->modules.size(), std::size_t(qr.matrix->size * qr.matrix->size)) << c.what;
    }
}

TEST(QrCode, MoreThanVersionFortyHoldsIsAnErrorToReport)
{
    // One byte past the 2331 that fill version 40.
    const platform::QrEncoding qr = platform::encodeQr(QString(2332, QLatin1Char('x')));
    EXPECT_FALSE(qr.matrix.has_value());
    EXPECT_EQ(qr.error, QStringLiteral("The text is too long for a QR code."));
    // Counted in bytes: 1166 two-byte letters are 2332 bytes.
    EXPECT_FALSE(platform::encodeQr(QString(1166, QChar(0x00E9))).matrix.has_value());
}

TEST(QrCode, FinderPatternsSitInThreeCorners)
{
    const platform::QrEncoding qr = platform::encodeQr(QStringLiteral("upi://pay?pa=shop%40bank&cu=INR"));
    ASSERT_TRUE(qr.matrix.has_value());
    const platform::QrMatrix& m = *qr.matrix;
    // A finder is 7 modules wide, so the far ones start at last - 6. These 31 bytes need version
    // 3: size 29, last 28, start 22.
    const int last = m.size - 1;
    // The outer ring of each finder is dark, the ring inside it light, the centre dark.
    for (const auto& [row, column] : {std::pair{0, 0}, std::pair{0, last - 6}, std::pair{last - 6, 0}}) {
        EXPECT_TRUE(m.dark(row, column));
        EXPECT_TRUE(m.dark(row + 6, column + 6));
        EXPECT_FALSE(m.dark(row + 1, column + 1));
        EXPECT_TRUE(m.dark(row + 3, column + 3));
    }
    EXPECT_FALSE(m.dark(7, 7)) << "the separator beside the top-left finder is light";
}

}  // namespace
