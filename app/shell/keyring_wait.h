#pragma once

class QWidget;

// A plain page that says the program waits for the keyring (its password prompt is open): shown at
// start-up instead of an empty window while the saved language or session is read.
QWidget* keyringWaitPage(QWidget* parent);
