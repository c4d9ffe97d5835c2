/*
 * Defines the interface's colours as compile-time constants, so other constants, such as the badge
 * tones and the overlay shadow, can be built from them. A colour is either unpacked from a 32-bit
 * literal by detail::argb or, like surface, an alias of a constant that must stand above it.
 */
#pragma once

#include <QColor>

// The palette. A colour that marks a state means the same on every screen.
namespace AppColors {

namespace detail {
// The literal reads alpha, red, green, blue from the top byte down, while QColor takes alpha last.
// 0x33101614 gives red 0x10, green 0x16, blue 0x14 and alpha 0x33, which is 51 of 255 or 20 %.
// Leaving out the leading FF makes a colour fully transparent.
constexpr QColor argb(quint32 v)
{
    return QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), int((v >> 24) & 0xFF));
}
}  // namespace detail

inline constexpr QColor white = detail::argb(0xFFFFFFFF);
// Still a valid QColor, unlike a default-constructed one, so isValid() is true for it.
inline constexpr QColor transparent = detail::argb(0x00000000);

inline constexpr QColor brand = detail::argb(0xFF00342B);
inline constexpr QColor brandHover = detail::argb(0xFF004D40);
inline constexpr QColor brandPressed = detail::argb(0xFF002A23);
inline constexpr QColor brandSoft = detail::argb(0xFFE8F4EE);
inline constexpr QColor brandSoftPressed = detail::argb(0xFFD3EBDF);
// Ticks on the brand colour (the sign-in page's selling points).
inline constexpr QColor successOnBrand = detail::argb(0xFF86E3B4);

inline constexpr QColor ink = detail::argb(0xFF191C1E);
inline constexpr QColor inkSoft = detail::argb(0xFF3F4945);
inline constexpr QColor muted = detail::argb(0xFF667572);
inline constexpr QColor faint = detail::argb(0xFF94A09C);

inline constexpr QColor border = detail::argb(0xFFE2E8F0);
inline constexpr QColor borderStrong = detail::argb(0xFFCBD5DC);

inline constexpr QColor surface = white;
inline constexpr QColor surfaceMuted = detail::argb(0xFFF2F4F6);
inline constexpr QColor hover = detail::argb(0xFFF2F5F4);
inline constexpr QColor canvas = detail::argb(0xFFF7F9FB);

// badgeToneColors pairs these with their Soft partners: the soft colour fills, the strong one
// draws text, icon and dot.
inline constexpr QColor success = detail::argb(0xFF087D5A);
inline constexpr QColor successSoft = detail::argb(0xFFE6F4EE);
inline constexpr QColor warning = detail::argb(0xFFB45D27);
inline constexpr QColor warningSoft = detail::argb(0xFFFDF0E5);
inline constexpr QColor danger = detail::argb(0xFFC74747);
inline constexpr QColor dangerSoft = detail::argb(0xFFFCEBEB);
inline constexpr QColor dangerHover = detail::argb(0xFFB03C3C);
inline constexpr QColor dangerPressed = detail::argb(0xFF9E3535);
inline constexpr QColor info = detail::argb(0xFF4C56AF);
inline constexpr QColor infoSoft = detail::argb(0xFFEBEDFA);

// The window's close button under the pointer, as systems draw it.
inline constexpr QColor windowCloseHover = detail::argb(0xFFE5484D);

// Avatar palette only.
inline constexpr QColor violet = detail::argb(0xFF7A4E9C);
inline constexpr QColor teal = detail::argb(0xFF2D7D8C);

}  // namespace AppColors
