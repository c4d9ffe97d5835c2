// Party statements, the dashboard's and the insights' figures, and the outstanding export:
// all read from the derived balances and ledger lines under the one ledger rule.
#include "checks.h"
#include "queries.h"
#include "records.h"

#include <ctime>
#include <limits>

namespace svc::queries {

namespace {

// These mark the open ends of a period. StatementRows compares against these exact values to
// decide whether an edge row has a date to print, so code that builds a period must pass them
// unchanged.
constexpr std::int64_t kAllTime = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

// Epoch milliseconds of local midnight of the given (possibly out-of-range) calendar day.
std::int64_t localMidnight(int year, int month0, int day)
{
    // mktime brings out-of-range fields back into the calendar, which the callers rely on when
    // they subtract days or months: month0 1 with day -3 becomes 28 January, and month0 -2 becomes
    // November of the year before.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month0;
    tm.tm_mday = day;
    // With -1 mktime works out itself whether daylight saving applies on that day; the zeroed
    // default would read the fields as standard time and give a midnight one hour off in summer.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
}

// Uses localtime_r because it fills the caller's own struct, so requests running at the same time
// do not share a buffer.
std::tm today()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

std::string remarkLine(const json& entry)
{
    // When the remark has no line break, find gives npos and substr keeps the whole text.
    std::string remark = trim(textOf(entry, "remark"));
    return remark.substr(0, remark.find('\n'));
}

// A statement's rows, made as they are written: the party's name is held once, not once a row, and
// the lines were read under the storage lock, which the rows' making does not hold.
class StatementRows {
public:
    // The opening is already signed and becomes the running balance. The lines must come in order
    // of time, because next() stops at the first one at or past until.
    StatementRows(bool customer, std::string name, Money opening, std::int64_t from, std::int64_t until,
                  std::vector<Derived::Line> lines)
        : customer_(customer),
          name_(std::move(name)),
          balance_(opening),
          from_(from),
          until_(until),
          lines_(std::move(lines))
    {}

    // Appends the next rows (about 64 KB); answers whether more follow.
    bool next(std::string& out)
    {
        if (!headed_) {
            out += fmt::csvLine({fmt::csvBare("Date"), fmt::csvBare("Party"), fmt::csvBare("Particulars"),
                                 fmt::csvBare("Type"), fmt::csvBare("Amount"), fmt::csvBare("Balance")});
            headed_ = true;
        }
        // The size is tested before a row is added, so a chunk can pass 65536 bytes by its last
        // row. at_, balance_ and the two flags carry the position over to the next call.
        while (at_ < lines_.size() && out.size() < 65536) {
            const Derived::Line& line = lines_[at_++];
            // Earlier lines get no row but still move the balance: an opening of 1200 with 300
            // given and 500 got before the period starts the statement at 1000.
            if (line.at < from_) {
                balance_ += line.sign > 0 ? line.amount : -line.amount;
                continue;
            }
            // Jumping to the end makes the test below the loop see a finished statement, so later
            // lines neither print nor count in the closing balance.
            if (line.at >= until_) {
                at_ = lines_.size();
                break;
            }
            // The opening row waits for the first line inside the period, since only then have the
            // earlier lines been added up.
            if (!openingWritten_) {
                edge(out, from_, from_ != kAllTime, "Opening balance");
                openingWritten_ = true;
            }
            // The balance moves before the row is written, so the row shows what is owed after its
            // own entry.
            balance_ += line.sign > 0 ? line.amount : -line.amount;
            std::string type =
                customer_ ? (line.sign > 0 ? "You gave" : "You got") : (line.sign > 0 ? "Purchase" : "Payment");
            // With exceptions turned off, a body that is not JSON gives a discarded value instead
            // of a throw in the middle of a download. An empty remark is replaced by the type, so
            // Particulars is not blank.
            std::string particulars = remarkLine(json::parse(line.body, nullptr, false));
            out += fmt::csvLine({fmt::csvBare(fmt::isoDate(line.at)), fmt::csvText(name_),
                                 fmt::csvText(particulars.empty() ? type : particulars), fmt::csvText(type),
                                 fmt::csvAmount(line.amount), fmt::csvAmount(balance_)});
        }
        if (at_ < lines_.size()) {
            return true;
        }
        // Reached without an opening row when no line fell inside the period; the statement then
        // still has its opening and closing rows.
        if (!openingWritten_) {
            edge(out, from_, from_ != kAllTime, "Opening balance");
            openingWritten_ = true;
        }
        // until_ is exclusive, so one millisecond less gives the last day covered: a period ending
        // at midnight on 1 April closes on 31 March. After false, next() must not be called again,
        // as it would append a second closing row.
        edge(out, until_ == kForever ? 0 : until_ - 1, until_ != kForever, "Closing balance");
        return false;
    }

private:
    void edge(std::string& out, std::int64_t at, bool known, const char* label)
    {
        out += fmt::csvLine({fmt::csvBare(known ? fmt::isoDate(at) : ""), fmt::csvText(name_), fmt::csvText(label),
                             fmt::csvText(""), fmt::csvBare(""), fmt::csvAmount(balance_)});
    }

