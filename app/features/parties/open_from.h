#pragma once

#include <QCoroTask>

#include <functional>

class QWidget;

namespace parties {

// Runs what a control of `screen` opens (a sheet, a dialog, another screen) to its end; a failure
// shows as an error toast while the screen exists. Sheets are modal, so runs need no exclusion.
void openFrom(QWidget* screen, std::function<QCoro::Task<>()> open);

}  // namespace parties
