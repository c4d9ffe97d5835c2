// A stop whatever the clients do: it gives up what each worker holds without waiting on a client
// that does not read, and frees a connection only once no worker can reach it.
#include "harness.h"
#include "held_service.h"

#include <string>
#include <vector>

using namespace svctest;
using namespace std::chrono_literals;

namespace {

const std::string kHeld = "Held Render Party";

}  // namespace

// Held at each step by the service's hooks as the stop comes: a shop's renders hold its slots and
// others wait for their turn, a worker has just queued a render for its turn, a statement's worker
// waits for its reader; another shop's answer past its share goes unread and that shop's next
// request waits for the room. The stop ends, and closes every connection.
TEST(ServiceStop, EndsWhileRendersWaitAndAnswersGoUnread)
{
    Seen seen;
    svc::Options options = unreadAnswersKept();
    options.holdRenderText = kHeld;
    RunningService service(options);
    Api api = signedIn(service, "9811111111");
    const std::string shop = shopOf(service, api);
    const std::string token = api.accessToken();
    json customer = makeCustomer(api, kHeld, "9000000001");
    json entry = created(api, "/transactions", "transaction",
                         {{"party", partyRef(customer)}, {"type", "debit"}, {"totalAmount", 250}});
    const std::string pdf = "/transactions/" + entry["_id"].get<std::string>() + "/pdf";
    // A statement row longer than the socket takes, so its worker waits for the reader.
    json remarked = created(api, "/transactions", "transaction",
                            {{"party", partyRef(customer)}, {"type", "debit"}, {"totalAmount", 100}});
    remarked["remark"] = std::string(static_cast<std::size_t>(2 * socketTakesAtMost()), 'r');
    {
        std::lock_guard lock(service.service().store().db().mutex());
        service.service().store().updateRecord(shop, "transactions", remarked);
    }
    Api other = signedIn(service, "9822222222");
    const std::string otherShop = shopOf(service, other);
    storeLongCustomer(service, otherShop, 44 * kMegabyte);

    HooksCleared cleared{service, seen};
    noteSteps(service, seen);
    svc::setServerHookForTests([&](svc::ServerStep step, const std::string& owner, std::size_t bytes) {
        noteStep(seen, step, owner, bytes);
        // The first request queued for its turn is queued by a worker: it waits there until the stop
        // waits for the workers, which is when a connection freed too early would be used after.
        if (step == svc::ServerStep::WaitsForTurn && seen.count("held") == 0) {
            seen.holdHere();
        } else if (step == svc::ServerStep::StopWaitsForWorkers) {
            seen.release();
        }
    });

    std::vector<RawConnection> clients;
    auto send = [&](const std::string& request) {
        clients.emplace_back(service.port());
        EXPECT_TRUE(clients.back().send(request));
    };
    // Its worker answers the first request and queues the render sent behind it.
    send(getRequest("/profile", token) + getRequest(pdf, token));
    seen.waitUntil([](auto& counts) { return counts["held"] == 1; });
    // Six renders take the shop's slots and are held drawing; two wait for their turn.
    for (int i = 0; i < 8; ++i) {
        send(getRequest(pdf, token));
    }
    seen.waitUntil([&](auto& counts) { return counts["waits for its turn " + shop] == 9; });
    send(getRequest("/customers/" + customer["_id"].get<std::string>() + "/statement", token));
    seen.waitUntil([&](auto& counts) { return counts["waits for its reader " + shop] > 0; });
    clients.emplace_back(service.port());
    leaveUnread(seen, clients.back(), other, otherShop);
    send(getRequest("/profile", other.accessToken()));
    seen.waitUntil([&](auto& counts) { return counts["waits at the gate " + otherShop] == 1; });

    service.stop();
    EXPECT_EQ(seen.count("stop waits for the workers"), 1);
    // The request that waited for its shop's room read nothing more: it is told the service stops.
    const std::string stopping = clients.back().read("STOPPING", 30s);
    EXPECT_EQ(statusOf(stopping), 503) << stopping;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        EXPECT_TRUE(clients[i].closedWithin(30s)) << i;
    }
}
