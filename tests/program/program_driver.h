#pragma once

#include "support/local_service_process.h"

#include <QString>
#include <QWidget>

#include <chrono>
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
    ~Program();

    bool open();
    QWidget* window() const;

    // Types `phone` on the login step, then the code the service prints; true once the
    // workspace is shown.
    bool signIn(DemoService& service);

private:
    std::unique_ptr<host::HostWindow> window_;
};

}  // namespace program_driver
