#pragma once

// The service's read-side paths: statements, figures, search, the defaulter registry, documents
// as PDF, and bulk import. Each group registers its routes from its own file.
#include "format.h"
#include "service.h"

#include <cstdint>
#include <optional>

namespace svc::queries {

void registerReportRoutes(Service& service);
void registerSearchRoute(Service& service);
void registerBulkRoutes(Service& service);
void registerRegistryRoutes(Service& service);
void registerPdfRoutes(Service& service);

// A local date-time query value ("from", "to"); none when absent, 400 when unreadable.
std::optional<std::int64_t> timeParam(const Ctx& ctx, const char* key);
// A period [from, until): "to" covers its whole second, so 23:59:59.500 lies inside a period
// that ends at 23:59:59. 400 when "from" is after "to".
std::pair<std::int64_t, std::int64_t> periodParams(const Ctx& ctx, bool bothOrNeither);
// A whole-number query value within [min, max]; `fallback` when absent.
std::int64_t intParam(const Ctx& ctx, const char* key, std::int64_t min, std::int64_t max, std::int64_t fallback);
// "format" must be csv (or absent).
void requireCsv(const Ctx& ctx);
// Answers the rows (the header first) as a CSV download, written after the storage lock is released.
void answerCsv(Ctx& ctx, std::vector<std::vector<fmt::CsvCell>> rows);

}  // namespace svc::queries
