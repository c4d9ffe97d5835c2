#pragma once

#include <QPixmap>

// The logo mark from the resources (:/assets/img/logo_mark.png), decoded once and then taken from
// the pixmap cache; the image is twice the size it is drawn at, for high-density screens.
QPixmap logoMarkPixmap();
