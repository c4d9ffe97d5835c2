/*
 * Keeps three tables computed from the stored records: parties with a running balance, signed
 * ledger lines, and prefix-searchable texts. The constructor keeps or rebuilds them. Afterwards
 * saved has to run once a record is stored and removing while it is still stored, since both find
 * its seq in the records table; that seq ties the derived rows to the record. Balances move by
 * differences, except in a rebuild, which sets them in one pass at the end. The update methods run
 * several statements without a transaction of their own.
 */
#include "derived.h"

#include "checks.h"
#include "domain.h"
#include "readable.h"
#include "util.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace svc {

namespace {

// Raise when the derived tables change shape: a data file of an older version rebuilds them at start.
constexpr std::int64_t kVersion = 3;

// The ledger has at most one line per record, keyed by the record's seq. The search table's
// primary key follows the order in which search reads it, so a prefix lookup is a range scan; the
// separate seq index serves the deletion of one record's rows. The phone index starts with phone10
// because customersByPhone looks across shops.
const char* kTables = R"SQL(
CREATE TABLE IF NOT EXISTS d_parties (
  id TEXT PRIMARY KEY, shop TEXT NOT NULL, kind TEXT NOT NULL, seq INTEGER NOT NULL, name TEXT NOT NULL,
  phone TEXT NOT NULL, phone10 TEXT NOT NULL, aadhaar TEXT NOT NULL, opening INTEGER NOT NULL,
  balance INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS d_parties_balance ON d_parties(shop, kind, balance);
CREATE INDEX IF NOT EXISTS d_parties_phone ON d_parties(phone10, shop, kind);
CREATE INDEX IF NOT EXISTS d_parties_aadhaar ON d_parties(aadhaar) WHERE aadhaar <> '';
CREATE TABLE IF NOT EXISTS d_ledger (
  seq INTEGER PRIMARY KEY, shop TEXT NOT NULL, party TEXT NOT NULL, party_kind TEXT NOT NULL,
  sign INTEGER NOT NULL, amount INTEGER NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS d_ledger_party ON d_ledger(shop, party, at, seq);
CREATE INDEX IF NOT EXISTS d_ledger_figures ON d_ledger(shop, party_kind, sign, at, amount);
CREATE TABLE IF NOT EXISTS d_search (
  shop TEXT NOT NULL, grp INTEGER NOT NULL, rank INTEGER NOT NULL, text TEXT NOT NULL, seq INTEGER NOT NULL,
  PRIMARY KEY (shop, grp, rank, text, seq DESC)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS d_search_seq ON d_search(seq);
)SQL";

// A sum in SQL that cannot overflow: the high and low parts of each value (arithmetic shift) are
// summed apart and joined in 128 bits by wideOf.
const char* kWideSum =
    "COALESCE(SUM((l.sign * l.amount) >> 24), 0) AS high, COALESCE(SUM((l.sign * l.amount) & 16777215), 0) AS low";

// Expects the high part at `at` and the low part right after it. For the single value -1 the shift
// gives -1 and the mask 16777215, and -1 * 16777216 + 16777215 is -1 again.
__int128 wideOf(const SqlRow& row, std::size_t at)
{
    return static_cast<__int128>(Db::integer(row[at])) * (1 << 24) + Db::integer(row[at + 1]);
}

// Search rows written by one statement: five parameters a row, under SQLite's smallest limit on a
// statement's parameters (999).
constexpr std::size_t kSearchRowsPerInsert = 199;

// Longest stored search text: a longer query is matched on this much of it.
constexpr std::size_t kSearchTextBytes = 160;
// Word starts indexed per text (long notes).
constexpr int kWordsPerText = 40;

bool isPartyKind(const std::string& kind)
{
    return kind == "customers" || kind == "suppliers";
}

std::string partyKindOf(const std::string& storageKind)
{
    // Stored records use the plural kinds, the derived tables the singular ones. Anything but
    // "customers" comes out as "supplier", so test with isPartyKind first.
    return storageKind == "customers" ? "customer" : "supplier";
}

// No group means that the kind has no derived rows: saved and removing return at once for it.
std::optional<SearchGroup> groupOf(const std::string& kind)
{
    for (const auto& [group, name] : searchGroups()) {
        if (name == kind) {
            return group;
        }
    }
    return std::nullopt;
}

std::string digitsOf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // The cast is needed because isdigit is undefined for negative char values, which UTF-8
        // bytes can be.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            out += c;
        }
    }
    return out;
}

std::string lastTen(const std::string& phone)
{
    std::string digits = digitsOf(phone);
    // Drops a country prefix: "+91 12345 67890" becomes "1234567890". A number of ten digits or
    // fewer keeps all its digits.
    return digits.size() > 10 ? digits.substr(digits.size() - 10) : digits;
}

// Lets a document number be stored as text or as an integer; other types, fractions included, give
// empty text.
std::string text(const json& v)
{
    if (v.is_string()) {
        return v.get<std::string>();
    }
    if (v.is_number_integer()) {
        return std::to_string(v.get<std::int64_t>());
    }
    return {};
}

