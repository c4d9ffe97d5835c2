#pragma once

#include "i18n/ui_text.h"

#include <QList>
#include <QString>

class QScrollArea;
class QWidget;

// The parts that sheets and dialogs share.
namespace overlay_chrome {

// Title (panel title style) with the optional subtitle `subtitleGap` px below, and the close
// button at the right.
QWidget* header(const UiText& title, const UiText& subtitle, int subtitleGap, QWidget* closeButton);
// A 1 px line in the border colour.
QWidget* divider();
// A frameless vertical scroll view around `content`, which follows its width.
QScrollArea* scrollArea(QWidget* content);
// The footer bar on the canvas colour: the buttons right-aligned in the given order, 8 px apart.
QWidget* footer(const QList<QWidget*>& buttons);

}  // namespace overlay_chrome
