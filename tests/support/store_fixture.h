#pragma once

#include "support/fake_service_fixture.h"
#include "support/json_literal.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace state_test {

using testing_support::FakeHttpServer;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::obj;
using testing_support::remoteId;
using testing_support::runSync;
using testing_support::stateMessage;

inline const QString kApi = testing_support::kAppApi;

inline int pageOf(const FakeRequest& request)
{
    for (const auto& [key, value] : request.query) {
        if (key == QLatin1String("page"))
            return value.toInt();
    }
    return 0;
}

// A store on a fake service whose ten lists, profile and categories answer empty unless a test
// scripts them.
class StoreTest : public testing_support::FakeStoreTest {
protected:
    void serveStoreStart() override
    {
        for (const auto& [path, key] : testing_support::kStoreLists)
            serveList(path, key, {});
        serve("GET", "/profile", FakeResponse::ok(obj(R"({"business": {}, "user": {}})")));
    }

    // One list answered page by page; pages past the last are empty. `pagination` goes inside
    // "data" as it is.
    void serveList(const QString& path, const QString& key, QList<QJsonArray> pages,
                   QJsonObject pagination = QJsonObject())
    {
        serve("GET", path, [key, pages, pagination](const FakeRequest& request) {
            const int page = pageOf(request);
            QJsonObject data{{key, page >= 1 && page <= pages.size() ? pages[page - 1] : QJsonArray()}};
            if (!pagination.isEmpty())
                data.insert(QStringLiteral("pagination"), pagination);
            return FakeResponse::ok(data);
        });
    }

    // One list answered from `list` as it is at the time of each request, all on the first page.
    void serveMember(const QString& path, const QString& key, const QJsonArray* list)
    {
        serve("GET", path, [key, list](const FakeRequest& request) {
            return FakeResponse::ok(QJsonObject{{key, pageOf(request) <= 1 ? *list : QJsonArray()}});
        });
    }

    QList<FakeRequest> requestsTo(const QString& path) const { return server.requestsTo(kApi + path); }
    // The idempotency keys of the requests to `path` by `method`, in order.
    QList<QByteArray> keysTo(const QByteArray& method, const QString& path) const
    {
        QList<QByteArray> keys;
        for (const FakeRequest& request : requestsTo(path)) {
            if (request.method == method)
                keys.append(request.header("Idempotency-Key"));
        }
        return keys;
    }
    // The body of the last request of that method to that path.
    QJsonObject lastBody(const QByteArray& method, const QString& path) const
    {
        QJsonObject body;
        for (const FakeRequest& request : server.requestsTo(kApi + path)) {
            if (request.method == method)
                body = request.json();
        }
        return body;
    }
};

}  // namespace state_test
