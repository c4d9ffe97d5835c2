// mintora_service: the local stand-in for the Mintora REST service, on 127.0.0.1 only.
#include "seed.h"
#include "service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <malloc.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// The defaults quoted here are plain text and not read from svc::Options, so a changed default has
// to be changed here as well.
void usage()
{
    std::cout << "Usage: mintora_service [options]\n"
                 "  --port N             port on 127.0.0.1 (default 8787; 0 picks a free port)\n"
                 "  --data FILE          SQLite file (created when missing; default mintora-service.db)\n"
                 "  --seed-demo          create the demo shops; their owner's phone is printed\n"
                 "  --seed-large N       create a shop with N customers and 10 x N ledger entries\n"
                 "Test switches (all off by default):\n"
                 "  --test-otp CODE      every one-time code is CODE (6 digits)\n"
                 "  --blocked-phone P    verifying phone P answers 403 (repeatable)\n"
                 "  --access-ttl S       access tokens live S seconds (default 900)\n"
                 "  --forbid PATH[:PAGE] answer 403 on PATH (e.g. /customers, /products/categories, /profile),\n"
                 "                       only on page PAGE when given (repeatable)\n"
                 "  --fail PATH          answer PATH with 200 and \"success\": false (repeatable)\n"
                 "  --slow PATH          answer PATH after --slow-seconds (default 35) (repeatable);\n"
                 "                       \"METHOD PATH\" only that method's; \"*\" is any one segment\n"
                 "  --slow-seconds S\n"
                 "  --refuse-stream      the notification stream answers 503\n"
                 "  --stream-cap N       notification streams open at once in all (default 48)\n"
                 "  --request-seconds S  time a request's headers and body may take to arrive (default 5)\n"
                 "  --max-db-pages N     the data file holds at most N pages (a full disk)\n"
                 "  --otp-interval S     seconds between two codes for one phone (default 30; 0: none)\n"
                 "  --otp-per-hour N     codes for one phone an hour (default 5)\n"
                 "  --otp-wrong-per-hour N  wrong codes for one phone an hour, across codes (default 10)\n"
                 "  --refresh-grace S    a just-replaced refresh token is taken once more within S seconds\n"
                 "                       (default 30; 0: never)\n"
                 "  --party-limit N      customers (and suppliers) a shop may hold (default 100000)\n"
                 "  --key-budget BYTES   what one shop's kept idempotency answers may hold (default 16 MB)\n"
                 "  --shop-in-flight N   requests one shop may have in flight at once (default 32)\n"
                 "  --max-connections N  connections held open at once (default 768; past it the\n"
                 "                       longest-idle one is closed)\n"
                 "  --idle-seconds S     a kept-alive connection waits S seconds for its next request (default 5)\n"
                 "  --hold-render TEXT   a PDF render that draws exactly TEXT waits there until its client\n"
                 "                       goes or the service stops\n"
                 "  --test-clock         POST /api/app/test/clock?forwardSeconds=S moves the service's clock\n"
                 "                       S seconds forward (token lifetimes, code paces, grace periods)\n";
}

// Whether another socket holds the port (the service's own socket refuses to share it).
bool portInUse(int port)
{
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding the same loopback address tells a taken port from other failures, such as a port the
    // user may not open, which set a different errno.
    bool inUse = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == EADDRINUSE;
    ::close(probe);
    return inUse;
}

}  // namespace

