#pragma once

#include <QCoroTask>
#include <QCoroTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs a task to its end inside a test and returns its value, rethrowing its failure.
// (QCoro::waitFor never returns when the task throws.)
namespace testing_support {

template <typename T>
T runSync(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr* f) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                *f = std::current_exception();
            }
        }(std::move(task), &failure));
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        QCoro::waitFor([](QCoro::Task<T> t, std::optional<T>* r, std::exception_ptr* f) -> QCoro::Task<> {
            try {
                r->emplace(co_await std::move(t));
            } catch (...) {
                *f = std::current_exception();
            }
        }(std::move(task), &result, &failure));
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

// Spins the event loop for a while (lets timers and sockets run).
void spin(std::chrono::milliseconds duration);

// Spins the event loop until `done` holds or the limit passes; returns whether it holds.
template <typename Predicate>
bool spinUntil(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(5));

}  // namespace testing_support

#include "run_sync_impl.h"
