#pragma once

#include <QCoroTask>
#include <QWidget>

// One published document in a dialog over any screen; returns when the dialog closes.
QCoro::Task<> showLegalDialog(QWidget* context, bool privacyPolicy);
