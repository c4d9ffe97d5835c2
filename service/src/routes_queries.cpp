// The read-side paths' shared query parsing and their registration.
#include "queries.h"

#include <limits>

namespace svc {

namespace queries {

// An absent parameter gives nullopt, while one that is present but does not parse, an empty one
// included, is refused with 400, so a mistyped date is not taken for an open bound.
std::optional<std::int64_t> timeParam(const Ctx& ctx, const char* key)
{
    if (!ctx.req.has_param(key)) {
        return std::nullopt;
    }
    auto ms = parseIsoMillis(trim(ctx.req.get_param_value(key)));
    if (!ms) {
        throw ApiError(400, std::string("\"") + key + "\" must be a date and time (YYYY-MM-DDTHH:mm:ss).",
                       "INVALID_QUERY");
    }
    return ms;
}

// Returns from and until in milliseconds, an absent bound becoming the smallest or largest int64,
// so callers can compare without testing for presence. With bothOrNeither a lone bound is refused;
// equal bounds are accepted.
std::pair<std::int64_t, std::int64_t> periodParams(const Ctx& ctx, bool bothOrNeither)
{
    auto from = timeParam(ctx, "from");
    auto to = timeParam(ctx, "to");
    if (bothOrNeither && from.has_value() != to.has_value()) {
        throw ApiError(400, "Send both \"from\" and \"to\", or neither.", "INVALID_QUERY");
    }
    if (from && to && *from > *to) {
        throw ApiError(400, "\"from\" must not be after \"to\".", "INVALID_QUERY");
    }
    std::int64_t until = std::numeric_limits<std::int64_t>::max();
    if (to) {
        // The end of the second that "to" names (floor, also before 1970).
        std::int64_t second = *to >= 0 ? *to / 1000 : (*to - 999) / 1000;
        // The first millisecond after that second, so it is compared with "less than": a "to" of
        // 1500 gives second 1 and until 2000, and -1 gives second -1 and until 0.
        until = (second + 1) * 1000;
    }
    return {from.value_or(std::numeric_limits<std::int64_t>::min()), until};
}

std::int64_t intParam(const Ctx& ctx, const char* key, std::int64_t min, std::int64_t max, std::int64_t fallback)
{
    if (!ctx.req.has_param(key)) {
        return fallback;
    }
    std::string text = ctx.req.get_param_value(key);
    // The nine-digit cap is tested before std::stoll runs, so the conversion cannot overflow. A
    // sign is not a digit, so negative numbers are refused whatever min is.
    if (!isDigits(text) || text.size() > 9 || std::stoll(text) < min || std::stoll(text) > max) {
        throw ApiError(400,
                       std::string("\"") + key + "\" must be a whole number from " + std::to_string(min) + " to " +
                           std::to_string(max) + ".",
                       "INVALID_QUERY");
    }
    return std::stoll(text);
}

void requireCsv(const Ctx& ctx)
{
    if (ctx.req.has_param("format") && ctx.req.get_param_value("format") != "csv") {
        throw ApiError(400, "Only the csv format is offered.", "INVALID_QUERY");
    }
}

void answerCsv(Ctx& ctx, std::vector<std::vector<fmt::CsvCell>> rows)
{
    // The closure holds a pointer to the rows, so copying it does not copy the table, and the text
    // is built only when render is called.
    auto shared = std::make_shared<std::vector<std::vector<fmt::CsvCell>>>(std::move(rows));
    ctx.render = [shared] {
        std::string text;
        for (const auto& row : *shared) {
            text += fmt::csvLine(row);
        }
        return Download{"text/csv; charset=utf-8", std::move(text)};
    };
}

}  // namespace queries

void Service::registerQueryRoutes()
{
    queries::registerReportRoutes(*this);
    queries::registerSearchRoute(*this);
    queries::registerBulkRoutes(*this);
    queries::registerRegistryRoutes(*this);
    queries::registerPdfRoutes(*this);
}

}  // namespace svc
