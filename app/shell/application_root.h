#pragma once

#include <QStringList>

class QWidget;

// The application's start-up inside the engine's root view: runs the start-up steps and then
// fills `view` with the root. Called once by the library's entry point; the shell's start-up
// owns it.
void startApplication(QWidget* view, QStringList arguments);
