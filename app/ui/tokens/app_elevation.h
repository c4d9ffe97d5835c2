#pragma once

#include "ui/tokens/app_colors.h"

#include <QtGlobal>

// How raised overlays stand off the page: their shadow, and the scrims under modal ones.
namespace AppElevation {

// The shadow of every raised overlay (dialogs, pickers, menus) at its darkest: 0x101614 at 20 %.
// It fades out over the overlay's elevation, in pixels.
inline constexpr QColor shadow = AppColors::detail::argb(0x33101614);
inline constexpr int menu = 6;
inline constexpr int accountMenu = 8;  // the top bar's account menu
inline constexpr int dialog = 12;

// A side sheet's shade: a band this wide along its left edge, darkest (this opacity of the
// shadow's colour) at the sheet.
inline constexpr int sheetShade = 16;
inline constexpr qreal sheetShadeOpacity = 0.12;

}  // namespace AppElevation

// What modal overlays lay over the page beneath them. The Parts keep the two apart.
namespace AppScrim {

// The barrier of side sheets and dialogs: 0x101614 at 40 %.
inline constexpr QColor barrier = AppColors::detail::argb(0x66101614);
// The default dimming of the searchable picker's dialog: black at 54 %.
inline constexpr QColor pickerDimming = AppColors::detail::argb(0x8A000000);

}  // namespace AppScrim
