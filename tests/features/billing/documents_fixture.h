#pragma once

// A shop with a bill or estimate for each case the lists, the detail sheet and the payment
// dialog tell apart, on a fixed clock of 15 January 2026, 10:00.
#include "billing_fixture.h"

namespace billing_test {

inline QString billId(int n)
{
    return QStringLiteral("b%1").arg(n, 23, 10, QLatin1Char('0'));
}

inline QString estimateId(int n)
{
    return QStringLiteral("e%1").arg(n, 23, 10, QLatin1Char('0'));
}

class DocumentsTest : public BillingStoreTest {
protected:
    void SetUp() override
    {
        BillingStoreTest::SetUp();
        setParties();
        *billRecords = bills();
        *estimateRecords = estimates();
        serveRecords("/bills", "bills", billRecords);
        serveRecords("/estimates", "estimates", estimateRecords);
        load();
    }

    // The list answers with what the records hold at the time, so a test can change them.
    void serveRecords(const QString& path, const QString& key, std::shared_ptr<QJsonArray> records)
    {
        serve("GET", path, [key, records](const FakeRequest& request) {
            return FakeResponse::ok(QJsonObject{{key, state_test::pageOf(request) == 1 ? *records : QJsonArray()}});
        });
    }

    // Removes a record from the service's list, as a change made elsewhere would.
    static void dropRecord(QJsonArray& records, const QString& id)
    {
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (records[i].toObject().value("_id").toString() == id) {
                records.removeAt(i);
                return;
            }
        }
    }

    std::shared_ptr<QJsonArray> billRecords = std::make_shared<QJsonArray>();
    std::shared_ptr<QJsonArray> estimateRecords = std::make_shared<QJsonArray>();

    // MN-2026-001: Partial, 400 of 1,000 received, due 10 Jan (overdue).
    // MN-2026-002: Cancelled with 100 of 500 received.
    // MN-2026-003: Paid without payment records, 300.
    // MN-2026-004: Draft, 250.
    // MN-2026-005: Sent, 200, dated 14 Jan 23:30, due 20 Jan.
    virtual QJsonArray bills() const
    {
        return arr(QStringLiteral(R"([
            {"_id": "%1", "customer": "c1", "billNumber": "MN-2026-001", "status": "partial",
             "billDate": "2026-01-05T11:00:00", "dueDate": "2026-01-10T00:00:00", "paidAmount": 400, "paymentMode": "upi",
             "lineItems": [{"name": "Rice", "quantity": 1, "rate": 1000}],
             "payments": [{"amount": 400, "date": "2026-01-06T12:00:00", "method": "UPI", "note": "first"}]},
            {"_id": "%2", "customer": "c2", "billNumber": "MN-2026-002", "status": "cancelled",
             "billDate": "2026-01-06T11:00:00", "paidAmount": 100,
             "lineItems": [{"name": "Oil", "quantity": 1, "rate": 500}]},
            {"_id": "%3", "customer": "c1", "billNumber": "MN-2026-003", "status": "paid",
             "billDate": "2026-01-07T11:00:00", "lineItems": [{"name": "Sugar", "quantity": 1, "rate": 300}]},
            {"_id": "%4", "customer": "c2", "billNumber": "MN-2026-004", "status": "draft",
             "billDate": "2026-01-12T11:00:00", "lineItems": [{"name": "Salt", "quantity": 1, "rate": 250}]},
            {"_id": "%5", "customer": "c1", "billNumber": "MN-2026-005", "status": "sent",
             "billDate": "2026-01-14T23:30:00", "dueDate": "2026-01-20T00:00:00", "notes": "Deliver Friday",
             "lineItems": [{"name": "Basmati rice", "quantity": 2, "rate": 100}]}
        ])")
                       .arg(billId(1), billId(2), billId(3), billId(4), billId(5))
                       .toUtf8()
                       .constData());
    }

    // EST-2026-001: Sent, valid till 10 Jan (expired), 700.  EST-2026-002: Accepted, 150.
    // EST-2026-003: Converted to MN-2026-005, 90.            EST-2026-004: Draft, 60.
    virtual QJsonArray estimates() const
    {
        return arr(QStringLiteral(R"([
            {"_id": "%1", "customer": "c1", "estimateNumber": "EST-2026-001", "status": "sent",
             "estimateDate": "2026-01-02T10:00:00", "validUntil": "2026-01-10T00:00:00",
             "lineItems": [{"name": "Cement", "quantity": 7, "rate": 100}]},
            {"_id": "%2", "customer": "c2", "estimateNumber": "EST-2026-002", "status": "accepted",
             "estimateDate": "2026-01-08T10:00:00", "lineItems": [{"name": "Sand", "quantity": 1, "rate": 150}]},
            {"_id": "%3", "customer": "c1", "estimateNumber": "EST-2026-003", "status": "converted",
             "estimateDate": "2026-01-09T10:00:00", "convertedBill": "%5",
             "lineItems": [{"name": "Bricks", "quantity": 1, "rate": 90}]},
            {"_id": "%4", "customer": "c2", "estimateNumber": "EST-2026-004", "status": "draft",
             "estimateDate": "2026-01-11T10:00:00", "lineItems": [{"name": "Paint", "quantity": 1, "rate": 60}]}
        ])")
                       .arg(estimateId(1), estimateId(2), estimateId(3), estimateId(4), billId(5))
                       .toUtf8()
                       .constData());
    }

    BillPtr doc(const QString& number) const
    {
        const BillPtr found = billWithNumber(number);
        EXPECT_NE(found, nullptr) << number.toStdString();
        return found;
    }
};

}  // namespace billing_test
