#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// Where `runUiAction` reports a failed action. Start-up connects it to the toasts; until then a
// failure is only logged.
class ErrorToastSink {
public:
    virtual ~ErrorToastSink() = default;
    virtual void showError(QWidget* screen, const QString& message) = 0;
};
void setErrorToastSink(std::shared_ptr<ErrorToastSink> sink);

// Runs one user action of a screen: a second action of the same screen while one runs is
// ignored; a failure shows as an error toast while the screen still exists and never reaches the
// caller.
QCoro::Task<> runUiAction(QWidget* screen, std::function<QCoro::Task<>()> action);
