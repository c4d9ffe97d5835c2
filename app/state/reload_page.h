#pragma once

#include "state/earlier_records.h"
#include "state/entry_order.h"
#include "state/list_page.h"
#include "state/records.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// How a reload turns the answer of one page of a list into records. Nothing here reads or writes
// anything but its arguments: a page's bytes, the build of its list and the records of the last
// reload (which nothing changes), so a page may be built on any thread. The pages of a list are
// read side by side and put in their list one at a time, in their order.
namespace reload {

// The lists a reload reads, in the order it reads them.
struct ListSource {
    const char* path;
    const char* key;
};
inline constexpr std::array<ListSource, 10> kLists{{
    {"/customers", "customers"},
    {"/suppliers", "suppliers"},
    {"/transactions", "transactions"},
    {"/bills", "bills"},
    {"/estimates", "estimates"},
    {"/products", "products"},
    {"/reminders", "reminders"},
    {"/defaulters", "defaulters"},
    {"/payments", "payments"},
    {"/products/stock-report", "movements"},
}};
// A list by its place in kLists.
enum ListIndex {
    customers,
    suppliers,
    transactions,
    billList,
    estimates,
    productList,
    reminderList,
    defaulterList,
    paymentList,
    movementList
};

// The records a reload asks for on one page: a request costs the client and the service more
// than a hundred records do, so a large shop comes in fewer of them. A service may answer with
// fewer per page; its page count is followed.
inline constexpr int kPageLimit = 1000;
// A page of fewer records than this ends a list whose pages are not counted: a service that
// answers a hundred at a time whatever is asked is read to its end.
inline constexpr int kShortPage = 100;

// The records one page of a list brought (a list brings one kind).
struct PageRecords {
    QList<PartyPtr> parties;
    QList<EntryPtr> entries;
    QList<BillPtr> bills;
    QList<ProductPtr> products;
    QList<ReminderPtr> reminders;
    QList<DefaulterPtr> defaulters;
    QList<PaymentPtr> payments;
    QList<StockMovement> movements;
};

// A page's place among the pages of its list handed out to be built.
struct PageTurn {
    int page = 0;  // from 0
    qsizetype recordsBefore = 0;  // on the pages handed out before it
};

// A page read beside the pages before it, waiting in its build until they are in the list.
struct WaitingPage;

// What a list has brought so far: the ids, for the pages read after them (a record on two pages,
// as the list changed between them, is held once), and the records.
struct ListBuild {
    explicit ListBuild(int maxPages);
    ~ListBuild();

    // Appends a page's records; the first page's page count sizes the lists once, so the
    // records of a large list are neither moved while it grows nor joined at the end.
    void append(int list, PageRecords page, qint64 pages);

    // The next page's turn, for a page of `count` records; by the one thread that reads the list's
    // pages, in their order. Every page takes one, whichever way it is read.
    PageTurn handOut(qsizetype count);

    std::mutex lock;  // held while pages are put in the list, and by readPageWithQt's caller
    int pagesDone = 0;  // pages in the list (or failed), under `lock`
    // Pages read before their turn, by their turn; put in the list by the page that ends the wait.
    std::map<int, std::unique_ptr<WaitingPage>> waiting;
    // How the first page put in the list by another page's thread failed (none: none did), under
    // `lock`; `failed` says so without it, for the reading thread, which a long run of pages put in
    // at once would hold up.
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    int pagesHanded = 0;  // by the reading thread
    qsizetype recordsHanded = 0;  // by the reading thread
    const int maxPages;
    bool sized = false;
    QSet<QString> ids;  // but those of the earlier records, which are known by their place:
    std::vector<bool> metEarlier;  // by their place among the earlier records
    PageRecords records;
    EarlierRecords::Place earlierPlace;  // where the next record is looked for among the earlier ones
    // Set: each entry's place in the order and their totals are read as its page is put in the
    // list, while the entries are at hand, for the reload's order of every entry.
    bool ordersEntries = false;
    std::vector<EntryOrder::Key> entryKeys;
    EntryTotals entryTotals;
};

// The quick look at a page that decides the next request: whether the fast parser reads it, its
// count and page count, and where each of its records is written (for readPage). A page whose
// records are malformed before the faulty element is unreadable.
struct PageLook {
    ListPageInfo info;
    std::vector<RecordPlace> places;
};
PageLook lookAtPage(const QByteArray& body, int list);

// How a page was read; its records went to its list's build.
struct PageRead {
    ListPageInfo info;
    std::exception_ptr failure;
};

// Builds a page the quick look found readable (`places` and `info` are its look) into `build`, in
// its `turn`: its records are read beside the list's other pages, then put in the list once the
// pages before it are, by whichever thread puts the last of those in (no thread waits for
// another). A record comes once in its list; a party or entry sent exactly as the last reload read
// it is that record, from `earlier` (none: every record is read), while their dates still hold. A
// page whose records the fast parser refuses after all is read by readPageWithQt in its turn. A
// failure comes back as a value, or in the build's `failure` when another page's thread met it: it
// fails the list. Once every page handed out has been read, every one of them is in the list.
PageRead readPage(const QByteArray& body, const std::vector<RecordPlace>& places, ListPageInfo info, int list,
                  std::shared_ptr<ListBuild> build, std::shared_ptr<const EarlierRecords> earlier, PageTurn turn);

// A page the fast parser did not take, read by the client's own envelope rules in its turn (the
// pages before it are in the list, a turn was handed out for it, and the caller holds the build's
// lock): a refusal or a malformed answer throws as for any other call (ApiException,
// json::FormatError), an answer they accept after all is read into `build` the Qt way. `earlier`
// is the same for every page of a list, whether or not its dates still hold. The page counts as
// done either way.
PageRead readPageWithQt(const QByteArray& body, int list, ListBuild& build, const EarlierRecords* earlier);

}  // namespace reload
