#pragma once

// Tables derived from the business records: party balances, ledger lines and search rows. The
// storage writes them inside each record's own transaction, so a refused request rolls them back
// with the record; a data file written before they existed gets them built at start.
#include "db.h"
#include "money.h"
#include "util.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace svc {

// The one ledger rule: a signed opening, debit raises the balance, credit lowers it.
Money signedOpening(const std::string& partyKind, const json& party);
int entrySign(const json& entry);

// The groups of the search answer, in their answer order.
enum class SearchGroup {
    customers,
    suppliers,
    transactions,
    bills,
    estimates,
    products,
    reminders,
    defaulters,
    payments
};
const std::vector<std::pair<SearchGroup, std::string>>& searchGroups();

// Trims, collapses blanks and lower-cases Latin letters.
std::string foldText(const std::string& text);

// A sum over a shop's stored amounts, worked out in 128 bits, so that no number of amounts within
// the money bound can overflow it.
struct Total {
    __int128 paise = 0;
    // The JSON number nearest to the sum in rupees (exact while it is within 2^53 paise).
    double rupees() const { return static_cast<double>(paise) / 100.0; }
    friend Total operator-(Total a, Total b) { return {a.paise - b.paise}; }
};

// How far a party's balance may go either way (a quarter of the 64-bit range of paise, where the
// money type stops adding): a change that would take one past it is refused (TOTAL_TOO_LARGE).
inline constexpr std::int64_t kBalanceLimitPaise = std::numeric_limits<std::int64_t>::max() / 4;

class Derived {
public:
    explicit Derived(Db& db);

    // Storage hooks, called inside the writing transaction.
    void saved(const std::string& shop, const std::string& kind, const std::string& id, const json& body);
    void removing(const std::string& shop, const std::string& kind, const std::string& id);
    void shopRemoved(const std::string& shop);
    // Rebuilds the tables from the records (every shop when `shop` is empty).
    void rebuild(const std::string& shop = {});
    // The rows of a shop as text, for comparing the tables with a rebuild.
    std::string snapshot(const std::string& shop);

    struct PartyRow {
        std::string id;
        std::string shop;
        std::string kind;  // "customer" or "supplier"
        std::string name;
        std::string phone;
        Money opening;
        Money balance;
    };
    std::optional<PartyRow> party(const std::string& shop, const std::string& id);
    // Sum of the positive balances of a kind, and those parties largest first.
    Total positiveBalances(const std::string& shop, const std::string& kind);
    std::vector<PartyRow> owing(const std::string& shop, const std::string& kind);
    // Whether a party of the kind has this phone (last ten digits).
    bool phoneTaken(const std::string& shop, const std::string& kind, const std::string& phone10);
    // Customers of every shop with this phone (last ten digits) or Aadhaar number.
    std::vector<PartyRow> customersByPhone(const std::string& phone10);
    std::vector<PartyRow> customersByAadhaar(const std::string& aadhaar);

    struct Line {
        std::int64_t seq = 0;
        std::int64_t at = 0;
        int sign = 0;
        Money amount;
        std::string body;  // the entry's stored JSON
    };
    // A party's entries, oldest first; equal times in saving order.
    std::vector<Line> lines(const std::string& shop, const std::string& party);
    // Count and sum of the amounts of one kind's entries of one sign with `from` <= time < `until`.
    struct Sum {
        std::int64_t count = 0;
        Total total;
    };
    Sum sumLines(const std::string& shop, const std::string& partyKind, int sign, std::int64_t from,
                 std::int64_t until);

    // Records of a group whose title (rank 0) or one of whose words (rank 1) starts with the folded
    // query; title hits first, each alphabetical, newest first among equals. Answers stored texts.
    std::vector<std::string> search(const std::string& shop, SearchGroup group, const std::string& foldedQuery,
                                    std::size_t limit);

private:
    void createTables();
    void savedParty(const std::string& shop, const std::string& kind, std::int64_t seq, const json& body);
    void savedEntry(const std::string& shop, std::int64_t seq, const json& body);
    // `goneEntry`: an entry being deleted, counted as not stored.
    void savedPayment(const std::string& shop, std::int64_t seq, const json& body, const std::string& goneEntry);
    // A new party's balance from its opening and any lines it already has.
    void recomputeBalance(const std::string& shop, const std::string& party);
    // Moves a party's balance by `delta` paise, within the balance bound (TOTAL_TOO_LARGE past it).
    void adjustBalance(const std::string& shop, const std::string& party, __int128 delta);
    // A ledger row (`old`: its party and signed amount before, if it had one) now stands for
    // `value` on `party` (0 and any party: removed).
    void ledgerChanged(const std::string& shop, const std::vector<SqlRow>& old, const std::string& party,
                       __int128 value);
    // Every party's balance from its opening and ledger lines in one pass (of a shop, or all).
    void balancesFromLedger(const std::string& shop);
    void indexSearch(const std::string& shop, const std::string& kind, std::int64_t seq, const json& body);
    // Search rows of every record that shows this party's name or phone.
    void refreshReferences(const std::string& shop, const std::string& party);
    std::optional<std::int64_t> seqOf(const std::string& shop, const std::string& kind, const std::string& id);

    Db& db_;
    // While rebuilding, balances are worked out once at the end, not after each record.
    bool rebuilding_ = false;
};

}  // namespace svc
