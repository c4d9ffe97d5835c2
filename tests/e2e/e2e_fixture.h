#pragma once

// The application's own client and stores against a local service program of their own, on a
// free port with a fresh database.
#include "state/account_store.h"
#include "state/defaulter_meta.h"
#include "state/demo_store.h"
#include "state/product_meta.h"
#include "support/local_session_fixture.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <memory>

namespace e2e {

using testing_support::runSync;

inline const QString kTestCode = QStringLiteral("246810");

class ServiceTest : public testing_support::LocalSessionTest {
protected:
    ServiceTest()
    {
        testCode = kTestCode;
        skipWithoutService = false;
        limits.json = std::chrono::seconds(20);  // room for a loaded machine
        limits.upload = std::chrono::seconds(20);
    }

    void TearDown() override
    {
        if (store)
            store->dispose();
        LocalSessionTest::TearDown();
    }

    // Starts the service with the fixed code and `extraArgs`; installs a client on it.
    // Returns false (after a recorded failure) when the service did not start.
    bool startService(const QStringList& extraArgs)
    {
        if (!LocalSessionTest::startService(extraArgs))
            return false;
        ProductMeta::instance().hydrate({});
        DefaulterMeta::instance().hydrate({});
        return true;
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

    QString phone;
    std::shared_ptr<AccountStore> account;
    std::shared_ptr<DemoStore> store;
};

}  // namespace e2e