// The id of the party a record names, or empty text. Depending on the kind it sits in
// party.partyId or under customer or supplier, where the first key that is not null wins.
// refreshReferences finds such records by JSON path, so a new place for the reference has to be
// added there as well.
std::string partyRefOf(const std::string& kind, const json& body)
{
    if (kind == "transactions" || kind == "payments" || kind == "reminders") {
        auto it = body.find("party");
        return it != body.end() && it->is_object() ? refId(it->value("partyId", json())) : std::string();
    }
    if (kind == "bills" || kind == "estimates" || kind == "defaulters") {
        for (const char* key : {"customer", "supplier"}) {
            auto it = body.find(key);
            if (it != body.end() && !it->is_null()) {
                return refId(*it);
            }
        }
    }
    return {};
}

// Search rows of one record: (rank, text).
class SearchRows {
public:
    void title(const std::string& raw) { add(raw, true); }
    void field(const std::string& raw) { add(raw, false); }
    const std::set<std::pair<int, std::string>>& rows() const { return rows_; }

private:
    // Turns one text into rows that a prefix search can hit in its middle. The title "Ram 42"
    // gives rank 0 "ram 42" and rank 1 "42"; the last "2" gives nothing, being shorter than two
    // bytes. As a field the same text gives rank 1 "ram 42" and "42".
    void add(const std::string& raw, bool isTitle)
    {
        std::string f = foldText(raw);
        if (f.empty()) {
            return;
        }
        if (isTitle) {
            rows_.insert({0, f.substr(0, kSearchTextBytes)});
        }
        int words = 0;
        for (std::size_t i = 0; i < f.size(); ++i) {
            // A title's first position is left out here, since its rank 0 row already covers it.
            bool wordStart = i == 0 ? !isTitle : f[i - 1] == ' ';
            // Inside digit runs a match may start anywhere: a phone's last digits find it.
            bool inDigits = std::isdigit(static_cast<unsigned char>(f[i])) && (i > 0 || !isTitle);
            // The count goes up only at word starts. The break at word 41 also ends the digit
            // positions further on.
            if (wordStart && ++words > kWordsPerText) {
                break;
            }
            if ((wordStart || inDigits) && f.size() - i >= 2) {
                rows_.insert({1, f.substr(i, kSearchTextBytes)});
            }
        }
    }
    // The set drops repeats among a record's texts, such as an item name that occurs on two lines.
    std::set<std::pair<int, std::string>> rows_;
};

}  // namespace

// Opening balance with the sign it has in the balance. A customer's "credit" and a supplier's
// "debit" raise it, and a missing type counts as the raising one. An opening of 500 typed "debit"
// is therefore -500 for a customer and +500 for a supplier.
Money signedOpening(const std::string& partyKind, const json& party)
{
    Money opening = moneyAt(party, "openingBalance");
    std::string type = textOf(party, "openingBalanceType");
    if (type.empty()) {
        type = partyKind == "customer" ? "credit" : "debit";
    }
    bool raises = partyKind == "customer" ? type == "credit" : type == "debit";
    return raises ? opening : -opening;
}

int entrySign(const json& entry)
{
    // Anything other than "debit", a missing type included, lowers the balance.
    return textOf(entry, "type") == "debit" ? 1 : -1;
}

const std::vector<std::pair<SearchGroup, std::string>>& searchGroups()
{
    // The enum values are stored as integers in d_search.grp, so changing them makes kept search
    // rows wrong unless kVersion is raised too.
    static const std::vector<std::pair<SearchGroup, std::string>> groups = {
        {SearchGroup::customers, "customers"},       {SearchGroup::suppliers, "suppliers"},
        {SearchGroup::transactions, "transactions"}, {SearchGroup::bills, "bills"},
        {SearchGroup::estimates, "estimates"},       {SearchGroup::products, "products"},
        {SearchGroup::reminders, "reminders"},       {SearchGroup::defaulters, "defaulters"},
        {SearchGroup::payments, "payments"}};
    return groups;
}

// Normal form for stored texts and queries alike: "  Ram\t Lal " becomes "ram lal". Only ASCII
// letters are lowered; bytes of other scripts pass unchanged.
std::string foldText(const std::string& in)
{
    std::string out;
    bool blank = false;
    for (char c : in) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            // A blank is only remembered here and written before the next visible character, so
            // leading and trailing blanks vanish and runs shrink to one space.
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return out;
}

