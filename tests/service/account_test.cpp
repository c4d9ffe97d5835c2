/*
 * Exercises the account side of the service over HTTP: profile, uploads, deletion of the account,
 * support tickets, notices and the event stream. The `Account` fixture starts a service and signs
 * in one phone before the test body runs. Many tests write through one path and read back through
 * another, which shows that a change was stored and not merely echoed. The last test builds its
 * own service, because the switches it checks are passed in when the service is constructed.
 */
#include "harness.h"

#include <atomic>
#include <condition_variable>

using namespace svctest;

namespace {

class Account : public ::testing::Test {
protected:
    // Declared before `api`, whose initializer signs in on this running service.
    RunningService service;
    Api api = signedIn(service, "9811111111");
};

}  // namespace

TEST_F(Account, ShopAddressKeepsAKnownStateApart)
{
    // `line` is the address as typed into one field; the other members are what the profile has to
    // answer after the split.
    struct Case {
        std::string line;
        std::string line1, state, pincode;
    };
    // A state at the end is matched without regard to case and answered in its proper spelling:
    // `maharashtra, 411001` gives state `Maharashtra` and pincode `411001`. The digits are split
    // off only along with a known state, so `Near the bus stand, 560001` stays whole in `line1`.
    for (const auto& c : std::vector<Case>{
             {"Shop 4, MG Road, Pune, maharashtra, 411001", "Shop 4, MG Road, Pune", "Maharashtra", "411001"},
             {"12 Park Street, Kolkata, West Bengal", "12 Park Street, Kolkata", "West Bengal", ""},
             {"Near the bus stand, 560001", "Near the bus stand, 560001", "", ""},
             {"", "", "", ""},
         }) {
        auto r = api.put("/profile/business", {{"address", {{"line1", c.line}}}});
        ASSERT_EQ(r.status, 200) << r.raw;
        json address = api.get("/profile").data()["business"]["address"];
        EXPECT_EQ(address["line1"], c.line1) << c.line;
        EXPECT_EQ(address["state"], c.state) << c.line;
        EXPECT_EQ(address["pincode"], c.pincode) << c.line;
        // The city is not guessed from the text: Pune and Kolkata stay inside `line1`.
        EXPECT_EQ(address["city"], "") << c.line;
    }
}

TEST_F(Account, BusinessProfileAnswersTheSavedBusiness)
{
    auto editor = api.put("/profile/business",
                          {{"name", "Asha General Store"},
                           {"type", "wholesale"},
                           {"phone", "9811111111"},
                           {"email", "asha@example.in"},
                           {"upiId", "asha@okbank"},
                           {"bankDetails",
                            {{"accountHolderName", "Asha Patil"},
                             {"accountNumber", "001122334455"},
                             {"ifsc", "SBIN0000123"},
                             {"bankName", "State Bank"}}}});
    ASSERT_EQ(editor.status, 200) << editor.raw;
    EXPECT_EQ(editor.data()["business"]["upiId"], "asha@okbank");
    // The collect screen sends one key; the rest stays.
    auto collect = api.put("/profile/business", {{"upiId", "  "}});
    // A value of blanks is trimmed to empty, which clears the saved id instead of being refused.
    EXPECT_EQ(collect.data()["business"]["upiId"], "");
    EXPECT_EQ(collect.data()["business"]["bankDetails"]["ifsc"], "SBIN0000123");
    EXPECT_EQ(collect.data()["business"]["name"], "Asha General Store");

    EXPECT_EQ(
        api.put("/profile/business/gst", {{"enabled", true}, {"gstin", "27abcde1234f1z5"}, {"defaultRate", 12}}).status,
        200);
    // One wrong field per body: a string for a boolean, a GSTIN that is too short, a rate of 140.
    // They follow a good save, so the read below also shows that refused bodies left the saved
    // values alone.
    for (const json& bad : {json{{"enabled", "yes"}}, json{{"gstin", "27ABC"}}, json{{"defaultRate", 140}}}) {
        EXPECT_EQ(api.put("/profile/business/gst", bad).status, 400) << bad.dump();
    }
    json gst = api.get("/profile").data()["business"]["gst"];
    // The GSTIN was sent in lower case and is stored in upper case. Comparing the whole object
    // also catches a key that should not be there.
    EXPECT_EQ(gst, json({{"enabled", true}, {"gstin", "27ABCDE1234F1Z5"}, {"defaultRate", 12}}));

    EXPECT_EQ(api.put("/profile", {{"language", "fr"}}).status, 400);
    EXPECT_EQ(api.put("/profile", {{"language", "mr"}, {"name", "Asha P."}}).status, 200);
    EXPECT_EQ(api.put("/profile/notification-preferences", {{"weeklyReport", "on"}}).status, 400);
    EXPECT_EQ(api.put("/profile/notification-preferences", {{"weeklyReport", true}}).status, 200);
    json user = api.get("/profile").data()["user"];
    EXPECT_EQ(user["language"], "mr");
    EXPECT_EQ(user["name"], "Asha P.");
    // Only `weeklyReport` was sent, so the other two show their starting values and prove that the
    // update merges.
    EXPECT_EQ(user["notificationPreferences"],
              json({{"paymentReminders", true}, {"defaulterAlerts", true}, {"weeklyReport", true}}));
}

