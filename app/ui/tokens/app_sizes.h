#pragma once

#include <QSize>

// Sizes of the application's main pieces that the Parts fix, in logical pixels.
namespace AppSizes {

// The main window when it first opens, and the smallest it may become.
inline constexpr QSize firstWindow{1440, 900};
inline constexpr QSize minimumWindow{1100, 700};

// The sidebar: full width, its width in a compact workspace, and the collapsed rail.
inline constexpr int sidebarWidth = 244;
inline constexpr int sidebarCompactWidth = 216;
inline constexpr int sidebarRailWidth = 64;
// The top bar's height.
inline constexpr int topBarHeight = 60;
// The workspace's content never grows wider than this.
inline constexpr int contentMaxWidth = 1360;

// The widths the Parts give dialogs (showAppDialog, the shared dialogs) and side sheets
// (showSideSheet), named by their size: a Part's "dialog, width 440" is AppSizes::dialog440.
inline constexpr int dialog400 = 400;
inline constexpr int dialog420 = 420;
inline constexpr int dialog440 = 440;
inline constexpr int dialog460 = 460;
inline constexpr int dialog480 = 480;
inline constexpr int dialog500 = 500;
inline constexpr int dialog520 = 520;
inline constexpr int dialog560 = 560;
inline constexpr int dialog640 = 640;
inline constexpr int dialog720 = 720;

inline constexpr int sheet440 = 440;
inline constexpr int sheet460 = 460;
inline constexpr int sheet520 = 520;
inline constexpr int sheet560 = 560;
inline constexpr int sheet620 = 620;
inline constexpr int sheet640 = 640;
inline constexpr int sheet680 = 680;
inline constexpr int sheet760 = 760;
inline constexpr int sheet940 = 940;

}  // namespace AppSizes
