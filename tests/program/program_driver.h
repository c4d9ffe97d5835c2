#pragma once

#include "support/local_service_process.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <memory>

namespace host {
class HostWindow;
}

// Drives the whole program as a user would: the local service on the build's own port with the
// demo shop, and the program's window with the application library inside, opened the way the
// program's main opens it. The application is reached only through its widgets (by class name:
// the library has its own copy of every class).
namespace program_driver {

// The first visible widget that is (or derives from) `className`, or null.
QWidget* visibleWidget(const char* className, QWidget* inside = nullptr);

// Waits (running the event loop) until `className` is visible; null when it did not appear.
QWidget* waitForWidget(const char* className, std::chrono::milliseconds limit = std::chrono::seconds(20));

// The first visible widget named `objectName`, or null; and the same, waited for.
QWidget* visibleNamed(const QString& objectName);
QWidget* waitForNamed(const QString& objectName, std::chrono::milliseconds limit = std::chrono::seconds(20));

// The slug of the section the workspace shows (its "section" property); empty without a workspace.
QString shownSection();

// Runs the event loop until `done` holds or the limit passes.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));

// A press and release of the left button in the middle of `widget`.
void click(QWidget* widget);

class DemoService {
public:
    // Starts the service on the port of the build's origin; false (with the reason in
    // output()) when it did not start, for example because the port is taken.
    bool start();
    QString phone();
    // The newest one-time code the service printed for `phone`; waits for it.
    QString waitForCode(const QString& phone, std::chrono::milliseconds limit = std::chrono::seconds(20));
    QString output() { return process_.output(); }

private:
    testing_support::LocalServiceProcess process_;
};

class Program {
public:
    Program();
    // Ends as the program does after its event loop (host/program_end.h).
    ~Program();

    bool open();
    QWidget* window() const;

    // Types `phone` on the login step, then the code `code` gives once the code step shows;
    // empty once the workspace is shown, else what went wrong. `halfway`, when given, is called
    // with the code step when half the digits are typed.
    QString signIn(const QString& phone, const std::function<QString()>& code,
                   const std::function<void(QWidget*)>& halfway = {});

private:
    std::unique_ptr<host::HostWindow> window_;
};

}  // namespace program_driver

namespace program_driver {

// Seconds since this process started (to the clock's 10 ms tick).
double processAgeSeconds();

// A memory figure of the process's status ("VmRSS", "VmHWM", ...) in kilobytes.
long memoryKb(const QByteArray& field);
// The process's peak resident memory (VmHWM) in kilobytes.
long peakMemoryKb();

// Records the process age at the first paint of a widget that `matches`; installed on the
// application so nothing painted before anyone looks is missed.
class FirstFrameWatch : public QObject {
public:
    explicit FirstFrameWatch(std::function<bool(QWidget*)> matches);
    ~FirstFrameWatch() override;
    std::optional<double> seconds() const { return seconds_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QWidget*)> matches_;
    std::optional<double> seconds_;
};

}  // namespace program_driver
