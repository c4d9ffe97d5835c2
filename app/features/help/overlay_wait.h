#pragma once

#include <QCoroTask>

#include <optional>

namespace help {

// Awaits an open sheet or dialog and drops its value. The sheets are opened by plain functions
// that hand their builders over by name: g++ 12 destroys a lambda made inside a co_await
// expression twice.
inline QCoro::Task<> untilClosed(QCoro::Task<std::optional<bool>> overlay)
{
    co_await std::move(overlay);
}

}  // namespace help
