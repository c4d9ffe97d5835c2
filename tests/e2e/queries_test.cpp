// The service's figures, statements, documents and bulk import read by the application's own client
// after changes made through the store: the two peers must agree to the paisa.
#include "e2e_fixture.h"

#include "api/downloads.h"
#include "platform/downloads_folder.h"
#include "state/change_intent.h"
#include "state/party_store.h"
#include "state/payment_service.h"
#include "support/platform_launch_doubles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using testing_support::runSync;

namespace {

// The time carries no explicit zone, so Qt takes it as local time in the zone this binary runs in.
// At an offset of +5:30, 9:41 is 04:11 UTC, and a peer that mixes up the two shifts the entry by
// five and a half hours.
QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Each test gets its own seeded service, signed-in client and downloads folder, so the changes one
// test makes don't reach the next.
class ServiceQueries : public e2e::ServiceTest {
protected:
    // The order matters: the service must be up before the sign-in can read the shop's phone from
    // its output, and the sign-in creates the store that is then refreshed. A failed ASSERT inside
    // signInAs only returns from that function, so the wrapper is what stops the set-up here.
    void SetUp() override
    {
        platform::setDownloadsFolder(downloads);
        ASSERT_TRUE(startService({"--seed-demo"}));
        ASSERT_NO_FATAL_FAILURE(signInAs(QStringLiteral("Demo shop")));
        runSync(store->refresh());
    }

    // Reads the file back from the path the download reports, so the checks cover what reached the
    // disk. The open is checked with EXPECT because ASSERT can't be used in a function that
    // returns a value; after a failed open the result is empty and the caller's content checks
    // fail too.
    QByteArray downloaded(const QString& path, const QString& name, ApiQuery query = {})
    {
        QFile file(runSync(downloadApiFile(path, name, std::move(query))));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        return file.readAll();
    }

    std::shared_ptr<testing_support::TempDownloadsFolder> downloads =
        std::make_shared<testing_support::TempDownloadsFolder>();
};

}  // namespace

// Changes of several kinds go through the store first, then the service's totals and statement are
// compared with what the store computes. The store is refreshed in between.
TEST_F(ServiceQueries, FiguresAndAStatementAgreeWithTheStoreAfterItsChanges)
{
    auto customer = std::make_shared<Party>(PartyKind::customer);
    // The id is taken up front because the entries, the payment and the statement path below all
    // refer to the party by it.
    customer->id = store->nextId();
    customer->name = QStringLiteral("राजेश कुमार");
    customer->phone = QStringLiteral("9822011223");
    customer->opening = 450.55;
    runSync(store->saveParty(customer, std::make_shared<ChangeIntent>()));
    // Two entries at one time keep their saving order; a payment takes part like an entry.
    const QDateTime at = local(2026, 11, 3, 9, 41);
    runSync(store->saveEntry(
        std::make_shared<LedgerEntry>(at, store->nextId(), true, QStringLiteral("Rice"), customer->id, 1233.56),
        std::make_shared<ChangeIntent>()));
    runSync(store->saveEntry(
        std::make_shared<LedgerEntry>(at, store->nextId(), false, QStringLiteral("Cash"), customer->id, 200.1),
        std::make_shared<ChangeIntent>()));
    auto payment = std::make_shared<DemoPayment>();
    payment->partyId = customer->id;
    payment->amount = 99.99;
    payment->date = local(2026, 11, 5, 11, 15);
    payment->direction = QStringLiteral("Received");
    payment->mode = QStringLiteral("UPI");
    payment->status = QStringLiteral("Completed");
    runSync(PaymentService::save(store, payment, std::make_shared<ChangeIntent>(), {}));
    // The oldest seeded entry goes, and a supplier's opening changes.
    runSync(store->deleteEntry(store->entries().last()->id));
    PartyPtr supplier;
    // Keeps the first supplier in the list; the later ones are passed over once the pointer is
    // set.
    for (const PartyPtr& p : store->parties()) {
        if (p->kind == PartyKind::supplier && !supplier)
            supplier = p;
    }
    ASSERT_TRUE(supplier);
    supplier->opening += 1000.25;
    runSync(store->saveParty(supplier, std::make_shared<ChangeIntent>()));
    runSync(store->refresh());

    const QJsonObject summary =
        runSync(ApiClient::instance().get(QStringLiteral("/dashboard"))).toObject()["summary"].toObject();
    // Half a paisa of tolerance absorbs the rounding of doubles, while a difference of one paisa
    // (0.01) still fails. A missing JSON field reads as 0, so it fails against any total that
    // isn't itself near zero.
    EXPECT_NEAR(summary["youWillGet"].toObject()["amount"].toDouble(), store->receivable(), 0.005);
    EXPECT_NEAR(summary["youWillGive"].toObject()["amount"].toDouble(), store->payable(), 0.005);
    // The same two totals come from a second endpoint, which must agree with the store as well.
    const QJsonObject outstanding =
        runSync(ApiClient::instance().get(QStringLiteral("/insights/outstanding"))).toObject();
    EXPECT_NEAR(outstanding["totalReceivable"].toDouble(), store->receivable(), 0.005);
    EXPECT_NEAR(outstanding["totalPayable"].toDouble(), store->payable(), 0.005);

    // The statement's balances, oldest first, are the store's running balances in that order.
    const QByteArray csv = downloaded(QStringLiteral("/customers/%1/statement").arg(customer->id),
                                      QStringLiteral("Statement_%1.csv").arg(customer->name), {{"format", "csv"}});
    QList<QByteArray> rows = csv.split('\n');
    ASSERT_EQ(rows.takeLast(), QByteArray());  // the last line ends in a line feed
    ASSERT_EQ(rows.takeFirst(), QByteArray("Date,Party,Particulars,Type,Amount,Balance"));
    ASSERT_TRUE(rows.first().contains("Opening balance"));
    ASSERT_TRUE(rows.last().contains("Closing balance"));
    const PartyPtr saved = store->partyFor(customer->id);
    ASSERT_TRUE(saved);
    QList<EntryPtr> entries = PartyStore::entriesOf(*store, saved->id);
    // Reversed to match the statement's oldest-first rows. This also settles the two entries at
    // 9:41, where the time alone can't tell which comes first.
    std::reverse(entries.begin(), entries.end());
    const QHash<QString, double> running = PartyStore::runningBalances(*store, *saved);
    // The two extra rows are the opening and closing balances, so three entries need five rows.
    // The check is fatal because the loop below indexes rows by entry position.
    ASSERT_EQ(rows.size(), entries.size() + 2) << csv.toStdString();
    // Balance is the last column, so the text after the last comma is enough, even if an earlier
    // field contains commas: "a,b,12.50" gives 12.5.
    auto balanceOf = [](const QByteArray& row) { return row.mid(row.lastIndexOf(',') + 1).toDouble(); };
    EXPECT_NEAR(balanceOf(rows.first()), saved->signedOpening(), 0.005);
    for (int i = 0; i < entries.size(); ++i) {
        // Row 0 is the opening balance, so entry i sits in row i + 1.
        EXPECT_NEAR(balanceOf(rows[i + 1]), running.value(entries[i]->id), 0.005) << rows[i + 1].toStdString();
    }
    EXPECT_NEAR(balanceOf(rows.last()), store->balanceFor(saved->id), 0.005);
}

