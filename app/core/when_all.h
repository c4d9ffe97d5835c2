#pragma once

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

// Awaits every task, also after one has failed, and then rethrows the failure that happened
// first in time (QCoro 0.8 has no whenAll). Tasks start when they are created, so they already
// run side by side when they are handed in.
namespace when_all_detail {

template <typename T>
struct State {
    std::vector<std::optional<T>> results;
    std::exception_ptr firstFailure;
};

template <typename T>
QCoro::Task<> watch(QCoro::Task<T> task, std::shared_ptr<State<T>> state, std::size_t index)
{
    try {
        state->results[index].emplace(co_await std::move(task));
    } catch (...) {
        if (!state->firstFailure)
            state->firstFailure = std::current_exception();
    }
}

}  // namespace when_all_detail

template <typename T>
QCoro::Task<std::vector<T>> whenAll(std::vector<QCoro::Task<T>> tasks)
{
    auto state = std::make_shared<when_all_detail::State<T>>();
    state->results.resize(tasks.size());
    // Each watcher resumes the moment its task ends, so the first failure recorded is the
    // earliest one, whatever the order of the list.
    std::vector<QCoro::Task<>> watchers;
    watchers.reserve(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i)
        watchers.push_back(when_all_detail::watch(std::move(tasks[i]), state, i));
    for (auto& watcher : watchers)
        co_await std::move(watcher);
    if (state->firstFailure)
        std::rethrow_exception(state->firstFailure);
    std::vector<T> results;
    results.reserve(state->results.size());
    for (auto& result : state->results)
        results.push_back(std::move(*result));
    co_return results;
}
