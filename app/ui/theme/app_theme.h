#pragma once

#include <QFont>
#include <QPalette>
#include <QProxyStyle>

#include <memory>

class QApplication;

// The look that stock Qt widgets take: the palette, the default font and one style over Fusion.
struct AppTheme {
    QPalette palette;
    QFont font;
    QFont tooltipFont;
    std::unique_ptr<QProxyStyle> style;
};

// A new theme value each time; reads no settings and changes nothing.
AppTheme buildAppTheme();

// Makes the theme the application's (palette, font, style, tooltips). The application takes the
// style over.
void applyAppTheme(AppTheme theme);

// Marks an input as failing validation: its border turns danger red.
void setInputError(QWidget* input, bool error);
