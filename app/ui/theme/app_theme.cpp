/*
 * Builds the palette, fonts and style as one movable value, then hands it to Qt in a second step.
 * The style is held by a unique_ptr until it is installed and belongs to Qt from then on. Input
 * errors take a separate path: a dynamic property on the widget that selects the error border at
 * the next paint.
 */
#include "ui/theme/app_theme.h"

#include "ui/icons/app_icon.h"
#include "ui/theme/app_style.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"

#include <QApplication>
#include <QToolTip>

namespace {

// Text selection: the brand at 18 % over white, opaque so every widget paints it alike.
QColor selectionColor()
{
    // A weighted mean per channel, 0.82 of white plus 0.18 of the brand: a brand channel of 0
    // gives 0.82 and one of 1 stays 1.
    const qreal a = 0.18;
    const QColor b = AppColors::brand;
    return QColor::fromRgbF(1 - a + a * b.redF(), 1 - a + a * b.greenF(), 1 - a + a * b.blueF());
}

QPalette buildPalette()
{
    QPalette p;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, AppColors::canvas);
        p.setColor(group, QPalette::WindowText, AppColors::ink);
        p.setColor(group, QPalette::Base, AppColors::surface);
        p.setColor(group, QPalette::AlternateBase, AppColors::surfaceMuted);
        p.setColor(group, QPalette::Text, AppColors::ink);
        p.setColor(group, QPalette::Button, AppColors::surface);
        p.setColor(group, QPalette::ButtonText, AppColors::ink);
        p.setColor(group, QPalette::BrightText, AppColors::white);
        p.setColor(group, QPalette::Highlight, selectionColor());
        p.setColor(group, QPalette::HighlightedText, AppColors::ink);
        p.setColor(group, QPalette::Link, AppColors::brand);
        p.setColor(group, QPalette::LinkVisited, AppColors::brand);
        p.setColor(group, QPalette::ToolTipBase, AppColors::ink);
        p.setColor(group, QPalette::ToolTipText, AppColors::white);
        p.setColor(group, QPalette::PlaceholderText, AppColors::faint);
        p.setColor(group, QPalette::Light, AppColors::surface);
        p.setColor(group, QPalette::Midlight, AppColors::surfaceMuted);
        p.setColor(group, QPalette::Mid, AppColors::border);
        p.setColor(group, QPalette::Dark, AppColors::borderStrong);
        p.setColor(group, QPalette::Shadow, QColor(0x10, 0x16, 0x14, 0x33));
    }
    // Must follow the loop, which gives the disabled group the same ink as the others and would
    // overwrite these three roles.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, AppColors::faint);
    return p;
}

}  // namespace

AppTheme buildAppTheme()
{
    AppTheme theme;
    theme.palette = buildPalette();
    theme.font = AppText::body().withColor(AppColors::ink).font();
    theme.tooltipFont = AppText::caption().font();
    theme.style = std::make_unique<AppStyle>();
    return theme;
}

void applyAppTheme(AppTheme theme)
{
    icons::ensureLoaded();
    // Goes before the palette, since changing the application style can reset it. release() gives
    // up ownership because QApplication deletes the style itself.
    QApplication::setStyle(theme.style.release());
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    // Tooltips keep a palette and font of their own, so the application's do not reach them.
    QToolTip::setPalette(theme.palette);
    QToolTip::setFont(theme.tooltipFont);
}

void setInputError(QWidget* input, bool error)
{
    // An input that was never marked has no such property and reads as false, so clearing it
    // causes no repaint.
    if (!input || input->property(AppStyle::errorProperty).toBool() == error)
        return;
    input->setProperty(AppStyle::errorProperty, error);
    input->update();
}
