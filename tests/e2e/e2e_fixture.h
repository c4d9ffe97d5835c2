#pragma once

// The application's own client and stores against a local service program of their own, on a
// free port with a fresh database.
#include "i18n/i18n.h"
#include "services/api_client.h"
#include "state/account_store.h"
#include "state/app_session.h"
#include "state/defaulter_meta.h"
#include "state/demo_store.h"
#include "state/product_meta.h"
#include "support/local_service_process.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <memory>

namespace e2e {

using testing_support::runSync;

inline const QString kTestCode = QStringLiteral("246810");

class ServiceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (store)
            store->dispose();
        testing_support::spin(std::chrono::milliseconds(50));
        AppSession::setInstance(nullptr);
        I18n::setInstance(nullptr);
        ApiClient::setInstance(nullptr);
        service.stop();
    }

    // Starts the service with the fixed code and `extraArgs`; installs a client on it.
    // Returns false (after a recorded failure) when the service did not start.
    bool startService(const QStringList& extraArgs)
    {
#ifndef MINTORA_SERVICE_BINARY
        ADD_FAILURE() << "the local service is not part of this build";
        return false;
#else
        origin = service.start(QStringLiteral(MINTORA_SERVICE_BINARY), QStringList{"--test-otp", kTestCode} + extraArgs);
        if (origin.isEmpty()) {
            ADD_FAILURE() << "the service did not start: " << service.output().toStdString();
            return false;
        }
        client = newClient(storage);
        ApiClient::setInstance(client.get());
        I18n::setInstance(&i18n);
        AppSession::setInstance(session);
        ProductMeta::instance().hydrate({});
        DefaulterMeta::instance().hydrate({});
        return true;
#endif
    }

    // A second client of the same service (another device), not installed as the instance.
    std::unique_ptr<ApiClient> newClient(std::shared_ptr<testing_support::MemorySecureStorage> tokens)
    {
        ApiClient::Limits limits;
        limits.json = std::chrono::seconds(20);  // room for a loaded machine
        limits.upload = std::chrono::seconds(20);
        auto made = std::make_unique<ApiClient>(origin, std::move(tokens), limits);
        made->onSignedOut = [this] { ++signOuts; };
        return made;
    }

    // Signs in through the account store with the shop phone the service printed after `label`
    // ("Demo shop" or "Large shop").
    void signInAs(const QString& label)
    {
        phone = service.waitForOutput(label + QStringLiteral(": sign in with (\\d{10})"));
        ASSERT_FALSE(phone.isEmpty()) << service.output().toStdString();
        account = AccountStore::create();
        runSync(account->sendOtp(phone));
        runSync(account->verify(phone, kTestCode, false));
        ASSERT_TRUE(client->hasSession());
        store = DemoStore::create();
        account->seed(store);
    }

    testing_support::LocalServiceProcess service;
    QString origin;
    QString phone;
    std::shared_ptr<testing_support::MemorySecureStorage> storage =
        std::make_shared<testing_support::MemorySecureStorage>();
    std::unique_ptr<ApiClient> client;
    I18n i18n;
    std::shared_ptr<AppSession> session = std::make_shared<AppSession>();
    std::shared_ptr<AccountStore> account;
    std::shared_ptr<DemoStore> store;
    int signOuts = 0;
};

}  // namespace e2e
