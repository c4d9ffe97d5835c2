/*
 * Checks the icon table against the icon fonts, then the lookup of names, then painting. The table
 * walk takes the path a caller takes, from name and style to an AppIcon and on to its glyph, and
 * needs the fonts loaded first. The other tests use a few fixed names to check refusals, a
 * codepoint and the painted pixels.
 */
#include "ui/icons/app_icon.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

// The table says which font draws which glyph; the fonts must agree, or a name that compiles would
// show an empty box.
TEST(Icons, EveryGlyphTheTableOffersIsInItsFont)
{
    ASSERT_TRUE(icons::ensureLoaded());
    QStringList missing;
    int offered = 0;
    for (const auto& entry : kMaterialIconTable) {
        const QString name = QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size()));
        for (IconStyle style : {IconStyle::regular, IconStyle::outlined}) {
            if (!icon_detail::drawable(entry, style))
                continue;
            ++offered;
            const auto icon = AppIcon::named(name, style);
            if (!icon || !icons::hasGlyph(*icon))
                missing << name;
        }
    }
    // Guards against an empty walk: if nothing were offered, nothing would be missing and the test
    // would pass.
    EXPECT_GT(offered, 4000);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
}

TEST(Icons, NamesWithoutAGlyphAreRefused)
{
    EXPECT_FALSE(AppIcon::named(u"no_such_icon"));
    EXPECT_FALSE(AppIcon::named(u""));
    // Lookup minds the case: "receipt_long" is found below, this spelling is not.
    EXPECT_FALSE(AppIcon::named(u"Receipt_Long"));
    // In the codepoint table, but the outlined font has no such glyph.
    EXPECT_FALSE(AppIcon::named(u"whatsapp", IconStyle::outlined));
    ASSERT_TRUE(AppIcon::named(u"receipt_long"));
    EXPECT_EQ(AppIcon::named(u"receipt_long")->codepoint(), AppIcon("receipt_long").codepoint());
    EXPECT_EQ(AppIcon("receipt_long").codepoint(), 0xef6e);
}

TEST(Icons, PaintsInkWhereTheGlyphIs)
{
    for (AppIcon icon : {AppIcon("delete"), AppIcon("delete", IconStyle::outlined)}) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        icons::paint(p, QRectF(0, 0, 32, 32), icon, 24, Qt::black);
        p.end();
        // Counts pixels more than half opaque, so faint antialiased edges do not add up to a
        // glyph.
        int inked = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(inked, 40);
    }
}
