/*
 * Forks and executes the service, with one reader thread per output pipe turning its bytes into
 * lines. The threads add to out_ and err_ under mutex_ and signal changed_; start and the waitFor
 * methods sleep on changed_ until the lines satisfy them. status_ is -1 while the program runs, -2
 * once its stdout has closed, and the real status after waitForExit has reaped it. The object can
 * be started again: start first stops what is running and clears what was collected.
 */
#include "process.h"

#include "support/service_binary.h"

#include <csignal>
#include <fstream>
#include <random>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace svctest {

namespace fs = std::filesystem;

ServiceProcess::ServiceProcess()
{
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("mintora-service-process-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
}

ServiceProcess::~ServiceProcess()
{
    // The program must be gone before its folder is removed, and the reader threads joined before
    // the members they use are destroyed.
    stop(SIGKILL);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

bool ServiceProcess::start(std::vector<std::string> args, std::chrono::seconds wait)
{
    stop(SIGKILL);
    {
        std::lock_guard lock(mutex_);
        out_.clear();
        err_.clear();
        port_ = 0;
        status_ = -1;
    }
    auto named = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
    std::vector<std::string> all;
    // Port 0 lets the system pick a free port; start learns the number from the listening line.
    if (!named("--port")) {
        all.insert(all.end(), {"--port", "0"});
    }
    if (!named("--data")) {
        all.insert(all.end(), {"--data", dataPath()});
    }
    all.insert(all.end(), args.begin(), args.end());

    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            close(fd);
        }
        std::string binary = binary_.empty() ? testing_support::serviceBinary() : binary_;
        std::vector<char*> argv{binary.data()};
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // The child now holds the last write ends, so the readers see the end of the output when it
    // exits.
    close(outPipe[1]);
    close(errPipe[1]);
    // Each pipe has its own thread, so a full stderr cannot block the program while stdout is
    // being read.
    readers_.emplace_back([this, fd = outPipe[0]] { collect(fd, out_); });
    readers_.emplace_back([this, fd = errPipe[0]] { collect(fd, err_); });

    const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)");
    std::unique_lock lock(mutex_);
    // Checked again at each new line. A program that exits early ends the wait at once, because
    // its closed stdout turns status_ to -2.
    changed_.wait_for(lock, wait, [&] {
        for (const auto& line : out_) {
            std::smatch m;
            if (std::regex_search(line, m, listening)) {
                port_ = std::stoi(m[1]);
                return true;
            }
        }
        return status_ != -1;  // ended without listening
    });
    return port_ > 0;
}

void ServiceProcess::collect(int fd, std::vector<std::string>& lines)
{
    std::string pending;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t end;
        // One read may hold several lines or part of one: "ab\ncd" stores "ab" and keeps "cd" for
        // the next read.
        while ((end = pending.find('\n')) != std::string::npos) {
            std::lock_guard lock(mutex_);
            lines.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
            changed_.notify_all();
        }
    }
    close(fd);
    std::lock_guard lock(mutex_);
    // A last line without a newline is kept too.
    if (!pending.empty()) {
        lines.push_back(pending);
    }
    if (status_ == -1 && &lines == &out_) {
        status_ = -2;  // stdout closed: the program is ending
    }
    changed_.notify_all();
}

int ServiceProcess::waitForExit()
{
    // Already reaped, or not started: a repeated call answers the stored status.
    if (pid_ <= 0) {
        return status_;
    }
    // 500 tries 10 ms apart make the five seconds.
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // Joined before mutex_ is taken, since the readers need it to finish. It also means
            // the last lines are stored, and -2 can no longer overwrite the status set below.
            for (auto& t : readers_) {
                t.join();
            }
            readers_.clear();
            std::lock_guard lock(mutex_);
            // A program ended by SIGKILL (9) gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        usleep(10000);
    }
    return -1;
}

int ServiceProcess::stop(int signal)
{
    if (pid_ > 0) {
        kill(pid_, signal);
        // A program that ignores the signal for five seconds is killed, and -1 tells the caller
        // so.
        if (waitForExit() == -1) {
            kill(pid_, SIGKILL);
            waitForExit();
            return -1;
        }
    }
    // Nothing is left to join when waitForExit has reaped the program.
    for (auto& t : readers_) {
        t.join();
    }
    readers_.clear();
    std::lock_guard lock(mutex_);
    return status_;
}

std::vector<std::string> ServiceProcess::out()
{
    std::lock_guard lock(mutex_);
    return out_;
}

std::vector<std::string> ServiceProcess::err()
{
    std::lock_guard lock(mutex_);
    return err_;
}

bool ServiceProcess::waitForText(const std::string& text, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // Lines that came before the call count as well, so text printed early is not missed.
    return changed_.wait_for(lock, timeout, [&] {
        for (const auto* lines : {&out_, &err_}) {
            for (const auto& line : *lines) {
                if (line.find(text) != std::string::npos) {
                    return true;
                }
            }
        }
        return false;
    });
}

bool ServiceProcess::waitForTimes(const std::string& text, std::size_t times, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        std::size_t seen = 0;
        for (const auto* lines : {&out_, &err_}) {
            for (const auto& line : *lines) {
                // Counts lines, not occurrences: a line holding the text twice adds one.
                seen += line.find(text) != std::string::npos ? 1 : 0;
            }
        }
        return seen >= times;
    });
}

bool ServiceProcess::waitForOut(const std::function<bool(const std::vector<std::string>&)>& done,
                                std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(out_); });
}

std::string ServiceProcess::lastCode(const std::string& phone)
{
    std::lock_guard lock(mutex_);
    const std::string prefix = "One-time code for " + phone + ": ";
    // Searched from the newest line back, and the prefix must begin the line, so a code quoted
    // inside another line is not taken.
    for (auto it = out_.rbegin(); it != out_.rend(); ++it) {
        if (it->rfind(prefix, 0) == 0) {
            return it->substr(prefix.size());
        }
    }
    return {};
}

long ServiceProcess::residentKb() const
{
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // stol skips the blanks after the label and stops before the unit.
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

}  // namespace svctest