TEST_F(Account, UploadsAreServedUnderUnguessableNamesAndCapped)
{
    // Exactly the cap, which is still accepted; together with the upload of one byte more further
    // down this pins the limit from both sides.
    std::string image = pngBytes(svc::kMaxUploadBytes);
    auto logo = api.multipart("POST", "/profile/business/logo", {{"logo", image, "my shop logo.png", "image/png"}});
    ASSERT_EQ(logo.status, 200) << logo.raw.substr(0, 200);
    std::string url = logo.data()["logo"];
    // The file name is 48 hex digits, which is 24 bytes written out, plus the extension; the port
    // is left open in the pattern because it differs between runs.
    EXPECT_TRUE(std::regex_match(url, std::regex("http://127\\.0\\.0\\.1:[0-9]+/files/[0-9a-f]{48}\\.png"))) << url;
    // Hex digits cannot spell `logo`, so a match could only come from the uploaded name or the
    // field name.
    EXPECT_EQ(url.find("logo"), std::string::npos);
    EXPECT_EQ(api.get("/profile").data()["business"]["logo"], url);

    // Served without any header or token.
    auto served = api.fetch(url);
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.contentType, "image/png");
    EXPECT_EQ(served.raw, image);
    // The console names the request but not the file, whose name is its only key.
    const std::string name = url.substr(url.rfind('/') + 1);
    EXPECT_EQ(svc::requestLogLine("GET", "/files/" + name, 200).find(name), std::string::npos);
    EXPECT_EQ(svc::requestLogLine("GET", "/api/app/profile", 200), "GET /api/app/profile 200");

    // One byte over the cap is refused and nothing changes.
    auto big = api.multipart("POST", "/profile/business/logo",
                             {{"logo", pngBytes(svc::kMaxUploadBytes + 1), "big.png", "image/png"}});
    EXPECT_EQ(big.status, 413);
    EXPECT_FALSE(big.body["message"].get<std::string>().empty());
    // Not an image (whatever its name says), or no file at all.
    auto html = api.multipart("POST", "/profile/business/logo",
                              {{"logo", "<html><script>alert(1)</script></html>", "x.png", "image/png"}});
    EXPECT_EQ(html.status, 415);
    // This `logo` part has no file name and no type, so it is a plain text field: the answer is
    // 400 for a missing file, not 415 for a wrong kind of file.
    EXPECT_EQ(api.multipart("POST", "/profile/business/logo", {{"logo", "text only"}}).status, 400);
    // Still the first address after three refused uploads.
    EXPECT_EQ(api.get("/profile").data()["business"]["logo"], url);

    // Avatar upload: a partial update that keeps the other keys and takes the text parts.
    json customer = makeCustomer(api, "Ravi");
    auto avatar = api.multipart(
        "PUT", "/customers/" + customer["_id"].get<std::string>(),
        {{"name", "Ravi Kumar"}, {"phone", "9000000011"}, {"avatar", pngBytes(), "ravi.png", "image/png"}});
    ASSERT_EQ(avatar.status, 200) << avatar.raw;
    json saved = api.get("/customers").data()["customers"][0];
    EXPECT_EQ(saved["name"], "Ravi Kumar");
    EXPECT_EQ(saved["phone"], "9000000011");
    // Not among the parts sent, so it dates from the customer's creation and the update has not
    // reset it.
    EXPECT_EQ(saved["openingBalanceType"], "credit");
    EXPECT_EQ(api.fetch(saved["avatar"]).status, 200);
    // The name has the right shape but belongs to no upload, so the 404 is about the file and not
    // about a malformed name.
    EXPECT_EQ(
        api.fetch("http://127.0.0.1:" + std::to_string(service.port()) + "/files/" + std::string(48, 'a') + ".png")
            .status,
        404);
}

TEST_F(Account, DeletingTheAccountNeedsTheRightPhoneAndRemovesTheShop)
{
    makeCustomer(api, "Ravi");
    auto wrong = api.del("/profile", {{"phoneConfirmation", "9800000000"}});
    EXPECT_EQ(wrong.status, 400);
    // The customer made above is still there, so the refused request deleted nothing on its way to
    // the 400.
    EXPECT_EQ(api.get("/customers").data()["customers"].size(), 1u);
    EXPECT_EQ(api.del("/profile", {{"phoneConfirmation", "9811111111"}}).status, 200);
    // The same token worked a moment ago: deleting the account ends its session too.
    EXPECT_EQ(api.get("/profile").status, 401);
    // The number can register afresh, with an empty shop.
    Api again = signedIn(service, "9811111111");
    EXPECT_TRUE(again.get("/customers").data()["customers"].empty());
}

