#pragma once

#include <chrono>

// Animation times and how long transient overlays stay.
namespace AppDurations {

using std::chrono::milliseconds;

// Hover, press and focus changes of buttons, icon buttons, chips, segmented controls and the
// sidebar's entries.
inline constexpr milliseconds control{90};
// The highlight of a card.
inline constexpr milliseconds cardHighlight{100};
// The sidebar easing to its new width.
inline constexpr milliseconds sidebarWidth{160};

// Overlays: a menu fades, a dialog fades and a side sheet slides, in and out.
inline constexpr milliseconds menu{120};
inline constexpr milliseconds dialog{150};
inline constexpr milliseconds sheet{220};
// How long a toast and a snack bar stay unless closed.
inline constexpr milliseconds toast{2800};
inline constexpr milliseconds snackBar{4000};

}  // namespace AppDurations
