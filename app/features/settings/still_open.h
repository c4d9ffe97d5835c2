#pragma once

class QWidget;

namespace settings {

// Whether `widget` is inside a sheet or dialog that is still open: false once its overlay has
// begun to close (it stays on screen a moment longer while it slides out) and outside any overlay.
bool insideOpenOverlay(const QWidget* widget);

}  // namespace settings