TEST_F(Account, SupportTicketsWithAttachmentsRepliesAndClosing)
{
    auto created = api.multipart("POST", "/support",
                                 {{"category", "billing"},
                                  {"subject", "GST total"},
                                  {"description", "Looks wrong"},
                                  {"attachments", pngBytes(), "a.png", "image/png"},
                                  {"attachments", "%PDF-1.4\n", "b.pdf", "application/pdf"}});
    ASSERT_EQ(created.status, 201) << created.raw;
    json ticket = created.data()["ticket"];
    EXPECT_EQ(ticket["status"], "open");
    EXPECT_TRUE(ticket["ticketNumber"].is_string());
    ASSERT_EQ(ticket["attachments"].size(), 2u);
    // Index 1 is the second part sent, so attachments keep their order, and the file is served
    // with its own type.
    EXPECT_EQ(api.fetch(ticket["attachments"][1]).contentType, "application/pdf");

    std::vector<Part> four(4, Part{"attachments", pngBytes(), "x.png", "image/png"});
    // The text parts go in front to make the form otherwise complete; the number of files is then
    // the one thing left to refuse. Two files passed above, four do not.
    four.insert(four.begin(), {{"category", "other"}, {"subject", "S"}, {"description", "D"}});
    EXPECT_EQ(api.multipart("POST", "/support", four).status, 400);
    EXPECT_EQ(
        api.multipart("POST", "/support", {{"category", "praise"}, {"subject", "S"}, {"description", "D"}}).status,
        400);

    auto page = api.get("/support?limit=100&page=1");
    // One ticket, so neither of the two refused posts left a record behind.
    ASSERT_EQ(page.data()["tickets"].size(), 1u);
    EXPECT_EQ(page.data()["pagination"]["pages"], 1);

    std::string id = ticket["_id"];
    auto reply = api.post("/support/" + id + "/reply", {{"message", "Any news?"}});
    ASSERT_EQ(reply.status, 200);
    ASSERT_EQ(reply.data()["ticket"]["replies"].size(), 1u);
    EXPECT_EQ(reply.data()["ticket"]["replies"][0]["message"], "Any news?");
    // Sent while the ticket is still open, so the 400 is for the empty message; the valid message
    // after closing gets 409 instead, for the state of the ticket.
    EXPECT_EQ(api.post("/support/" + id + "/reply", {{"message", ""}}).status, 400);
    EXPECT_EQ(api.patch("/support/" + id + "/close").status, 200);
    EXPECT_EQ(api.post("/support/" + id + "/reply", {{"message", "Hello?"}}).status, 409);
    EXPECT_EQ(api.get("/support").data()["tickets"][0]["status"], "closed");

    auto faq = api.get("/faq");
    ASSERT_EQ(faq.status, 200);
    ASSERT_FALSE(faq.data()["faqs"].empty());
    for (const auto& item : faq.data()["faqs"]) {
        // Every entry needs a question and an answer in all three languages, so a new entry with a
        // translation left blank fails here.
        for (const char* lang : {"en", "hi", "mr"}) {
            EXPECT_FALSE(item["question"][lang].get<std::string>().empty());
            EXPECT_FALSE(item["answer"][lang].get<std::string>().empty());
        }
    }
}

TEST_F(Account, NoticesFollowTheOwnersSettings)
{
    json customer = makeCustomer(api, "Ravi");
    api.put("/profile/notification-preferences", {{"defaulterAlerts", false}});
    // Reported with the setting off. The same report is repeated below with the setting on, so the
    // setting is the one difference between them.
    api.post("/defaulters", {{"customer", customer["_id"]}, {"dueAmount", 10}, {"daysOverdue", 3}});
    EXPECT_TRUE(api.get("/notifications").data()["notifications"].empty());
    api.put("/profile/notification-preferences", {{"defaulterAlerts", true}});
    auto report = api.post("/defaulters", {{"customer", customer["_id"]}, {"dueAmount", 10}, {"daysOverdue", 3}});
    auto notices = api.get("/notifications").data()["notifications"];
    // One notice and not two: turning the setting on does not bring up the earlier report
    // afterwards.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]["type"], "defaulter");
    // Ties the notice to the second report's record.
    EXPECT_EQ(notices[0]["data"]["defaulterId"], report.data()["defaulter"]["_id"]);
    EXPECT_EQ(notices[0]["data"]["customerId"], customer["_id"]);

    std::string id = notices[0]["_id"];
    EXPECT_EQ(api.patch("/notifications/" + id + "/read").status, 200);
    EXPECT_EQ(api.get("/notifications").data()["notifications"][0]["isRead"], true);
    EXPECT_EQ(api.del("/notifications/" + id).status, 200);
    // The notice is gone after the first deletion, so deleting it again and marking it read both
    // answer 404.
    EXPECT_EQ(api.del("/notifications/" + id).status, 404);
    EXPECT_EQ(api.patch("/notifications/" + id + "/read").status, 404);
}

