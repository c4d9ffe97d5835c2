#pragma once

#include <chrono>

// Animation times of the kit.
namespace AppDurations {

using std::chrono::milliseconds;

// Hover, press and focus changes of buttons, icon buttons, chips and segmented controls.
inline constexpr milliseconds control{90};
// The highlight of a card.
inline constexpr milliseconds cardHighlight{100};

}  // namespace AppDurations