TEST_F(ServiceQueries, ABillPdfSavesAndABulkImportShowsAfterARefresh)
{
    ASSERT_FALSE(store->bills().isEmpty());
    const auto bill = store->bills().first();
    // Estimates and bills are served under different paths, so the path follows the kind of the
    // first document in the store.
    const QByteArray pdf =
        downloaded(QStringLiteral("/%1/%2/pdf").arg(bill->isEstimate ? "estimates" : "bills", bill->id),
                   bill->number + QStringLiteral(".pdf"));
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // The whole folder listing is compared, so a stray second file or a changed name fails as well
    // as a missing one.
    EXPECT_EQ(QDir(downloads->folder).entryList(QDir::Files), QStringList{bill->number + QStringLiteral(".pdf")});

    QJsonArray items;
    items.append(QJsonObject{{"name", "Imported One"},
                             {"phone", "9000012345"},
                             {"openingBalance", 150},
                             {"openingBalanceType", "credit"},
                             {"notes", ""}});
    items.append(QJsonObject{{"name", "Imported Two"},
                             {"phone", "9000012346"},
                             {"openingBalance", 0},
                             {"openingBalanceType", "credit"},
                             {"notes", "From the list"}});
    // Repeats the first item's phone under another name, so it must be counted as a duplicate:
    // three items sent, two created.
    items.append(QJsonObject{{"name", "Repeated"},
                             {"phone", "9000012345"},
                             {"openingBalance", 0},
                             {"openingBalanceType", "credit"},
                             {"notes", ""}});
    // Posted straight through the client, not through the store, so the store learns of the new
    // parties only from the refresh below.
    const QJsonObject answer =
        runSync(ApiClient::instance().request(QStringLiteral("POST"), QStringLiteral("/customers/bulk"),
                                              QJsonObject{{"items", items}}, std::nullopt, ChangeTags::newKey()))
            .toObject();
    EXPECT_EQ(answer["summary"].toObject()["created"].toInt(), 2);
    EXPECT_EQ(answer["summary"].toObject()["duplicate"].toInt(), 1);
    // Must be read before the refresh, while the store still holds the total from before the
    // import.
    const double before = store->receivable();
    runSync(store->refresh());
    QStringList names;
    for (const PartyPtr& p : store->parties()) {
        names << p->name;
    }
    EXPECT_TRUE(names.contains(QStringLiteral("Imported One")));
    EXPECT_TRUE(names.contains(QStringLiteral("Imported Two")));
    EXPECT_FALSE(names.contains(QStringLiteral("Repeated")));
    // Only "Imported One" brings a balance, its opening 150. The repeated item has 0, so this sum
    // wouldn't reveal it if it had been created; the name check above does that.
    EXPECT_NEAR(store->receivable(), before + 150, 0.005);
}