// Decides between keeping the tables and rebuilding them. They are kept when the stored version
// equals kVersion, no unreadable record has rows in them, and no record formerly listed as
// unreadable has become readable.
Derived::Derived(Db& db) : db_(db)
{
    std::lock_guard lock(db_.mutex());
    auto meta = [&](const char* key) {
        auto rows = db_.query("SELECT value FROM meta WHERE key = ?", {std::string(key)});
        return rows.empty() ? std::string() : Db::text(rows[0][0]);
    };
    auto keep = [&](const char* key, const std::string& value) {
        db_.run("INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                {std::string(key), value});
    };
    // The records left out when the tables were last written, and those that cannot be read now.
    const std::vector<std::int64_t> unreadable = unreadableRecords(db_);
    std::string now;
    for (std::int64_t seq : unreadable) {
        // Stored as numbers each followed by a space, such as "12 40 ", which the stream below
        // reads back.
        now += std::to_string(seq) + ' ';
    }
    const std::string before = meta("unreadable_records");
    if (meta("derived_version") == std::to_string(kVersion)) {
        createTables();
        // Kept tables that count a record which cannot be read (damaged since they were written), or
        // leave out one that can be read again (repaired), are built again, as for an older file, so
        // that they agree with every answer.
        const bool counted = std::any_of(unreadable.begin(), unreadable.end(), [&](std::int64_t seq) {
            // ?1 is used three times but bound once. A hit in one table is enough.
            return !db_.query("SELECT 1 FROM d_ledger WHERE seq = ?1 UNION ALL SELECT 1 FROM d_search WHERE seq = ?1 "
                              "UNION ALL SELECT 1 FROM d_parties WHERE seq = ?1 LIMIT 1",
                              {seq})
                        .empty();
        });
        std::istringstream left(before);
        bool repaired = false;
        for (std::int64_t seq = 0; !repaired && left >> seq;) {
            // binary_search needs `unreadable` in ascending order. The second test keeps a record
            // deleted since then from passing for a repaired one.
            repaired = !std::binary_search(unreadable.begin(), unreadable.end(), seq) &&
                !db_.query("SELECT 1 FROM records WHERE seq = ?", {seq}).empty();
        }
        if (!counted && !repaired) {
            // The tables still fit, but the list can differ, for instance after an unreadable
            // record was deleted; then only the list is written.
            if (now != before) {
                keep("unreadable_records", now);
            }
            return;
        }
    }
    // Takes the write lock at once. Dropping, rebuilding and storing the version share one
    // transaction, so a stop halfway leaves the former tables together with their former version.
    db_.exec("BEGIN IMMEDIATE");
    try {
        db_.exec("DROP TABLE IF EXISTS d_parties; DROP TABLE IF EXISTS d_ledger; DROP TABLE IF EXISTS d_search;");
        createTables();
        rebuild();
        keep("derived_version", std::to_string(kVersion));
        keep("unreadable_records", now);
        db_.exec("COMMIT");
    } catch (...) {
        db_.exec("ROLLBACK");
        throw;
    }
}

void Derived::createTables()
{
    // Existing tables are left as they are, so an edit to kTables reaches an old data file only
    // through a raised kVersion.
    db_.exec(kTables);
}

std::optional<std::int64_t> Derived::seqOf(const std::string& shop, const std::string& kind, const std::string& id)
{
    // Shop and kind have to match as well, so an id of another shop or kind is not found.
    auto rows = db_.query("SELECT seq FROM records WHERE id = ? AND shop = ? AND kind = ?", {id, shop, kind});
    if (rows.empty()) {
        return std::nullopt;
    }
    return Db::integer(rows[0][0]);
}

// Brings the derived rows of one record up to date after an insert or an update. The record must
// already be in the records table: without a seq there is nothing to tie rows to, and the call
// does nothing.
void Derived::saved(const std::string& shop, const std::string& kind, const std::string& id, const json& body)
{
    if (!groupOf(kind)) {
        return;
    }
    auto seq = seqOf(shop, kind, id);
    if (!seq) {
        return;
    }
    if (isPartyKind(kind)) {
        savedParty(shop, kind, *seq, body);
    } else if (kind == "transactions") {
        savedEntry(shop, *seq, body);
    } else if (kind == "payments") {
        savedPayment(shop, *seq, body, {});
    }
    indexSearch(shop, kind, *seq, body);
}

void Derived::savedParty(const std::string& shop, const std::string& kind, std::int64_t seq, const json& body)
{
    const std::string id = body.value("_id", "");
    const std::string name = trim(textOf(body, "name"));
    const std::string phone = textOf(body, "phone");
    // Read before the upsert, which overwrites the opening, name and phone compared below.
    auto old = party(shop, id);
    // A new row starts at balance 0 and is set by recomputeBalance. For an existing id the update
    // leaves the balance alone, so that it can be moved by the change in opening.
    db_.run("INSERT INTO d_parties (id, shop, kind, seq, name, phone, phone10, aadhaar, opening, balance) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0) ON CONFLICT(id) DO UPDATE SET name = excluded.name, "
            "phone = excluded.phone, phone10 = excluded.phone10, aadhaar = excluded.aadhaar, "
            "opening = excluded.opening",
            {id, shop, partyKindOf(kind), seq, name, phone, lastTen(phone), trim(textOf(body, "aadhaar")),
             signedOpening(partyKindOf(kind), body).bounded().paise()});
    // With the opening going from 500 to 800, the balance rises by 300.
    if (old) {
        // A changed opening moves the balance by the difference: no pass over the party's lines.
        adjustBalance(shop, id,
                      static_cast<__int128>(signedOpening(partyKindOf(kind), body).bounded().paise()) -
                          old->opening.paise());
    } else {
        // Ledger lines naming this id may be there before its party row, so a new party's balance
        // is summed from them rather than set to the opening.
        recomputeBalance(shop, id);
    }
    if (old && (old->name != name || old->phone != phone)) {
        // Other records carry the party's name, and defaulters its phone, in their search rows, so
        // these are rewritten only when one of the two changed.
        refreshReferences(shop, id);
    }
}

void Derived::savedEntry(const std::string& shop, std::int64_t seq, const json& body)
{
    // The old line has to be read before the delete, since its party and value are what
    // ledgerChanged takes back.
    auto old = db_.query("SELECT party, sign * amount FROM d_ledger WHERE seq = ?", {seq});
    db_.run("DELETE FROM d_ledger WHERE seq = ?", {seq});
    std::string partyId = partyRefOf("transactions", body);
    // An entry whose party has no row still gets a line, with an empty party_kind. It moves no
    // balance and falls outside sums asked for customers or suppliers.
    auto p = party(shop, partyId);
    std::int64_t at = 0;
    for (const char* key : {"transactionDate", "createdAt"}) {
        // The first date that parses wins. With neither usable, `at` stays 0 and the line sorts at
        // the epoch.
        if (auto ms = parseIsoMillis(textOf(body, key))) {
            at = *ms;
            break;
        }
    }
    const std::int64_t sign = entrySign(body);
    const std::int64_t amount = moneyAt(body, "totalAmount").bounded().paise();
    db_.run("INSERT INTO d_ledger (seq, shop, party, party_kind, sign, amount, at) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {seq, shop, partyId, p ? p->kind : std::string(), sign, amount, at});
    ledgerChanged(shop, old, partyId, static_cast<__int128>(sign) * amount);
}

void Derived::ledgerChanged(const std::string& shop, const std::vector<SqlRow>& old, const std::string& party,
                            __int128 value)
{
    // The balances move by what changed: a party of many lines costs what a new one does.
    if (!old.empty()) {
        const std::string oldParty = Db::text(old[0][0]);
        const __int128 oldValue = Db::integer(old[0][1]);
        // One step for an unchanged party: a line going from +100 to +70 moves the balance by -30.
        // Taking off the old value and adding the new one separately could cross the balance limit
        // in between.
        if (oldParty == party) {
            adjustBalance(shop, party, value - oldValue);
            return;
        }
        // The entry moved to another party: the former one gives back the old value, and the new
        // one then takes the whole new value.
        adjustBalance(shop, oldParty, -oldValue);
    }
    adjustBalance(shop, party, value);
}

// Gives a payment a ledger line of its own only while no stored entry stands for it. The entry
// must therefore be stored before its payment is saved, or both would count. `goneEntry` names an
// entry that is being removed but can still be found in the records table.
void Derived::savedPayment(const std::string& shop, std::int64_t seq, const json& body, const std::string& goneEntry)
{
    auto old = db_.query("SELECT party, sign * amount FROM d_ledger WHERE seq = ?", {seq});
    db_.run("DELETE FROM d_ledger WHERE seq = ?", {seq});
    const std::string partyId = partyRefOf("payments", body);
    const std::string entry = refId(body.value("transaction", json()));
    // A completed payment counts through the entry it made; one whose entry is not stored (deleted
    // alone, before that was refused) counts as itself, once, as that entry would have.
    const bool counted = textOf(body, "status") == "completed" &&
        (entry.empty() || entry == goneEntry || !seqOf(shop, "transactions", entry));
    // Stays 0 for a payment that does not count, so an old line of its own is taken back in full.
    __int128 value = 0;
    if (counted) {
        auto p = party(shop, partyId);
        std::int64_t at = 0;
        for (const char* key : {"paidAt", "createdAt"}) {
            if (auto ms = parseIsoMillis(textOf(body, key))) {
                at = *ms;
                break;
            }
        }
        const std::string kind = p ? p->kind : std::string();
        // The sign comes from the type of entry that such a payment would have made, which depends
        // on the party's kind.
        const std::int64_t sign = linkedEntryType(kind, textOf(body, "type")) == "debit" ? 1 : -1;
        const std::int64_t amount = moneyAt(body, "amount").bounded().paise();
        db_.run("INSERT INTO d_ledger (seq, shop, party, party_kind, sign, amount, at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {seq, shop, partyId, kind, sign, amount, at});
        value = static_cast<__int128>(sign) * amount;
    }
    // With no line before and none now, there is nothing to move.
    if (counted || !old.empty()) {
        ledgerChanged(shop, old, partyId, value);
    }
}

// Adds a difference to a stored balance, so `delta` must match exactly what changed in the ledger
// or the opening. A party without a row is skipped; if it is saved later, recomputeBalance counts
// its lines.
void Derived::adjustBalance(const std::string& shop, const std::string& party, __int128 delta)
{
    // During a rebuild balances are left alone, because balancesFromLedger sets them at the end.
    if (party.empty() || rebuilding_ || delta == 0) {
        return;
    }
    auto rows = db_.query("SELECT balance FROM d_parties WHERE id = ? AND shop = ?", {party, shop});
    if (rows.empty()) {
        return;
    }
    // Added in 128 bits, so the sum cannot overflow before it is compared with the limit. A
    // balance exactly at the limit passes.
    const __int128 balance = Db::integer(rows[0][0]) + delta;
    if (balance > kBalanceLimitPaise || balance < -kBalanceLimitPaise) {
        // By now the caller has already changed the ledger or party row; undoing that is up to the
        // transaction around the save.
        throw ApiError(400, "This change would take the party's balance past what the service can hold.",
                       "TOTAL_TOO_LARGE");
    }
    db_.run("UPDATE d_parties SET balance = ? WHERE id = ? AND shop = ?",
            {static_cast<std::int64_t>(balance), party, shop});
}

void Derived::recomputeBalance(const std::string& shop, const std::string& party)
{
    if (party.empty() || rebuilding_) {
        return;
    }
    // The left join keeps a party without lines, whose sums are then 0. The parameters are
    // numbered because the text uses the party, ?2, before the shop, ?1.
    auto rows = db_.query(std::string("SELECT p.opening, ") + kWideSum +
                              " FROM d_parties p LEFT JOIN d_ledger l ON l.shop = p.shop AND l.party = p.id "
                              "WHERE p.id = ?2 AND p.shop = ?1",
                          {shop, party});
    // An aggregate without GROUP BY gives one row even when nothing matches, so a missing party
    // shows as a null opening rather than as no rows.
    if (rows.empty() || std::holds_alternative<std::nullptr_t>(rows[0][0])) {
        return;
    }
    const __int128 balance = Db::integer(rows[0][0]) + wideOf(rows[0], 1);
    if (balance > kBalanceLimitPaise || balance < -kBalanceLimitPaise) {
        throw ApiError(400, "This change would take the party's balance past what the service can hold.",
                       "TOTAL_TOO_LARGE");
    }
    db_.run("UPDATE d_parties SET balance = ? WHERE id = ? AND shop = ?",
            {static_cast<std::int64_t>(balance), party, shop});
}

// Sets balances from scratch for one shop, or for all shops when `shop` is empty. Unlike
// recomputeBalance it does not look at rebuilding_, as rebuild calls it while that flag is set.
void Derived::balancesFromLedger(const std::string& shop)
{
    const std::string where = shop.empty() ? "" : " WHERE shop = ?";
    const std::vector<SqlParam> params = shop.empty() ? std::vector<SqlParam>{} : std::vector<SqlParam>{shop};
    // Parties without ledger lines do not appear in the join below, so their balance is settled
    // here.
    db_.run("UPDATE d_parties SET balance = opening" + where, params);
    // The ledger's party index hands each party's lines together: one pass over them all. A balance
    // stored before it was bounded is held at the bound rather than refused.
    for (const auto& r : db_.query(std::string("SELECT g.shop, g.party, p.opening, g.high, g.low FROM (SELECT l.shop, "
                                               "l.party, ") +
                                       kWideSum + " FROM d_ledger l" + (shop.empty() ? "" : " WHERE l.shop = ?") +
                                       " GROUP BY l.shop, l.party) g JOIN d_parties p ON p.id = g.party AND "
                                       "p.shop = g.shop",
                                   params)) {
        // Column 2 is the opening, 3 and 4 the high and low sums.
        const __int128 balance =
            std::clamp<__int128>(Db::integer(r[2]) + wideOf(r, 3), -kBalanceLimitPaise, kBalanceLimitPaise);
        db_.run("UPDATE d_parties SET balance = ? WHERE id = ? AND shop = ?",
                {static_cast<std::int64_t>(balance), Db::text(r[1]), Db::text(r[0])});
    }
}

void Derived::indexSearch(const std::string& shop, const std::string& kind, std::int64_t seq, const json& body)
{
    // Old rows go first, so indexing again replaces them, and a record left without text ends up
    // with none.
    db_.run("DELETE FROM d_search WHERE seq = ?", {seq});
    auto group = groupOf(kind);
    if (!group) {
        return;
    }
    SearchRows rows;
    std::string partyId = partyRefOf(kind, body);
    // The name comes from d_parties, not from the record, so a party has to be saved before the
    // records that name it.
    std::optional<PartyRow> p = partyId.empty() ? std::nullopt : party(shop, partyId);
    std::string partyName = p ? p->name : std::string();
    // Items that are not objects are passed over, as is a lineItems that is not a list.
    auto itemNames = [&] {
        auto it = body.find("lineItems");
        if (it != body.end() && it->is_array()) {
            for (const auto& line : *it) {
                if (line.is_object()) {
                    rows.field(textOf(line, "name"));
                }
            }
        }
    };
    // The title of a group gives the rank 0 rows, which search returns ahead of matches inside
    // other texts.
    switch (*group) {
    case SearchGroup::customers:
    case SearchGroup::suppliers:
        rows.title(textOf(body, "name"));
        for (const char* key : {"phone", "email", "gstin"}) {
            rows.field(textOf(body, key));
        }
        break;
    case SearchGroup::transactions:
    case SearchGroup::payments:
        rows.title(partyName);
        for (const char* key : {"remark", "notes", "referenceNo", "upiId"}) {
            rows.field(textOf(body, key));
        }
        itemNames();
        break;
    case SearchGroup::bills:
    case SearchGroup::estimates:
        rows.title(text(body.value(kind == "bills" ? "billNumber" : "estimateNumber", json())));
        // A stored party's current name wins; the name written in the document serves only when
        // the party cannot be found.
        rows.field(p ? partyName : textOf(body, "partyName"));
        rows.field(textOf(body, "customerGstin"));
        itemNames();
        break;
    case SearchGroup::products:
        rows.title(textOf(body, "name"));
        for (const char* key : {"sku", "barcode", "category", "hsnCode"}) {
            rows.field(textOf(body, key));
        }
        break;
    case SearchGroup::reminders:
        rows.title(textOf(body, "title"));
        rows.field(textOf(body, "message"));
        rows.field(partyName);
        break;
    case SearchGroup::defaulters:
        rows.title(partyName);
        rows.field(p ? p->phone : std::string());
        rows.field(textOf(body, "notes"));
        break;
    }
    if (rows.rows().empty()) {
        return;
    }
    // Few statements per record (seeding a large shop writes hundreds of thousands of rows), each
    // within the parameter limit (a bill of many long item names has tens of thousands of rows).
    const auto& all = rows.rows();
    // A full batch binds 199 * 5 = 995 values. The SQL text varies only with the number of rows,
    // so this loop adds at most 199 statements to the statement cache.
    for (auto it = all.begin(); it != all.end();) {
        std::string sql = "INSERT OR IGNORE INTO d_search (shop, grp, rank, text, seq) VALUES ";
        std::vector<SqlParam> params;
        for (std::size_t n = 0; n < kSearchRowsPerInsert && it != all.end(); ++n, ++it) {
            sql += params.empty() ? "(?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?)";
            params.insert(
                params.end(),
                {shop, static_cast<std::int64_t>(*group), static_cast<std::int64_t>(it->first), it->second, seq});
        }
        db_.run(sql, params);
    }
}

// Indexes again the records that name a party, after its name or phone changed. Transactions are
// found through the ledger's party index. Payments are searched by path instead, because one that
// counts through its entry has no ledger line.
void Derived::refreshReferences(const std::string& shop, const std::string& party)
{
    std::vector<std::pair<std::string, std::vector<SqlRow>>> found;
    found.push_back({"transactions",
                     db_.query("SELECT r.seq, r.body FROM d_ledger l JOIN records r ON r.seq = l.seq "
                               "WHERE l.shop = ? AND l.party = ?",
                               {shop, party})});
    // A reference can be the bare id or an object holding _id, hence two paths for each document
    // key.
    const std::vector<std::pair<std::string, std::vector<const char*>>> byPath = {
        {"payments", {"$.party.partyId"}},
        {"reminders", {"$.party.partyId"}},
        {"bills", {"$.customer", "$.customer._id", "$.supplier", "$.supplier._id"}},
        {"estimates", {"$.customer", "$.customer._id", "$.supplier", "$.supplier._id"}},
        {"defaulters", {"$.customer", "$.customer._id"}}};
    for (const auto& [kind, paths] : byPath) {
        for (const char* path : paths) {
            // json_extract raises an error on malformed JSON. The CASE yields null for such a
            // body, which equals nothing, so one damaged record does not fail the whole query.
            found.push_back({kind,
                             db_.query("SELECT seq, body FROM records WHERE shop = ? AND kind = ? AND "
                                       "CASE WHEN json_valid(body) THEN json_extract(body, ?) END = ?",
                                       {shop, kind, std::string(path), party})});
        }
    }
    for (const auto& [kind, rows] : found) {
        for (const auto& r : rows) {
            if (auto body = readRecord(kind, Db::text(r[1]))) {
                indexSearch(shop, kind, Db::integer(r[0]), *body);
            }
        }
    }
}

// Takes back what a record contributed, and must run before the record is deleted: once it is gone
// seqOf finds nothing and its rows would stay behind.
void Derived::removing(const std::string& shop, const std::string& kind, const std::string& id)
{
    if (!groupOf(kind)) {
        return;
    }
    auto seq = seqOf(shop, kind, id);
    if (!seq) {
        return;
    }
    db_.run("DELETE FROM d_search WHERE seq = ?", {*seq});
    if (isPartyKind(kind)) {
        // The party's ledger lines stay, since they belong to entries that are still stored.
        // Saving a party under the same id again would sum them.
        db_.run("DELETE FROM d_parties WHERE id = ? AND shop = ?", {id, shop});
    } else if (kind == "transactions" || kind == "payments") {
        auto old = db_.query("SELECT party, sign * amount FROM d_ledger WHERE seq = ?", {*seq});
        db_.run("DELETE FROM d_ledger WHERE seq = ?", {*seq});
        if (!old.empty()) {
            // Removing a line of +100 moves its party's balance by -100.
            adjustBalance(shop, Db::text(old[0][0]), -static_cast<__int128>(Db::integer(old[0][1])));
        }
    }
    if (kind == "transactions") {
        // A payment that named this entry now counts as itself.
        for (const auto& r : db_.query("SELECT seq, body FROM records WHERE shop = ? AND kind = 'payments' AND "
                                       "CASE WHEN json_valid(body) THEN json_extract(body, '$.transaction') END = ?",
                                       {shop, id})) {
            if (auto body = readRecord("payments", Db::text(r[1]))) {
                // The entry is still in the records table at this point, so its id is passed on to
                // make savedPayment treat it as gone.
                savedPayment(shop, Db::integer(r[0]), *body, id);
            }
        }
    }
}

void Derived::shopRemoved(const std::string& shop)
{
    for (const char* table : {"d_parties", "d_ledger", "d_search"}) {
        // A table name cannot be bound as a parameter; these come from the fixed list above.
        db_.run(std::string("DELETE FROM ") + table + " WHERE shop = ?", {shop});
    }
}

// Builds the derived rows of one shop, or of all shops when `shop` is empty, by passing stored
// records through saved as if they were new. The mutex is held throughout, and being recursive it
// lets the queries inside lock again.
void Derived::rebuild(const std::string& shop)
{
    std::lock_guard lock(db_.mutex());
    rebuilding_ = true;
    // Clears the flag on an exception too; left set, it would stop later saves from moving
    // balances.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{rebuilding_};
    if (shop.empty()) {
        db_.exec("DELETE FROM d_parties; DELETE FROM d_ledger; DELETE FROM d_search;");
    } else {
        shopRemoved(shop);
    }
    // Parties first: entries take their party's kind, and every row its party's name.
    for (const char* order : {"kind IN ('customers', 'suppliers')", "kind NOT IN ('customers', 'suppliers')"}) {
        // Runs twice, once for the parties and once for the other kinds. The varying part is fixed
        // text, and the shop is bound.
        std::string sql = std::string("SELECT shop, kind, id, body FROM records WHERE ") + order +
            (shop.empty() ? "" : " AND shop = ?") + " ORDER BY seq";
        auto rows = shop.empty() ? db_.query(sql) : db_.query(sql, {shop});
        for (const auto& r : rows) {
            // One that cannot be read is left out (said at start).
            if (auto body = readRecord(Db::text(r[1]), Db::text(r[3]))) {
                saved(Db::text(r[0]), Db::text(r[1]), Db::text(r[2]), *body);
            }
        }
    }
    // Needed because saved left the balances alone while the flag was set: new party rows still
    // hold 0.
    balancesFromLedger(shop);
}

// Writes a shop's derived rows as text in a fixed order, so equal tables give equal texts, for
// example before and after a rebuild. Values are not escaped, so a name holding '|' makes it fit
// for comparing rather than for parsing.
std::string Derived::snapshot(const std::string& shop)
{
    std::lock_guard lock(db_.mutex());
    std::string out;
    auto dump = [&](const std::string& sql) {
        for (const auto& row : db_.query(sql, {shop})) {
            for (const auto& v : row) {
                if (auto d = std::get_if<double>(&v)) {
                    char buf[64];
                    // 17 significant digits are enough to tell any two different doubles apart.
                    std::snprintf(buf, sizeof buf, "%.17g", *d);
                    out += buf;
                } else {
                    out += Db::text(v);
                }
                out += '|';
            }
            out += '\n';
        }
    };
    dump("SELECT id, kind, seq, name, phone, phone10, aadhaar, opening, balance FROM d_parties WHERE shop = ? "
         "ORDER BY id");
    dump("SELECT seq, party, party_kind, sign, amount, at FROM d_ledger WHERE shop = ? ORDER BY seq");
    dump("SELECT grp, rank, text, seq FROM d_search WHERE shop = ? ORDER BY grp, rank, text, seq");
    return out;
}

std::optional<Derived::PartyRow> Derived::party(const std::string& shop, const std::string& id)
{
    // The column order has to match the fields of PartyRow filled below; kPartyColumns and
    // partyRows depend on the same order.
    auto rows = db_.query(
        "SELECT id, shop, kind, name, phone, opening, balance FROM d_parties WHERE id = ? AND shop = ?", {id, shop});
    if (rows.empty()) {
        return std::nullopt;
    }
    const auto& r = rows[0];
    return PartyRow{Db::text(r[0]),
                    Db::text(r[1]),
                    Db::text(r[2]),
                    Db::text(r[3]),
                    Db::text(r[4]),
                    Money::fromPaise(Db::integer(r[5])),
                    Money::fromPaise(Db::integer(r[6]))};
}

namespace {

std::vector<Derived::PartyRow> partyRows(const std::vector<SqlRow>& rows)
{
    std::vector<Derived::PartyRow> out;
    for (const auto& r : rows) {
        out.push_back({Db::text(r[0]), Db::text(r[1]), Db::text(r[2]), Db::text(r[3]), Db::text(r[4]),
                       Money::fromPaise(Db::integer(r[5])), Money::fromPaise(Db::integer(r[6]))});
    }
    return out;
}

const char* kPartyColumns = "SELECT id, shop, kind, name, phone, opening, balance FROM d_parties ";

}  // namespace

// Sums the parties above zero without netting the others: balances of 500 and -200 give 500.
Total Derived::positiveBalances(const std::string& shop, const std::string& kind)
{
    auto rows = db_.query("SELECT COALESCE(SUM(balance >> 24), 0), COALESCE(SUM(balance & 16777215), 0) FROM d_parties "
                          "WHERE shop = ? AND kind = ? AND balance > 0",
                          {shop, kind});
    return {wideOf(rows[0], 0)};
}

std::vector<Derived::PartyRow> Derived::owing(const std::string& shop, const std::string& kind)
{
    // Largest balance first, equal ones by name.
    return partyRows(db_.query(std::string(kPartyColumns) +
                                   "WHERE shop = ? AND kind = ? AND balance > 0 ORDER BY balance DESC, name",
                               {shop, kind}));
}

// `phone10` has to be in the form lastTen gives, since the column is compared as it stands. The
// party that holds the number counts too, so a caller checking an unchanged number finds it taken.
bool Derived::phoneTaken(const std::string& shop, const std::string& kind, const std::string& phone10)
{
    return !db_.query("SELECT 1 FROM d_parties WHERE phone10 = ? AND shop = ? AND kind = ? LIMIT 1",
                      {phone10, shop, kind})
                .empty();
}

std::vector<Derived::PartyRow> Derived::customersByPhone(const std::string& phone10)
{
    // No shop condition: matches come from all shops.
    return partyRows(db_.query(std::string(kPartyColumns) + "WHERE phone10 = ? AND kind = 'customer'", {phone10}));
}

std::vector<Derived::PartyRow> Derived::customersByAadhaar(const std::string& aadhaar)
{
    return partyRows(
        db_.query(std::string(kPartyColumns) + "WHERE aadhaar = ? AND aadhaar <> '' AND kind = 'customer'", {aadhaar}));
}

// A party's ledger lines with their record texts, oldest first and equal times in order of seq.
// Payments that count as themselves are among them.
std::vector<Derived::Line> Derived::lines(const std::string& shop, const std::string& party)
{
    std::vector<Line> out;
    for (const auto& r : db_.query("SELECT l.seq, l.at, l.sign, l.amount, r.body FROM d_ledger l "
                                   "JOIN records r ON r.seq = l.seq WHERE l.shop = ? AND l.party = ? "
                                   "ORDER BY l.at, l.seq",
                                   {shop, party})) {
        out.push_back({Db::integer(r[0]), Db::integer(r[1]), static_cast<int>(Db::integer(r[2])),
                       Money::fromPaise(Db::integer(r[3])), Db::text(r[4])});
    }
    return out;
}

// The period includes `from` and excludes `until`, so a line on the border of two adjoining
// periods counts once. Amounts are added without their sign, which the caller picks with `sign`.
Derived::Sum Derived::sumLines(const std::string& shop, const std::string& partyKind, int sign, std::int64_t from,
                               std::int64_t until)
{
    auto rows = db_.query("SELECT COUNT(*), COALESCE(SUM(amount >> 24), 0), COALESCE(SUM(amount & 16777215), 0) "
                          "FROM d_ledger WHERE shop = ? AND party_kind = ? AND sign = ? AND at >= ? AND at < ?",
                          {shop, partyKind, static_cast<std::int64_t>(sign), from, until});
    return {Db::integer(rows[0][0]), Total{wideOf(rows[0], 1)}};
}

// Finds records having a text that starts with the query, at most `limit` of them and without
// repeats. The query must already have gone through foldText, because the comparison is by bytes:
// "Ram" would not find the stored "ram".
std::vector<std::string> Derived::search(const std::string& shop, SearchGroup group, const std::string& foldedQuery,
                                         std::size_t limit)
{
    // Cut to the length at which stored texts are cut, or a longer query could match nothing.
    std::string q = foldedQuery.substr(0, kSearchTextBytes);
    // Every UTF-8 byte is below 0xFF, so this bounds the texts that start with q.
    std::string past = q + "\xFF";
    std::vector<std::int64_t> seqs;
    std::set<std::int64_t> seen;
    // One record can match through several rows, so more rows than `limit` are read at a time: 40
    // for a limit of 10.
    const std::int64_t chunk = static_cast<std::int64_t>(limit) * 4;
    // Title starts come first; rank 1 fills only the places they leave.
    for (std::int64_t rank : {0, 1}) {
        for (std::int64_t offset = 0; seqs.size() < limit; offset += chunk) {
            auto rows = db_.query("SELECT seq FROM d_search WHERE shop = ? AND grp = ? AND rank = ? AND text >= ? "
                                  "AND text < ? ORDER BY text, seq DESC LIMIT ? OFFSET ?",
                                  {shop, static_cast<std::int64_t>(group), rank, q, past, chunk, offset});
            for (const auto& r : rows) {
                std::int64_t seq = Db::integer(r[0]);
                // `seen` spans both ranks, so a record found by its title does not come back
                // through another word.
                if (seqs.size() < limit && seen.insert(seq).second) {
                    seqs.push_back(seq);
                }
            }
            // A short chunk means that this rank has no more matches.
            if (static_cast<std::int64_t>(rows.size()) < chunk) {
                break;
            }
        }
    }
    std::vector<std::string> out;
    // One lookup per record keeps the order found above; a seq without a stored record is left
    // out.
    for (std::int64_t seq : seqs) {
        auto rows = db_.query("SELECT body FROM records WHERE seq = ?", {seq});
        if (!rows.empty()) {
            out.push_back(Db::text(rows[0][0]));
        }
    }
    return out;
}

}  // namespace svc
