/*
 * Serves a shop's notifications, including a live event stream, its support tickets, and the fixed
 * help and legal texts. Notification handlers change the stored records first and announce the
 * unread count afterwards, so whoever reacts to it finds the new state. The stream is registered
 * directly on the server rather than through route, so it does its own locking, authentication and
 * error answers, and it holds the store's lock only for short checks. Its slot in streams_ is
 * taken before it starts and given back when the response is finished. Ticket handlers load a
 * ticket, change it and store it whole.
 */
#include "checks.h"
#include "fields.h"
#include "service.h"
#include "util.h"

#include <mutex>
#include <thread>

namespace svc {

namespace {

// The same text in English, Hindi and Marathi. All three are sent, so the client chooses the
// language.
json texts(const char* en, const char* hi, const char* mr)
{
    return {{"en", en}, {"hi", hi}, {"mr", mr}};
}

// Built on the first call and shared afterwards; C++ makes that first build safe between threads,
// and const keeps it unchanged.
const json& faqs()
{
    static const json list = json::array({
        {{"question", texts("How do I add a customer?", "ग्राहक कैसे जोड़ें?", "ग्राहक कसा जोडायचा?")},
         {"answer",
          texts("Open Customers and choose Add customer. Enter the name and mobile number; the opening "
                "balance is optional.",
                "ग्राहक खोलें और 'ग्राहक जोड़ें' चुनें। नाम और मोबाइल नंबर भरें; शुरुआती बकाया वैकल्पिक है।",
                "ग्राहक उघडा आणि 'ग्राहक जोडा' निवडा. नाव आणि मोबाइल नंबर भरा; सुरुवातीची बाकी "
                "ऐच्छिक आहे.")}},
        {{"question", texts("How are balances calculated?", "बकाया कैसे गिना जाता है?", "बाकी कशी मोजली जाते?")},
         {"answer",
          texts("A party's balance is the opening balance plus every amount you gave, minus every amount "
                "you got, including completed payments.",
                "किसी पार्टी का बकाया शुरुआती बकाया और आपके दिए हर अमाउंट का जोड़ है, जिसमें से आपको मिले "
                "अमाउंट और पूरे हुए भुगतान घटते हैं।",
                "पार्टीची बाकी म्हणजे सुरुवातीची बाकी अधिक तुम्ही दिलेली प्रत्येक रक्कम, वजा तुम्हाला "
                "मिळालेली रक्कम आणि पूर्ण झालेली पेमेंट.")}},
        {{"question",
          texts("Can I send payment reminders?", "क्या मैं भुगतान रिमाइंडर भेज सकता हूँ?", "मी पेमेंट रिमाइंडर पाठवू शकतो का?")},
         {"answer",
          texts("Yes. Open Reminders, schedule one for a party, or send it at once from the party's page. "
                "A party needs a mobile number to receive it.",
                "हाँ। रिमाइंडर खोलें और किसी पार्टी के लिए समय तय करें, या पार्टी के पेज से तुरंत भेजें। "
                "पार्टी का मोबाइल नंबर होना ज़रूरी है।",
                "हो. रिमाइंडर उघडा आणि पार्टीसाठी वेळ ठरवा, किंवा पार्टीच्या पानावरून लगेच पाठवा. "
                "पार्टीचा मोबाइल नंबर असणे आवश्यक आहे.")}},
        {{"question", texts("How do I create a GST bill?", "GST बिल कैसे बनाएँ?", "GST बिल कसे तयार करायचे?")},
         {"answer",
          texts("Turn on GST in Settings with your GSTIN, then create a bill: the tax is split into CGST "
                "and SGST, or IGST for another state.",
                "सेटिंग्स में अपने GSTIN के साथ GST चालू करें, फिर बिल बनाएँ: टैक्स CGST और SGST में, या "
                "दूसरे राज्य के लिए IGST में बँटता है।",
                "सेटिंग्जमध्ये तुमच्या GSTIN सह GST सुरू करा, मग बिल तयार करा: कर CGST आणि SGST मध्ये, "
                "किंवा दुसऱ्या राज्यासाठी IGST मध्ये विभागला जातो.")}},
        {{"question", texts("Is my data safe?", "क्या मेरा डेटा सुरक्षित है?", "माझा डेटा सुरक्षित आहे का?")},
         {"answer",
          texts("Your records are visible only to your shop's account. You can sign out other devices "
                "from Settings at any time.",
                "आपके रिकॉर्ड केवल आपकी दुकान के खाते को दिखते हैं। आप कभी भी सेटिंग्स से दूसरे डिवाइस "
                "साइन आउट कर सकते हैं।",
                "तुमच्या नोंदी फक्त तुमच्या दुकानाच्या खात्याला दिसतात. तुम्ही कधीही सेटिंग्जमधून इतर "
                "उपकरणे साइन आउट करू शकता.")}},
    });
    return list;
}

// Builds the document of the given type, or returns null for an unknown one, which the route turns
// into a 404. The "order" values follow the array order and must be renumbered if a section is
// inserted.
json legalDocument(const std::string& type)
{
    if (type == "privacy_policy") {
        return {{"type", type},
                {"title", "Privacy Policy"},
                {"effectiveDate", "2026-01-01"},
                {"sections",
                 json::array({{{"order", 1},
                               {"title", "What we collect"},
                               {"body",
                                texts("Your mobile number, your shop's profile and the records you enter: "
                                      "parties, entries, bills, products, payments, reminders and reports.",
                                      "आपका मोबाइल नंबर, दुकान की प्रोफ़ाइल और आपके दर्ज किए रिकॉर्ड।",
                                      "तुमचा मोबाइल नंबर, दुकानाची प्रोफाइल आणि तुम्ही नोंदवलेल्या नोंदी.")}},
                              {{"order", 2},
                               {"title", "How we use it"},
                               {"body",
                                texts("Only to run the service for your shop: to show your records, send "
                                      "the reminders you ask for and keep your account secure.",
                                      "केवल आपकी दुकान के लिए सेवा चलाने के लिए।", "फक्त तुमच्या दुकानासाठी सेवा चालवण्यासाठी.")}},
                              {{"order", 3},
                               {"title", "Defaulter reports"},
                               {"body",
                                texts("A report you file is shared with other shopkeepers only as its "
                                      "customer name, amount, days overdue, severity and status.",
                                      "आपकी दर्ज रिपोर्ट दूसरे दुकानदारों को केवल नाम, राशि और स्थिति के साथ "
                                      "दिखती है।",
                                      "तुम्ही दाखल केलेला अहवाल इतर दुकानदारांना फक्त नाव, रक्कम आणि "
                                      "स्थितीसह दिसतो.")}},
                              {{"order", 4},
                               {"title", "Deleting your account"},
                               {"body",
                                texts("Deleting your account removes your shop and all its records.",
                                      "खाता हटाने पर आपकी दुकान और उसके सभी रिकॉर्ड हट जाते हैं।",
                                      "खाते हटवल्यावर तुमचे दुकान आणि त्याच्या सर्व नोंदी हटवल्या "
                                      "जातात.")}}})}};
    }
    if (type == "terms_of_service") {
        return {{"type", type},
                {"title", "Terms of Service"},
                {"effectiveDate", "2026-01-01"},
                {"sections",
                 json::array({{{"order", 1},
                               {"title", "Using Mintora"},
                               {"body",
                                texts("Mintora keeps your shop's credit ledger, bills and stock. It moves "
                                      "no money: payments are records you keep.",
                                      "Mintora आपकी दुकान का उधार खाता, बिल और स्टॉक रखता है। यह पैसे का "
                                      "लेन-देन नहीं करता।",
                                      "Mintora तुमच्या दुकानाचे उधारी खाते, बिले आणि साठा ठेवते. ते पैशांची "
                                      "देवाणघेवाण करत नाही.")}},
                              {{"order", 2},
                               {"title", "Your records"},
                               {"body",
                                texts("You are responsible for the records you enter and for reporting "
                                      "defaulters truthfully.",
                                      "आप अपने दर्ज रिकॉर्ड और सही रिपोर्ट के लिए ज़िम्मेदार हैं।",
                                      "तुम्ही नोंदवलेल्या नोंदी आणि खऱ्या अहवालांसाठी तुम्ही जबाबदार "
                                      "आहात.")}},
                              {{"order", 3},
                               {"title", "Your account"},
                               {"body",
                                texts("Keep your phone safe: a one-time code sent to it signs you in.",
                                      "अपना फ़ोन सुरक्षित रखें: उस पर भेजा गया कोड आपको साइन इन करता है।",
                                      "तुमचा फोन सुरक्षित ठेवा: त्यावर पाठवलेला कोड तुम्हाला साइन इन "
                                      "करतो.")}}})}};
    }
    return nullptr;
}

// Looks the ticket up within the caller's shop, so another shop's ticket id gets the same 404 as
// one that does not exist. Returns a copy: changes to it last only after updateRecord.
json loadTicket(Ctx& ctx, const std::string& id)
{
    auto ticket = ctx.store.record(ctx.shop, "tickets", id);
    if (!ticket) {
        throw ApiError(404, "Ticket not found.", "NOT_FOUND");
    }
    return *ticket;
}

}  // namespace

void Service::registerMiscRoutes()
{
    // ---- Notifications ----
    route("GET", "/notifications", Access::Token, [](Ctx& ctx) -> json {
        auto [page, limit] = ctx.paging();
        Page result = ctx.store.list(ctx.shop, "notifications", page, limit, ctx.sessionId);
        ctx.pagination = listPagination(page, limit, result.total);
        // Counted over all the shop's notifications, not just the page, so a client can show the
        // full number from any page. With 45 unread and a page of 20, unreadCount is still 45.
        std::int64_t unread = 0;
        for (const auto& n : ctx.store.all(ctx.shop, "notifications")) {
            // A notification without isRead counts as unread.
            unread += n.value("isRead", false) ? 0 : 1;
        }
        return {{"notifications", result.items}, {"unreadCount", unread}};
    });

    route("PATCH", "/notifications/read-all", Access::Token, [](Ctx& ctx) -> json {
        // Taken by value because each one is changed before it is stored again.
        for (auto n : ctx.store.all(ctx.shop, "notifications")) {
            // Those already read are skipped, which saves a write for each.
            if (n.value("isRead", false) != true) {
                n["isRead"] = true;
                ctx.store.updateRecord(ctx.shop, "notifications", n);
            }
        }
        // Once after the loop, not per record, so clients hear of one change however many
        // notifications were marked.
        ctx.announceUnread();
        return nullptr;
    });

    // Marking a notification that is already read succeeds as well, so a client may repeat the
    // request.
    route("PATCH", R"(/notifications/([^/]+)/read)", Access::Token, [](Ctx& ctx) -> json {
        auto notice = ctx.store.record(ctx.shop, "notifications", ctx.match(1));
        if (!notice) {
            throw ApiError(404, "Notification not found.", "NOT_FOUND");
        }
        (*notice)["isRead"] = true;
        ctx.store.updateRecord(ctx.shop, "notifications", *notice);
        // After the update, so that the unread count reflects it.
        ctx.announceUnread();
        return {{"notification", *notice}};
    });

    // Deletes read and unread notifications alike; with none stored it still succeeds.
    route("DELETE", "/notifications/clear-all", Access::Token, [](Ctx& ctx) -> json {
        for (const auto& n : ctx.store.all(ctx.shop, "notifications")) {
            ctx.store.deleteRecord(ctx.shop, "notifications", n["_id"]);
        }
        ctx.announceUnread();
        return nullptr;
    });

    route("DELETE", R"(/notifications/([^/]+))", Access::Token, [](Ctx& ctx) -> json {
        // The delete itself tells whether the notification existed, so no lookup is needed first.
        if (!ctx.store.deleteRecord(ctx.shop, "notifications", ctx.match(1))) {
            throw ApiError(404, "Notification not found.", "NOT_FOUND");
        }
        ctx.announceUnread();
        return nullptr;
    });

    // The event stream holds its worker for as long as the client listens.
    server_.Get("/api/app/notifications/stream", [this](const httplib::Request& req, httplib::Response& res) {
        // Declared outside the block so that it outlives the lock, which covers only the database
        // work of authenticate.
        std::optional<SessionRow> session;
        {
            // Must be released before the stream begins: held for the life of a stream, it would
            // keep every other user of the store waiting.
            std::lock_guard lock(store_.db().mutex());
            session = authenticate(req);
        }
        if (!session) {
            sendEnvelope(res, 401, false, "Your session has expired. Please sign in again.", nullptr, nullptr,
                         "UNAUTHORIZED");
            return;
        }
        // Comes before a slot is taken, so this refusal and the 401 above have nothing to give
        // back.
        if (options_.refuseStream) {
            sendEnvelope(res, 503, false, "Notification stream unavailable.", nullptr, nullptr, "STREAM_REFUSED");
            return;
        }
        // Refused before it starts: past the caps a stream would take a worker from everyone else.
        if (!streams_.take(session->id, session->shop)) {
            sendEnvelope(res, 429, false, "Too many notification streams are open.", nullptr, nullptr,
                         "TOO_MANY_STREAMS");
            return;
        }
        // Copied because the callbacks below run after this handler has returned and its session
        // variable is gone.
        std::string shop = session->shop;
        // Starts at the hub's present position, so a new stream gets only what happens from now
        // on; earlier notifications come from GET /notifications. It is shared because the
        // callback runs many times and its own captures are const.
        auto cursor = std::make_shared<std::uint64_t>(hub_.cursor());
        // Counts waits in a row that brought no event, to time the keep-alive.
        auto idle = std::make_shared<int>(0);
        res.set_header("Cache-Control", "no-cache");
        // Tells an nginx proxy not to buffer the response, which would hold events back until its
        // buffer filled.
        res.set_header("X-Accel-Buffering", "no");
        // The server calls the first function again and again until it returns false or ends the
        // sink. The second runs when the response is over, for whatever reason, and gives back the
        // slot taken above, so the early returns inside need no cleanup.
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, shop, sessionId = session->id, cursor, idle](std::size_t offset, httplib::DataSink& sink) {
                // Offset 0 means nothing has been sent yet. The greeting starts with a colon,
                // which makes it a comment in an event stream: the client sees the connection open
                // at once but receives no event.
                if (offset == 0) {
                    static const std::string hello = ": connected\n\n";
                    if (!sink.write(hello.data(), hello.size())) {
                        return false;
                    }
                }
                // Waits for one second at most, so a server shutdown or a departed client is
                // noticed about that soon even when the shop is quiet. The store's lock is not
                // held meanwhile.
                auto events = hub_.wait(shop, *cursor, std::chrono::seconds(1));
                // Checked before the events are used, since there is no one left to write them to.
                if (hub_.stopped() || !sink.is_writable()) {
                    sink.done();
                    return false;
                }
                // A signed-out session's stream ends as it signs out, and delivers nothing after.
                if (!events.empty()) {
                    // The session is looked up only when there is something to deliver, so an idle
                    // stream does not touch the database each second.
                    std::lock_guard lock(store_.db().mutex());
                    if (!store_.sessionLive(sessionId)) {
                        sink.done();
                        return false;
                    }
                }
                // All the events of one wait are gathered and sent in a single write.
                std::string out;
                for (const auto& e : events) {
                    // This event is there to wake the streams so that the session check above
                    // runs. A stream whose session is still live passes over it and sends the
                    // client nothing.
                    if (e.name == kSessionsEndedEvent) {
                        continue;
                    }
                    out += "event: " + e.name + "\n";
                    // The dump has no line breaks, so the data fits on one "data:" line, and the
                    // blank line after it ends the event. Invalid UTF-8 is replaced, because the
                    // default would throw in the middle of the stream.
                    out += "data: " + e.data.dump(-1, ' ', false, json::error_handler_t::replace) + "\n\n";
                }
                // Thanks to &&, idle grows only on waits without events. With waits of one second
                // the fifteenth in a row sends a comment line, so proxies that drop silent
                // connections see traffic about every 15 seconds.
                if (events.empty() && ++*idle >= 15) {
                    out = ": keep-alive\n\n";
                }
                if (!out.empty()) {
                    *idle = 0;
                    // Any write, event or keep-alive, has just started the idle count again. A
                    // failed write returns false, which ends the stream.
                    return sink.write(out.data(), out.size());
                }
                // Nothing to send this time; true asks the server to call again.
                return true;
            },
            [this, sessionId = session->id, shop](bool) { streams_.give(sessionId, shop); });
    });

    // ---- Support tickets ----
    route("GET", "/support", Access::Token, [](Ctx& ctx) -> json {
        auto [page, limit] = ctx.paging();
        Page result = ctx.store.list(ctx.shop, "tickets", page, limit, ctx.sessionId);
        ctx.pagination = listPagination(page, limit, result.total);
        return {{"tickets", result.items}};
    });

    // Accepts JSON, or a multipart form when files are attached. Both are brought into the same
    // fields object, so one set of checks serves them.
    route("POST", "/support", Access::Token, [](Ctx& ctx) -> json {
        json fields = ctx.body;
        std::vector<httplib::MultipartFormData> files;
        if (ctx.multipart()) {
            fields = json::object();
            for (const auto& [name, part] : ctx.req.files) {
                // A filename is what marks a part as a file; parts without one are text fields. If
                // a text field is repeated, the last value wins.
                if (!part.filename.empty()) {
                    // A file under another name is refused rather than dropped, so the sender
                    // learns that it was not attached.
                    if (name != "attachments") {
                        throw ApiError(400, "Unexpected file part \"" + name + "\".", "VALIDATION");
                    }
                    files.push_back(part);
                } else {
                    fields[name] = part.content;
                }
            }
        }
        expectOneOf(fields, "category", {"billing", "technical", "feature_request", "account", "other"}, true);
        std::string subject = requireText(fields, "subject", "Enter a subject.");
        std::string description = requireText(fields, "description", "Describe the problem.");
        checkFields(fields);
        // Checked after the fields and before any upload, so a ticket refused for its text or its
        // number of files stores none of them.
        if (files.size() > 3) {
            throw ApiError(400, "A ticket can carry at most 3 attachments.", "TOO_MANY_FILES");
        }
        json attachments = json::array();
        for (const auto& f : files) {
            attachments.push_back(ctx.storeUpload(f, true));
        }
        // Large enough for "TKT-", the 19 digits of the largest 64-bit number and the closing
        // zero: 4 + 19 + 1 = 24.
        char number[24];
        // Padded to five digits but not cut off: 42 gives TKT-00042 and 123456 gives TKT-123456.
        // The counter belongs to the shop, so two shops can have the same ticket number; _id is
        // what the routes look up.
        std::snprintf(number, sizeof number, "TKT-%05lld",
                      static_cast<long long>(ctx.store.nextCounter(ctx.shop, "ticket")));
        // Read once, so createdAt and updatedAt of a new ticket are equal.
        std::string now = nowIso();
        json ticket = {{"_id", newId()},
                       {"ticketNumber", number},
                       {"subject", subject},
                       {"description", description},
                       {"category", fields["category"]},
                       {"status", "open"},
                       {"attachments", attachments},
                       {"replies", json::array()},
                       {"createdAt", now},
                       {"updatedAt", now}};
        ctx.store.insertRecord(ctx.shop, "tickets", ticket);
        ctx.status = 201;
        ctx.message = "Ticket created.";
        return {{"ticket", ticket}};
    });

    // Adds the user's reply to the ticket. A missing ticket is reported before an empty message,
    // and an empty message before a closed ticket.
    route("POST", R"(/support/([^/]+)/reply)", Access::Token, [](Ctx& ctx) -> json {
        json ticket = loadTicket(ctx, ctx.match(1));
        std::string message = requireText(ctx.body, "message", "Write a reply.");
        checkField("message", ctx.body["message"]);
        // Closing is final for the user: a reply cannot reopen a closed ticket, unlike a resolved
        // one.
        if (ticket.value("status", "") == "closed") {
            throw ApiError(409, "This ticket is closed.", "TICKET_CLOSED");
        }
        std::string now = nowIso();
        ticket["replies"].push_back({{"sender", "user"}, {"message", message}, {"createdAt", now}});
        // A reply to a resolved ticket means the matter is not settled, so it becomes open again.
        // Other statuses are kept.
        if (ticket.value("status", "") == "resolved") {
            ticket["status"] = "open";
        }
        ticket["updatedAt"] = now;
        ctx.store.updateRecord(ctx.shop, "tickets", ticket);
        return {{"ticket", ticket}};
    });

    // Closes a ticket from any status. Closing it twice is not an error; the second time only
    // moves updatedAt.
    route("PATCH", R"(/support/([^/]+)/close)", Access::Token, [](Ctx& ctx) -> json {
        json ticket = loadTicket(ctx, ctx.match(1));
        ticket["status"] = "closed";
        ticket["updatedAt"] = nowIso();
        ctx.store.updateRecord(ctx.shop, "tickets", ticket);
        return {{"ticket", ticket}};
    });

    // ---- Help and legal ----
    route("GET", "/faq", Access::Token, [](Ctx&) -> json { return {{"faqs", faqs()}}; });

    // Public, so the terms can be read before registering. The pattern admits only small letters
    // and underscores, and legalDocument answers just the types it knows.
    route("GET", R"(/legal/([a-z_]+))", Access::Public, [](Ctx& ctx) -> json {
        json document = legalDocument(ctx.match(1));
        if (document.is_null()) {
            throw ApiError(404, "Document not found.", "NOT_FOUND");
        }
        return {{"document", document}};
    });

    // The route exists only when the option is set; otherwise the server has no such path. It
    // moves the service's clock forward so that tests can pass expiry times without waiting.
    if (options_.testClock) {
        server_.Post("/api/app/test/clock", [](const httplib::Request& req, httplib::Response& res) {
            // Requests can run on several threads at once; the lock keeps adding to the shift and
            // applying it one step.
            static std::mutex moving;
            static std::int64_t shift = 0;
            const std::string by = req.get_param_value("forwardSeconds");
            // Digits only rules out a minus sign, so the clock cannot be moved back. Nine digits,
            // at most 999999999, are well within what stoll can hold.
            if (!isDigits(by) || by.size() > 9) {
                sendEnvelope(res, 400, false, "forwardSeconds must be a whole number.", nullptr, nullptr, "BAD_CLOCK");
                return;
            }
            std::lock_guard lock(moving);
            // Shifts add up: 3600 sent twice leaves the clock 7200 seconds ahead, and the answer
            // reports that total, not the last step.
            shift += std::stoll(by);
            setClockShiftForTests(shift);
            sendEnvelope(res, 200, true, "OK", {{"shiftSeconds", shift}}, nullptr, "");
        });
    }
}

}  // namespace svc
