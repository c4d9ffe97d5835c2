// The stock badge, the product thumb and the detail panels' info row.
#include "features/products/products.h"
#include "features/products/product_thumb.h"
#include "features/products/stock_badge.h"

#include "support/fake_http_server.h"
#include "support/gtest_printers.h"
#include "support/run_sync.h"

#include "platform/image_loader.h"
#include "ui/tokens/app_colors.h"
#include "ui/tr.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

using products::InfoRow;
using products::ProductThumb;
using products::StockBadge;
using testing_support::FakeHttpServer;
using testing_support::FakeResponse;
using testing_support::spinUntil;

// Looks for one pixel of exactly this colour and stops at the first hit. Both sides go through
// rgb(), which drops the alpha, so a blended edge pixel does not match but a flat fill does. An
// image with no pixels gives false.
bool paints(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
        }
    }
    return false;
}

// What a product's stock looks like: its state's words, and the pill and dot of its tone.
TEST(StockBadge, AProductsStockShowsTheWordsAndColoursOfItsState)
{
    // The rows stand on the edges of the rule: with a threshold of 5, a stock of 5 is already low,
    // 1 is still low, and 0 and -2 are both out. The last row has a stock of 0 too, but tracking
    // is off, and that is decided first.
    const struct {
        qint64 stock;
        qint64 lowStockAt;
        bool tracked;
        const char* text;
        BadgeTone tone;
    } cases[] = {
        {20, 5, true, "In stock", BadgeTone::success},    {5, 5, true, "Low stock", BadgeTone::warning},
        {1, 5, true, "Low stock", BadgeTone::warning},    {0, 5, true, "Out of stock", BadgeTone::danger},
        {-2, 5, true, "Out of stock", BadgeTone::danger}, {0, 5, false, "Not tracked", BadgeTone::neutral},
    };
    for (const auto& c : cases) {
        Product product;
        product.stock = c.stock;
        product.lowStockAt = c.lowStockAt;
        StockBadge badge(stockState(product, ProductExtras{.trackStock = c.tracked}));
        // No layout holds this badge, so it takes its own size hint before it is drawn into the
        // picture.
        badge.resize(badge.sizeHint());
        const QImage shown = badge.grab().toImage();
        const BadgeToneColors colours = badgeToneColors(c.tone);
        EXPECT_EQ(badge.shownText(), QString::fromUtf8(c.text)) << c.stock;
        // The fill and the foreground are looked for separately, so a badge with the right words
        // in another tone's colours still fails.
        EXPECT_TRUE(paints(shown, colours.fill)) << c.text;
        EXPECT_TRUE(paints(shown, colours.foreground)) << c.text << ": the dot";
    }
}

class Thumb : public ::testing::Test {
protected:
    // None installed: the real network loader, against a scripted server.
    void SetUp() override { platform::setImageLoader(nullptr); }
    // The loader is set through a free function and outlasts the fixture, so it is put back to
    // none for the tests that follow.
    void TearDown() override { platform::setImageLoader(nullptr); }
    FakeHttpServer server;
};

TEST_F(Thumb, FallsBackToTheIconWithoutAPictureAndWhenItFailsToLoad)
{
    server.on("GET", "/uploads/missing.png", FakeResponse::refuse(404, QStringLiteral("Not found")));
    const QString broken = server.origin() + QStringLiteral("/uploads/missing.png");
    // A null address, one of blanks only and one the server refuses must all end the same way,
    // with the icon.
    for (const QString& url : {QString(), QStringLiteral("   "), broken}) {
        ProductThumb thumb(64, 12, url);
        // The refusal comes back through the event loop, so the thumb is asked what it shows only
        // once it has stopped loading.
        ASSERT_TRUE(spinUntil([&] { return !thumb.isLoading(); })) << url.toStdString();
        EXPECT_TRUE(thumb.showsIcon()) << url.toStdString();
        EXPECT_FALSE(thumb.showsPicture());
    }
    // One thumb had this address, so one request is right: the failed load was not tried again.
    EXPECT_EQ(server.countOf("GET", "/uploads/missing.png"), 1);
}

TEST_F(Thumb, ShowsAPictureThatLoadsAndSizesItsIconByHalf)
{
    // A real PNG is encoded in memory, so the thumb has to fetch and decode it as it would an
    // uploaded picture.
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(AppColors::danger);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    // The bytes are handed over after save() has filled them through the buffer.
    server.on("GET", "/uploads/rice.png", FakeResponse::raw(200, bytes, "image/png"));
    ProductThumb thumb(34, 8, server.origin() + QStringLiteral("/uploads/rice.png"));
    ASSERT_TRUE(spinUntil([&] { return thumb.showsPicture(); }));
    EXPECT_FALSE(thumb.showsIcon());
    // The icon is half the thumb's side: 34 gives 17 and 64 gives 32. The size holds whether a
    // picture is shown, as in the first thumb, or no address was given, as in the second.
    EXPECT_EQ(thumb.iconSize(), 17);
    EXPECT_EQ(ProductThumb(64, 12).iconSize(), 32);
}

TEST(InfoRow, TheLastRowHasNoDividerAndTheColourIsTheValuesAlone)
{
    InfoRow middle(AppIcon("sell"), QStringLiteral("Sale price"), QStringLiteral("₹120 / kg"), AppColors::success);
    // With no colour given the value falls back to ink, and the closing true marks the last row,
    // which has no divider to make.
    InfoRow last(AppIcon("percent"), QStringLiteral("CGST + SGST rate"), QStringLiteral("No GST"), std::nullopt, true);
    EXPECT_NE(middle.divider(), nullptr);
    EXPECT_EQ(last.divider(), nullptr);
    EXPECT_EQ(middle.valueView()->palette().color(QPalette::WindowText), AppColors::success);
    // The label is checked as well, since a colour set on the whole row would reach both texts.
    EXPECT_NE(middle.labelView()->palette().color(QPalette::WindowText), AppColors::success);
    EXPECT_EQ(last.valueView()->palette().color(QPalette::WindowText), AppColors::ink);
    // A name the shop typed shows as typed, never as markup.
    InfoRow typed(AppIcon("notes"), QStringLiteral("Description"), QStringLiteral("<b>bold</b>"));
    // A QLabel left to itself guesses the format and would draw this text in bold, so the format
    // has to be set to plain.
    EXPECT_EQ(typed.valueView()->textFormat(), Qt::PlainText);
}

}  // namespace
