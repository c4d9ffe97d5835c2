#pragma once

#include "support/account_fixture.h"
#include "support/run_sync.h"

#include <QApplication>
#include <QWidget>

#include <memory>

// The account fixture with a shown window for the screens under test.
class SigninFixture : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        // A loaded machine can take longer than the account tests' short limits.
        using namespace std::chrono_literals;
        client = std::make_unique<ApiClient>(server.origin(), storage, ApiClient::Limits{5s, 5s, 5s});
        ApiClient::setInstance(client.get());
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        AccountFixture::TearDown();
    }

    template <typename Pred>
    static bool waitFor(Pred pred)
    {
        return testing_support::spinUntil(pred, std::chrono::seconds(10));
    }

    std::unique_ptr<QWidget> window;
};
