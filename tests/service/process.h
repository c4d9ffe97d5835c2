#pragma once

// The built service program in a child process, as a person or tools/run starts it: its console
// (stdout and stderr) is collected line by line, and it is killed at the end. The service's tests
// and its bench programs use it.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace svctest {

class ServiceProcess {
public:
    // A fresh data folder for this process (kept across restarts of the same object).
    ServiceProcess();
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Starts the program with `args`; "--port 0" and "--data <dataPath()>" come first unless
    // `args` names them. Answers whether it printed its listening line within `wait` (then port()
    // is known).
    bool start(std::vector<std::string> args = {}, std::chrono::seconds wait = std::chrono::seconds(30));
    // Kills the program (when running) and collects its exit status: the exit code, or 128 + the
    // signal; -1 when it did not end within five seconds.
    int stop(int signal = 15);
    // Waits up to five seconds for the program to end by itself; its status as stop() answers it.
    int waitForExit();

    // Runs this program instead of the built service (a bench comparing an older build).
    void setBinary(std::string path) { binary_ = std::move(path); }

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string dataPath() const { return (dir_ / "service.db").string(); }
    const std::filesystem::path& dir() const { return dir_; }

    // Every line printed so far on stdout and stderr (in the order each stream printed them).
    std::vector<std::string> out();
    std::vector<std::string> err();
    // Waits up to `timeout` for a line on stdout or stderr that contains `text`.
    bool waitForText(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits up to `timeout` until `times` lines on stdout and stderr contain `text`.
    bool waitForTimes(const std::string& text, std::size_t times,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits up to `timeout` until the lines printed on stdout so far satisfy `done`.
    bool waitForOut(const std::function<bool(const std::vector<std::string>&)>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The code of the last "One-time code for <phone>: <code>" line.
    std::string lastCode(const std::string& phone);
    // The program's resident memory in kilobytes (VmRSS), 0 when unknown.
    long residentKb() const;

private:
    void collect(int fd, std::vector<std::string>& lines);

    std::filesystem::path dir_;
    std::string binary_;
    pid_t pid_ = -1;
    int port_ = 0;
    int status_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> out_;
    std::vector<std::string> err_;
    std::vector<std::thread> readers_;
};

}  // namespace svctest
