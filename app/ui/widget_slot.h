#pragma once

class QWidget;

// Puts `widget` (or nothing) alone in `host`, whose layout holds only that one widget: the one
// it held before is deleted, and `host` is shown only while it holds one.
void setSlotWidget(QWidget* host, QWidget* widget);
