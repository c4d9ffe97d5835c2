#pragma once

#include "support/fake_service_fixture.h"
#include "support/gtest_printers.h"
#include "support/json_literal.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <stdexcept>

namespace rules_test {

using testing_support::arr;
using testing_support::FakeHttpServer;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::obj;
using testing_support::runSync;
using testing_support::stateMessage;

inline const QString kApi = testing_support::kAppApi;

// A 24-hex service id.
inline QString rid(int n)
{
    return testing_support::remoteId(n);
}

// A store on a fake service whose lists, profile and categories answer empty (one page) unless
// a test fills them with setList before load().
class StoreFixture : public testing_support::FakeStoreTest {
protected:
    void serveStoreStart() override
    {
        for (const auto& [path, key] : testing_support::kStoreLists)
            setList(path, QJsonArray());
        serve("GET", QStringLiteral("/profile"),
              FakeResponse::ok(obj(R"({"business": {"businessName": "Sharma Stores"}, "user": {}})")));
    }

    // One list path answered with one page of these records.
    void setList(const QString& path, const QJsonArray& records)
    {
        QString key;
        for (const auto& [listPath, listKey] : testing_support::kStoreLists) {
            if (listPath == path)
                key = listKey;
        }
        serve("GET", path, FakeResponse::ok(QJsonObject{{key, records}}));
    }

    void load() { runSync(store->refresh()); }

    // The requests to a path other than the list reads.
    QList<FakeRequest> changesTo(const QString& path) const
    {
        QList<FakeRequest> result;
        for (const FakeRequest& request : server.requestsTo(kApi + path)) {
            if (request.method != "GET")
                result.append(request);
        }
        return result;
    }
};

}  // namespace rules_test
