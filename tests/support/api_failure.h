#pragma once

#include "api/api_exception.h"
#include "support/gtest_printers.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

namespace testing_support {

// Runs the task and returns the ApiException it failed with (a test failure when it did not).
template <typename T>
ApiException apiFailureOf(QCoro::Task<T> task)
{
    try {
        runSync(std::move(task));
    } catch (const ApiException& error) {
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "failed with another error: " << other.what();
        return ApiException(QStringLiteral("<other error>"), -1);
    }
    ADD_FAILURE() << "the task did not fail";
    return ApiException(QStringLiteral("<no failure>"), -1);
}

}  // namespace testing_support
