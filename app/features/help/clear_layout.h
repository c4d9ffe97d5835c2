#pragma once

class QLayout;

namespace help {

// Empties a layout that a screen refills on every change: its widgets hide at once and go with
// the next turn of the event loop (one of them may be running the press that refills it).
void clearLayout(QLayout* layout);

}  // namespace help
