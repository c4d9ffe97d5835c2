#pragma once

#include <QtGlobal>

// Corner radii in logical pixels.
namespace AppRadius {

inline constexpr qreal brSm = 6;  // chips, segments, key-figure icon tiles
inline constexpr qreal br = 8;  // notices, buttons, icon buttons, count badges, segment tracks
inline constexpr qreal brLg = 12;  // cards, panels, filter bars, bordered tables, empty-state tiles
inline constexpr qreal pill = 999;  // badges and chips: ends fully rounded

}  // namespace AppRadius