// Works in a fixed order: options, allocator, signal mask, bind, server thread, seeding, then the
// wait for a stop signal. Returns 0 after help or a normal stop, 1 when the service cannot start
// or seeding fails, and 2 for a command line it rejects.
int main(int argc, char** argv)
{
    svc::Options options;
    bool demo = false;
    int large = 0;
    // Takes the loop index by reference and moves it onto the value, so the loop does not read
    // that value as an option: for "--port 8787" at index 1, i becomes 2. Exits at once when
    // nothing follows.
    auto need = [&](int& i) -> std::string {
        if (i + 1 >= argc) {
            std::cerr << argv[i] << " needs a value\n";
            std::exit(2);
        }
        return argv[++i];
    };
    auto number = [&](int& i) {
        std::string text = need(i);
        // Nine digits at most keep the value within int: 999999999 is below 2147483647, so stoi()
        // cannot overflow.
        if (!svc::isDigits(text) || text.size() > 9) {
            // need() has already moved i to the value, so the option's name is one place back.
            std::cerr << argv[i - 1] << " needs a whole number\n";
            std::exit(2);
        }
        return std::stoi(text);
    };
    // Options apply from left to right. A single-valued option given twice keeps its last value,
    // while the repeatable ones add to their collections.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--port") {
            options.port = number(i);
        } else if (arg == "--data") {
            options.dataPath = need(i);
        } else if (arg == "--seed-demo") {
            demo = true;
        } else if (arg == "--seed-large") {
            large = number(i);
        } else if (arg == "--test-otp") {
            options.fixedOtp = need(i);
            // Checked here and not through number(), because the code is kept as text and a
            // leading zero must survive.
            if (options.fixedOtp.size() != 6 || !svc::isDigits(options.fixedOtp)) {
                std::cerr << "--test-otp needs 6 digits\n";
                return 2;
            }
        } else if (arg == "--blocked-phone") {
            options.blockedPhones.insert(need(i));
        } else if (arg == "--access-ttl") {
            options.accessTtlSeconds = number(i);
        } else if (arg == "--forbid") {
            std::string value = need(i);
            svc::ForbiddenPath f;
            // Splits at the last colon, and only when digits follow it: "/customers:2" becomes
            // path "/customers" with page 2, while "/a:b" stays whole as a path without a page.
            auto colon = value.rfind(':');
            if (colon != std::string::npos && svc::isDigits(value.substr(colon + 1))) {
                f.page = std::stoi(value.substr(colon + 1));
                value = value.substr(0, colon);
            }
            f.path = value;
            options.forbidden.push_back(f);
        } else if (arg == "--fail") {
            options.failingPaths.insert(need(i));
        } else if (arg == "--slow") {
            options.slowPaths.insert(need(i));
        } else if (arg == "--slow-seconds") {
            options.slowSeconds = number(i);
        } else if (arg == "--refuse-stream") {
            options.refuseStream = true;
        } else if (arg == "--stream-cap") {
            options.streamCap = number(i);
        } else if (arg == "--otp-interval") {
            options.otpIntervalSeconds = number(i);
        } else if (arg == "--otp-per-hour") {
            options.otpPerHour = number(i);
        } else if (arg == "--otp-wrong-per-hour") {
            options.otpWrongPerHour = number(i);
        } else if (arg == "--refresh-grace") {
            options.refreshGraceSeconds = number(i);
        } else if (arg == "--max-db-pages") {
            options.maxDbPages = number(i);
        } else if (arg == "--request-seconds") {
            // Zero is raised to 1 here, as for the in-flight, connection and idle limits below;
            // the other numeric options take 0 as given.
            options.requestSeconds = std::max(1, number(i));
        } else if (arg == "--party-limit") {
            options.partyLimit = number(i);
        } else if (arg == "--shop-in-flight") {
            options.shopInFlight = static_cast<std::size_t>(std::max(1, number(i)));
        } else if (arg == "--max-connections") {
            options.maxConnections = static_cast<std::size_t>(std::max(1, number(i)));
        } else if (arg == "--idle-seconds") {
            options.idleSeconds = std::max(1, number(i));
        } else if (arg == "--key-budget") {
            options.keyBudgetBytes = static_cast<std::size_t>(number(i));
        } else if (arg == "--hold-render") {
            options.holdRenderText = need(i);
        } else if (arg == "--test-clock") {
            options.testClock = true;
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            std::cerr << "unknown option " << svc::printable(arg) << "\n";
            usage();
            return 2;
        }
    }

    // Consecutive requests run on different workers, so each worker's heap would be trimmed after
    // nearly every request, and every trim flushes the TLB of every CPU the service runs on (a
    // millisecond per list page). Keep freed memory for reuse, in a few arenas.
    mallopt(M_ARENA_MAX, 8);
    // Blocks below 4 MiB come from the arenas instead of a mapping of their own, which would go
    // back to the system on every free.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    // The top of the heap is returned only once more than 16 MiB of it lies free. Setting these
    // thresholds also turns off glibc's own adjustment of them.
    mallopt(M_TRIM_THRESHOLD, 16 << 20);

    // Block the stop signals before any thread starts, so only the waiting thread sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of the thread that creates them, so this has to come before the
    // service is built. sigwait() below also needs both signals blocked, or they would end the
    // process by default.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        svc::Service service(options);
        // Binding happens before the server thread starts, so a failure can be reported from here.
        // The returned port is the one printed later, as it differs from the option when 0 was
        // asked for.
        int port = service.bind();
        if (port <= 0) {
            // Asked only after a failed bind, purely to choose the clearer message; both cases
            // return 1.
            if (portInUse(options.port)) {
                std::cerr << "mintora_service: port " << options.port << " is in use\n";
            } else {
                std::cerr << "mintora_service: cannot listen on 127.0.0.1:" << options.port << "\n";
            }
            return 1;
        }
        // Serving gets its own thread, leaving this one free to seed and then wait for the stop
        // signal.
        std::thread server([&] {
            service.listen();
            // Wakes the signal wait below when the server ended by itself.
            kill(getpid(), SIGTERM);
        });
        // Seeding runs while the server thread is already up but before the "listening" line, so
        // whoever waits for that line finds the shops in place.
        if (demo || large > 0) {
            try {
                if (demo) {
                    svc::seedDemo(service);
                }
                svc::seedLarge(service, large);
            } catch (const std::exception& e) {
                std::cerr << "mintora_service: " << svc::printable(e.what()) << "\n";
                // The thread has to be joined before it goes out of scope, since destroying a
                // joinable std::thread terminates the process. Stopping first lets listen() return
                // so the join can end.
                service.stop();
                server.join();
                return 1;
            }
        }
        // std::endl flushes, so a program reading this output through a pipe learns the port at
        // once.
        std::cout << "Mintora service listening on http://127.0.0.1:" << port << std::endl;
        if (demo || large > 0) {
            // Last, after seeding, and set apart: the number is what a new user looks for here.
            const std::string rule(72, '=');
            std::cout << "\n" << rule << "\n";
            if (demo) {
                std::cout << "Demo shop: sign in with " << svc::kDemoPhone << "\n";
            }
            if (large > 0) {
                std::cout << "Large shop: sign in with " << svc::kLargeShopPhone << "\n";
            }
            std::cout << "The one-time code appears on this console, as \"One-time code for <phone>: <code>\",\n"
                         "when the program asks for it.\n"
                      << rule << std::endl;
        }
        int signal = 0;
        // Sleeps until SIGINT or SIGTERM arrives, from outside or from the server thread when
        // listen() has returned by itself. Both cases take the same way out below.
        sigwait(&stopSignals, &signal);
        service.stop();
        // Must follow stop(), or it would wait for a server that is still listening. On its way
        // out the thread sends SIGTERM once more; being blocked, that signal merely stays pending
        // and the exit code remains 0.
        server.join();
        std::cout << "Mintora service stopped" << std::endl;
    } catch (const std::exception& e) {
        // Reached when building, binding or stopping the service throws; seeding errors are dealt
        // with above, where the running thread can still be joined.
        std::cerr << "mintora_service: " << svc::printable(e.what()) << "\n";
        return 1;
    }
    return 0;
}
