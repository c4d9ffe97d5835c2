#pragma once

// A store on a scripted service with a small shop in Maharashtra: customers, a supplier, products
// and documents that a test chooses, loaded once at the start of each test.
#include "support/gtest_printers.h"
#include "support/store_fixture.h"

#include "state/demo_store.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace billing_test {

using testing_support::arr;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::obj;
using testing_support::runSync;

inline const QString kApi = testing_support::kAppApi;

inline QString rid(int n)
{
    return testing_support::remoteId(n);
}

class BillingStoreTest : public state_test::StoreTest {
protected:
    void serveStoreStart() override
    {
        StoreTest::serveStoreStart();
        serve("GET", QStringLiteral("/profile"), FakeResponse::ok(profile()));
    }

    virtual QJsonObject profile() const
    {
        return obj(R"({"business": {"businessName": "Sharma Stores", "phone": "9800000000",
                                     "address": {"line1": "12 Market Road", "city": "Pune", "state": "Maharashtra"},
                                     "gst": {"enabled": true, "gstin": "27ABCDE1234F1Z5"}}, "user": {}})");
    }

    // One list path answered with one page of these records.
    void setList(const QString& path, const QJsonArray& records)
    {
        for (const auto& [listPath, key] : testing_support::kStoreLists) {
            if (listPath == path)
                serveList(path, key, {records});
        }
    }

    // Two customers (one with a GSTIN), one supplier.
    void setParties()
    {
        setList("/customers", arr(R"([{"_id": "c1", "name": "Asha Traders", "phone": "9876543210",
                                        "gstin": "27AAAAA0000A1Z5"},
                                       {"_id": "c2", "name": "Ravi", "phone": "9123400000"}])"));
        setList("/suppliers", arr(R"([{"_id": "s1", "name": "Mill Co", "phone": "9555500000"}])"));
    }

    void load() { runSync(store->refresh()); }

    QList<FakeRequest> changesTo(const QString& path) const
    {
        QList<FakeRequest> result;
        for (const FakeRequest& request : requestsTo(path)) {
            if (request.method != "GET")
                result.append(request);
        }
        return result;
    }

    BillPtr billWithNumber(const QString& number) const
    {
        for (const BillPtr& bill : store->bills()) {
            if (bill->number == number)
                return bill;
        }
        return nullptr;
    }
};

}  // namespace billing_test