    bool customer_;
    std::string name_;
    Money balance_;
    std::int64_t from_, until_;
    std::vector<Derived::Line> lines_;
    std::size_t at_ = 0;
    bool headed_ = false;
    bool openingWritten_ = false;
};

json statement(Ctx& ctx, const records::Kind& kind)
{
    requireCsv(ctx);
    json party = records::load(ctx, kind, ctx.match(1));
    auto [from, until] = periodParams(ctx, false);
    const bool customer = kind.path == "customers";
    // Shared by the render and next lambdas, because the position and balance must outlive this
    // handler and persist between chunks.
    auto rows = std::make_shared<StatementRows>(customer, textOf(party, "name"),
                                                signedOpening(customer ? "customer" : "supplier", party), from, until,
                                                ctx.store.derived().lines(ctx.shop, ctx.match(1)));
    ctx.render = [rows] {
        Download download{"text/csv; charset=utf-8", {}, {}};
        download.next = [rows](std::string& out) { return rows->next(out); };
        return download;
    };
    return nullptr;
}

// Takes the id by value and adds the type to it, so a date id comes back as an _id holding both
// date and type.
json typeTotals(const std::string& type, Total total, json id)
{
    id["type"] = type;
    return {{"_id", id}, {"total", total.rupees()}};
}

}  // namespace

void registerReportRoutes(Service& service)
{
    using Access = Service::Access;
    service.route("GET", R"(/customers/([^/]+)/statement)", Access::Token,
                  [](Ctx& ctx) { return statement(ctx, records::customersKind()); });
    service.route("GET", R"(/suppliers/([^/]+)/statement)", Access::Token,
                  [](Ctx& ctx) { return statement(ctx, records::suppliersKind()); });

    service.route("GET", "/dashboard", Access::Token, [](Ctx& ctx) -> json {
        auto& derived = ctx.store.derived();
        return {{"summary",
                 {{"youWillGet", {{"amount", derived.positiveBalances(ctx.shop, "customer").rupees()}}},
                  {"youWillGive", {{"amount", derived.positiveBalances(ctx.shop, "supplier").rupees()}}}}}};
    });

    // Same two calls as the dashboard's, so a change to one should be made to the other or the
    // figures will disagree.
    service.route("GET", "/insights/outstanding", Access::Token, [](Ctx& ctx) -> json {
        auto& derived = ctx.store.derived();
        return {{"totalReceivable", derived.positiveBalances(ctx.shop, "customer").rupees()},
                {"totalPayable", derived.positiveBalances(ctx.shop, "supplier").rupees()}};
    });

    service.route("GET", "/insights/profit-loss", Access::Token, [](Ctx& ctx) -> json {
        auto [from, until] = periodParams(ctx, true);
        auto& derived = ctx.store.derived();
        // Money collected from customers against money paid to suppliers.
        Total income = derived.sumLines(ctx.shop, "customer", -1, from, until).total;
        Total expenses = derived.sumLines(ctx.shop, "supplier", -1, from, until).total;
        Total net = income - expenses;
        // The margin is net as a percentage of income: 500 collected and 200 paid give a net of
        // 300 and a margin of 60. With no income it is 0 instead of a division by zero.
        return {{"income", income.rupees()},
                {"expenses", expenses.rupees()},
                {"net", net.rupees()},
                {"profitMargin",
                 income.paise != 0 ? static_cast<double>(net.paise) / static_cast<double>(income.paise) * 100 : 0.0}};
    });

    service.route("GET", "/insights/trends", Access::Token, [](Ctx& ctx) -> json {
        const int days = static_cast<int>(intParam(ctx, "days", 1, 366, 7));
        std::tm now = today();
        json trends = json::array();
        for (int back = days - 1; back >= 0; --back) {
            // Days run from the oldest to today, so 7 days means back goes from 6 to 0. The end is
            // the next local midnight, not start plus 24 hours, which keeps days of 23 or 25 hours
            // whole when the clocks change.
            std::int64_t start = localMidnight(now.tm_year + 1900, now.tm_mon, now.tm_mday - back);
            std::int64_t end = localMidnight(now.tm_year + 1900, now.tm_mon, now.tm_mday - back + 1);
            for (const auto& [sign, type] : {std::pair{-1, "credit"}, std::pair{1, "debit"}}) {
                auto sum = ctx.store.derived().sumLines(ctx.shop, "customer", sign, start, end);
                // A day without lines of this sign adds no entry, so the client must not expect
                // two entries a day.
                if (sum.count > 0) {
                    trends.push_back(typeTotals(type, sum.total, {{"date", fmt::isoDate(start)}}));
                }
            }
        }
        return {{"trends", trends}};
    });

    service.route("GET", "/insights/cash-flow", Access::Token, [](Ctx& ctx) -> json {
        const int months = static_cast<int>(intParam(ctx, "months", 1, 24, 6));
        std::tm now = today();
        json flow = json::array();
        for (int back = months - 1; back >= 0; --back) {
            // Counting back from day 1 avoids spilling over: the 31st of a shorter month would
            // roll into the month after it.
            std::int64_t start = localMidnight(now.tm_year + 1900, now.tm_mon - back, 1);
            std::int64_t end = localMidnight(now.tm_year + 1900, now.tm_mon - back + 1, 1);
            // Year and month are read back from the normalised start, because tm_mon - back can be
            // negative: in January, two months back is -2.
            std::time_t startSecs = static_cast<std::time_t>(start / 1000);
            std::tm month{};
            localtime_r(&startSecs, &month);
            for (const auto& [sign, type] : {std::pair{-1, "credit"}, std::pair{1, "debit"}}) {
                auto sum = ctx.store.derived().sumLines(ctx.shop, "customer", sign, start, end);
                if (sum.count > 0) {
                    flow.push_back(
                        typeTotals(type, sum.total, {{"year", month.tm_year + 1900}, {"month", month.tm_mon + 1}}));
                }
            }
        }
        return {{"cashFlow", flow}};
    });

    service.route("GET", "/insights/outstanding/export", Access::Token, [](Ctx& ctx) -> json {
        requireCsv(ctx);
        std::vector<std::vector<fmt::CsvCell>> rows;
        rows.push_back({fmt::csvBare("Name"), fmt::csvBare("Type"), fmt::csvBare("Phone"), fmt::csvBare("Balance")});
        for (const auto& [kind, label] : {std::pair{"customer", "Customer"}, std::pair{"supplier", "Supplier"}}) {
            for (const auto& p : ctx.store.derived().owing(ctx.shop, kind)) {
                rows.push_back(
                    {fmt::csvText(p.name), fmt::csvText(label), fmt::csvText(p.phone), fmt::csvAmount(p.balance)});
            }
        }
        answerCsv(ctx, std::move(rows));
        return nullptr;
    });
}

}  // namespace svc::queries
