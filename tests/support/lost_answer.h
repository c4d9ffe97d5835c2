#pragma once

#include "support/fake_http_server.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace testing_support {

// Where the record of a create whose answer was lost ends up, on a service that ignores keys: the
// lost request stored it, the service stored it only after the client had given up and reloaded,
// or it was never stored.
enum class Stored { byTheLostRequest, afterTheClientGaveUp, never };
inline constexpr std::array kEveryStored{Stored::byTheLostRequest, Stored::afterTheClientGaveUp, Stored::never};

inline std::string storedLabel(Stored when)
{
    switch (when) {
    case Stored::byTheLostRequest: return "stored by the lost request";
    case Stored::afterTheClientGaveUp: return "stored after the client gave up";
    case Stored::never: return "not stored";
    }
    return {};
}

// The service's side of such a create: the first request is kept in `first` and its answer
// dropped, the request carried out beforehand only when the lost request stores it
// (`whileLost` sees it first, as other devices' changes meanwhile); every later request is carried
// out and answered. For afterTheClientGaveUp the test carries out `*first` itself, after the
// client's reload.
inline FakeHttpServer::Handler losingTheFirstAnswer(Stored when, std::shared_ptr<FakeRequest> first,
                                                    FakeHttpServer::Handler carry,
                                                    std::function<void(const FakeRequest&)> whileLost = {})
{
    auto calls = std::make_shared<int>(0);
    return
        [when, first, carry = std::move(carry), whileLost = std::move(whileLost), calls](const FakeRequest& request) {
            if (++*calls > 1)
                return carry(request);
            *first = request;
            if (whileLost)
                whileLost(request);
            if (when == Stored::byTheLostRequest)
                carry(request);
            return FakeResponse::drop();
        };
}

}  // namespace testing_support
