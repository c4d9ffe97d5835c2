#pragma once

#include <string>
#include <utility>
#include <vector>

namespace svctest {

// Every paged list the service serves: its path and the key of its records in the answer.
inline const std::vector<std::pair<std::string, std::string>> kListRoutes = {
    {"/customers", "customers"},
    {"/suppliers", "suppliers"},
    {"/transactions", "transactions"},
    {"/bills", "bills"},
    {"/estimates", "estimates"},
    {"/products", "products"},
    {"/products/stock-report", "movements"},
    {"/reminders", "reminders"},
    {"/payments", "payments"},
    {"/defaulters", "defaulters"},
    {"/notifications", "notifications"},
    {"/support", "tickets"},
};

}  // namespace svctest
