#pragma once

#include <QString>

#include <string_view>

// QString::fromUtf8 of the bytes. Nearly every text the service sends is ASCII, and that is
// widened here without the general decoder; anything else goes to Qt's.
QString utf8Text(std::string_view bytes);
