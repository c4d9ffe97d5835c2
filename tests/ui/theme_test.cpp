/*
 * Checks that the theme and its style carry the design tokens, from palette and font values down
 * to painted pixels.
 */
#include "ui/theme/app_style.h"
#include "support/shown_window.h"
#include "ui/theme/app_theme.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

TEST(AppTheme, IsANewValueEachTimeWithTheTokens)
{
    AppTheme a = buildAppTheme();
    AppTheme b = buildAppTheme();
    ASSERT_TRUE(a.style && b.style);
    // Each build has its own style object, so two themes never share one.
    EXPECT_NE(a.style.get(), b.style.get());
    EXPECT_EQ(a.palette.color(QPalette::Window), AppColors::canvas);
    EXPECT_EQ(a.palette.color(QPalette::Base), AppColors::surface);
    EXPECT_EQ(a.palette.color(QPalette::Text), AppColors::ink);
    EXPECT_EQ(a.palette.color(QPalette::ToolTipBase), AppColors::ink);
    EXPECT_EQ(a.palette.color(QPalette::Disabled, QPalette::Text), AppColors::faint);
    EXPECT_EQ(a.font.families(), (QStringList{AppText::devanagariFamily, AppText::latinFamily}));
}

TEST(AppTheme, StyleMetrics)
{
    AppStyle style;
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ScrollBarExtent), 6);
    EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), 400);

    // Scroll bars have no arrow buttons: the thumb runs the full groove.
    QScrollBar bar(Qt::Vertical);
    bar.setStyle(&style);
    bar.setRange(0, 100);
    bar.setPageStep(100);
    bar.resize(6, 200);
    QStyleOptionSlider opt;
    // The option is filled by hand because the scroll bar's own initStyleOption is protected.
    opt.initFrom(&bar);
    opt.orientation = Qt::Vertical;
    opt.minimum = 0;
    opt.maximum = 100;
    opt.pageStep = 100;
    opt.sliderPosition = 100;
    EXPECT_TRUE(style.subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddLine, &bar).isEmpty());
    // The thumb's share of the groove is page / (range + page): 200 × 100 / (100 + 100) = 100
    // pixels. At the maximum it covers 100 to 199, the groove's last pixel, which leaves no room
    // for an arrow button.
    const QRect thumb = style.subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, &bar);
    EXPECT_EQ(thumb.bottom(), 199);
    EXPECT_EQ(thumb.height(), 100);
}

TEST(AppTheme, TextEntryBordersShowFocusAndError)
{
    // setStyle does not take ownership. Declared before the host, the style outlives the fields
    // that paint with it.
    AppStyle style;
    Host host;
    auto* edit = host.add(new QLineEdit);
    auto* other = host.add(new QLineEdit);
    edit->setStyle(&style);
    other->setStyle(&style);
    host.show();
    // Reads the leftmost pixel halfway down, which is on the border and clear of the corners.
    auto borderAt = [&](QLineEdit* e) { return e->grab().toImage().pixelColor(QPoint(0, e->height() / 2)); };

    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(borderAt(edit), AppColors::border);
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(borderAt(edit), AppColors::brand);
    // The field still has the focus here, so danger must win over brand; it also has to stay once
    // the focus leaves.
    setInputError(edit, true);
    EXPECT_EQ(borderAt(edit), AppColors::danger);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(borderAt(edit), AppColors::danger);
    setInputError(edit, false);
    EXPECT_EQ(borderAt(edit), AppColors::border);
}
