#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

// One text style of the type scale. Sizes and letter spacing are in logical pixels; the line
// height is a multiple of the size.
struct TextStyle {
    qreal size = 13;
    int weight = 400;
    qreal letterSpacing = 0;
    qreal lineHeight = 1.45;
    QColor color;
    // Figures read in columns should line up. Qt 6.4 cannot switch on the font's "tnum"
    // feature through QFont, so this only records the intent; Inter's default figures are
    // close to tabular.
    bool tabularFigures = false;

    QFont font() const;
    qreal lineHeightPixels() const { return size * lineHeight; }

    TextStyle withColor(const QColor& c) const
    {
        TextStyle s = *this;
        s.color = c;
        return s;
    }
    TextStyle withWeight(int w) const
    {
        TextStyle s = *this;
        s.weight = w;
        return s;
    }
    TextStyle withSize(qreal px) const
    {
        TextStyle s = *this;
        s.size = px;
        return s;
    }
    TextStyle withTabularFigures() const
    {
        TextStyle s = *this;
        s.tabularFigures = true;
        return s;
    }

    bool operator==(const TextStyle&) const = default;
};

// The type scale. Devanagari is drawn in the Devanagari face, everything else in Inter.
namespace AppText {

inline constexpr const char* latinFamily = "Inter";
// Noto Sans Devanagari's letters on Inter's line metrics (app/assets/fonts/derive_devanagari.py).
inline constexpr const char* devanagariFamily = "Mintora Sans Devanagari";
// The Devanagari face first: it holds nothing but Devanagari, so Qt takes it directly for that
// script (and never tries Inter's missing tables for it), and every other character falls
// through to Inter. Both faces share one line height and baseline.
QStringList families();

TextStyle hero();
TextStyle display();
TextStyle kpi();
TextStyle pageTitle();
TextStyle panelTitle();
TextStyle sectionTitle();
TextStyle bodyStrong();
TextStyle bodyLarge();
TextStyle body();
TextStyle label();
TextStyle hint();
TextStyle caption();
TextStyle overline();
TextStyle badge();
// The name of a keyboard key or shortcut in a key chip ("Ctrl K").
TextStyle keycap();

}  // namespace AppText
