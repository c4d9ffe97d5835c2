/*
 * Holds the values of the type scale and turns a style into a QFont. The style functions fill
 * TextStyle by position (size, weight, letter spacing, line height, colour, tabular figures), so
 * reordering its fields would change them all. A QFont carries neither colour nor line height;
 * whoever draws the text applies those.
 */
#include "ui/tokens/app_text.h"

#include "ui/tokens/app_colors.h"

// A size of 11.5 pixels becomes 11.5 * 72 / 96 = 8.625 points.
QFont TextStyle::font() const
{
    QFont f;
    f.setFamilies(AppText::families());
    // Points at the 96-dpi logical resolution keep the fractional sizes (11.5, 10.5, 9.5)
    // that a whole-pixel size would round away.
    f.setPointSizeF(size * 72.0 / 96.0);
    // Qt 6 weights use the same 100 to 900 scale, so the number needs no mapping.
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

namespace AppText {

QStringList families()
{
    return {QString::fromLatin1(devanagariFamily), QString::fromLatin1(latinFamily)};
}

TextStyle hero()
{
    // Line height is a factor: 34 * 1.2 = 40.8 pixels.
    return {34, 700, -0.6, 1.2, AppColors::white};
}
TextStyle display()
{
    return {28, 700, -0.4, 1.2, AppColors::ink};
}
TextStyle kpi()
{
    return {24, 700, -0.4, 1.2, AppColors::ink, true};
}
TextStyle pageTitle()
{
    return {22, 700, -0.3, 1.25, AppColors::ink};
}
TextStyle panelTitle()
{
    return {16, 600, -0.1, 1.3, AppColors::ink};
}
TextStyle sectionTitle()
{
    return {14, 600, 0, 1.35, AppColors::ink};
}
TextStyle bodyStrong()
{
    return {13, 600, 0, 1.45, AppColors::ink};
}
TextStyle bodyLarge()
{
    return {14, 400, 0, 1.45, AppColors::inkSoft};
}
TextStyle body()
{
    return {13, 400, 0, 1.45, AppColors::inkSoft};
}
TextStyle label()
{
    return {12, 500, 0, 1.35, AppColors::inkSoft};
}
TextStyle hint()
{
    return {12.5, 400, 0, 1.3, AppColors::faint};
}
TextStyle caption()
{
    return {11.5, 400, 0, 1.35, AppColors::muted};
}
TextStyle overline()
{
    return {10.5, 600, 0.8, 1.3, AppColors::muted};
}
TextStyle badge()
{
    return {9.5, 700, 0, 1.1, AppColors::white};
}
TextStyle keycap()
{
    return {10.5, 500, 0, 1.3, AppColors::muted};
}

}  // namespace AppText