TEST_F(Account, TheEventStreamAnnouncesANewNotice)
{
    json customer = makeCustomer(api, "Ravi");
    // Guards `status` and `received`, which the listener thread writes while the test thread waits
    // on them; `cond` announces a change to either.
    std::mutex mutex;
    std::condition_variable cond;
    std::string received;
    int status = 0;
    std::atomic<bool> done{false};
    std::thread listener([&] {
        httplib::Client client("127.0.0.1", service.port());
        // Longer than the 5-second waits below, so a missing event runs into those first.
        client.set_read_timeout(30, 0);
        httplib::Headers headers = {{"Accept", "text/event-stream"}, {"Authorization", "Bearer " + api.accessToken()}};
        client.Get(
            "/api/app/notifications/stream", headers,
            [&](const httplib::Response& res) {
                std::lock_guard lock(mutex);
                status = res.status;
                cond.notify_all();
                // True lets httplib go on to the body; false would cancel the request here.
                return true;
            },
            [&](const char* data, std::size_t size) {
                std::lock_guard lock(mutex);
                received.append(data, size);
                cond.notify_all();
                // An event stream has no natural end, so the receiver returns false to cancel the
                // request once the event is in or the test has set `done`. The text is searched as
                // a whole because an event may arrive split over several calls.
                return !done && received.find("event: notification\n") == std::string::npos;
            });
    });
    {
        // Headers arrive before any event.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cond.wait_for(lock, std::chrono::seconds(5), [&] { return status != 0; }));
        EXPECT_EQ(status, 200);
    }
    // Made only after the headers have arrived, so the stream is already open when the notice
    // comes into being.
    api.post("/payments",
             {{"party", partyRef(customer)}, {"amount", 75}, {"type", "received"}, {"status", "completed"}});
    {
        std::unique_lock lock(mutex);
        // The result is not checked on the spot: the listener has to be joined first, and the
        // assertion after the join reports a missing event together with what did arrive.
        cond.wait_for(lock, std::chrono::seconds(5),
                      [&] { return received.find("event: notification\n") != std::string::npos; });
    }
    // The listener looks at `done` only when data comes in, so the flag alone cannot wake a
    // blocked read; the service is stopped as well before the join.
    done = true;
    service.service().stop();
    listener.join();
    auto at = received.find("event: notification\ndata: ");
    ASSERT_NE(at, std::string::npos) << received;
    // 26 is the length of the marker searched for above: 19 characters of event line, its newline,
    // and 6 for `data: `. What follows up to the next newline is the notice as JSON.
    auto line = received.substr(at + 26, received.find('\n', at + 26) - at - 26);
    json notice = json::parse(line);
    EXPECT_EQ(notice["type"], "payment_received");
    EXPECT_EQ(notice["data"]["customerId"], customer["_id"]);
}

TEST(ServiceSwitches, ForbiddenFailingSlowAndRefusedPaths)
{
    svc::Options options;
    // The number concerns the page: with 2, page 1 of `/customers` still answers and page 2 is
    // refused, while 0 refuses a request that names no page.
    options.forbidden = {{"/customers", 2}, {"/products/categories", 0}, {"/profile", 0}};
    options.failingPaths = {"/reminders"};
    options.slowPaths = {"/faq"};
    options.slowSeconds = 1;
    options.refuseStream = true;
    RunningService service(options);
    Api api = signedIn(service, "9811111111");
    EXPECT_EQ(api.get("/customers?page=1&limit=100").status, 200);
    auto second = api.get("/customers?page=2&limit=100");
    EXPECT_EQ(second.status, 403);
    EXPECT_EQ(second.body["success"], false);
    EXPECT_EQ(api.get("/products/categories").status, 403);
    EXPECT_EQ(api.get("/profile").status, 403);
    auto failing = api.get("/reminders");
    // This switch imitates a failure inside a successful response: the status stays 200 and only
    // `success` and `message` tell, so a client that checks the status alone would miss it.
    EXPECT_EQ(failing.status, 200);
    EXPECT_EQ(failing.body["success"], false);
    EXPECT_FALSE(failing.body["message"].get<std::string>().empty());
    auto stream = api.get("/notifications/stream");
    EXPECT_EQ(stream.status, 503);

    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(api.get("/faq").status, 200);
    // The delay is one second; 900 ms leaves room for timer rounding. There is no upper bound, so
    // a busy machine cannot fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
}
