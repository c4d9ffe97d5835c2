#pragma once

// The local service's demo shop, signed in through the account store, with the shop's store
// loaded: for screens tested end to end against the service's own data.
#include "state/account_store.h"
#include "state/defaulter_meta.h"
#include "state/demo_store.h"
#include "state/product_meta.h"
#include "support/local_session_fixture.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

class DemoShopTest : public LocalSessionTest {
protected:
    DemoShopTest()
    {
        skipWithoutService = false;
        limits.json = std::chrono::seconds(20);  // room for a loaded machine
    }

    void TearDown() override
    {
        if (store)
            store->dispose();
        LocalSessionTest::TearDown();
    }

    // Starts the service with the demo shop (and `extraArgs`), signs in as its owner and loads the
    // store. Returns false (after a recorded failure) when any step failed.
    bool openDemoShop(const QStringList& extraArgs = {})
    {
        if (!startService(QStringList{QStringLiteral("--seed-demo")} + extraArgs))
            return false;
        ProductMeta::instance().hydrate({});
        DefaulterMeta::instance().hydrate({});
        const QString phone = service.waitForOutput(QStringLiteral("Demo shop: sign in with (\\d{10})"));
        if (phone.isEmpty()) {
            ADD_FAILURE() << "the demo shop's phone was not printed:\n" << service.output().toStdString();
            return false;
        }
        account = AccountStore::create();
        runSync(account->sendOtp(phone));
        runSync(account->verify(phone, testCode, false));
        store = DemoStore::create();
        account->seed(store);
        runSync(store->refresh());
        // tools/screenshot --language: the screens of its pictures in that language, chosen as
        // the owner chooses it.
        if (const QString code = qEnvironmentVariable("MINTORA_SCREENSHOT_LANGUAGE"); !code.isEmpty())
            runSync(account->setPrefs({.languageCode = code}));
        return true;
    }

    // After a reload: the records of `list` that `match` counts.
    template <typename List, typename Match>
    int countIn(const List& list, Match match)
    {
        runSync(store->refresh());
        int found = 0;
        for (const auto& record : list)
            found += int(match(record));
        return found;
    }

    std::shared_ptr<AccountStore> account;
    std::shared_ptr<DemoStore> store;
};

}  // namespace testing_support
