#pragma once

#include "ui/tokens/app_sizes.h"

#include <QCoroTask>
#include <QRect>
#include <QSize>

class QWidget;

// The application's own window frame: the frameless main window is set up once at start-up, and
// from then on a strip along the top edge and the top bar drag the window, a double-click
// maximises or restores it, and three caption buttons sit in the top right corner above
// everything the application shows.

inline constexpr QSize kFirstWindowSize = AppSizes::firstWindow;
inline constexpr QSize kMinimumWindowSize = AppSizes::minimumWindow;
inline constexpr int kWindowControlsInset = 140;
inline constexpr int kDragStripHeight = 6;

// Whether the application draws its own frame; off until initWindowChrome.
bool useCustomChrome();
// For tests: start-up turns it on once and nothing turns it off.
void setUseCustomChrome(bool on);

// Sets up the frameless window (hidden title bar, first size, centred, minimum size, white
// background, title "Mintora"), still hidden.
QCoro::Task<> initWindowChrome();

// Shows and focuses the main window once `content`, inside it, has drawn its first frame at the
// window's final size, so the window never appears empty.
void showWindowWithContent(QWidget* content);

// The first frame of the window inside a screen's available area: the preferred size centred,
// but never larger than the area (a 1366 by 768 screen would push the top bar and the caption
// buttons off the screen); a screen smaller than the minimum size is filled.
QRect firstWindowFrame(const QRect& available);

// The window's minimum size on a screen whose available area (logical pixels, whatever the
// scale) is `available`: 1100 by 700, but never more than that area, so the caption buttons
// and the right edge stay on the screen. Without a known area, 1100 by 700.
QSize minimumWindowSize(const QRect& available);

// Wraps everything the application shows: the child, the top drag strip and the caption buttons
// above it (and above every dialog and side sheet). With the flag off, the child unchanged.
QWidget* windowChromeBuilder(QWidget* child);

// Makes `child` a handle of the window: pressing and moving where none of its own controls takes
// the press drags the window, a double-click maximises or restores it. Returns `child`.
QWidget* windowDragArea(QWidget* child);

// The room the top bar keeps free at its right end for the caption buttons.
int windowControlsInset();

// Maximises a normal window, restores a maximised one.
void toggleMaximize();
