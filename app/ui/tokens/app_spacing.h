#pragma once

// The spacing scale in logical pixels: gaps between items, padding inside boxes and layouts. A
// step is named by its size, so a Part's "14 pixels between fields" reads as AppSpacing::s14.
// Screens take their gaps and paddings from here; a value the scale lacks is added here, not
// written in place.
namespace AppSpacing {

inline constexpr int s1 = 1;  // hairline gaps, as between the sidebar's entries
inline constexpr int s2 = 2;
inline constexpr int s4 = 4;
inline constexpr int s6 = 6;
inline constexpr int s8 = 8;
inline constexpr int s9 = 9;
inline constexpr int s10 = 10;
inline constexpr int s12 = 12;
inline constexpr int s14 = 14;
inline constexpr int s16 = 16;
inline constexpr int s18 = 18;
inline constexpr int s20 = 20;
inline constexpr int s22 = 22;
inline constexpr int s24 = 24;
inline constexpr int s26 = 26;
inline constexpr int s28 = 28;
inline constexpr int s32 = 32;
inline constexpr int s40 = 40;
inline constexpr int s48 = 48;

}  // namespace AppSpacing
