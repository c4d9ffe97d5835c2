// The support tickets of the account store.
#include "support/account_fixture.h"

#include "core/state_error.h"
#include "state/change_intent.h"
#include "support/fake_hold.h"

using namespace std::chrono_literals;
using testing_support::apiFailureOf;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runSync;

namespace {

// Joins content, count and order into one value, so a single comparison checks all three.
QStringList displayIds(const AccountStore& store)
{
    QStringList ids;
    for (const auto& ticket : store.tickets())
        ids.append(ticket->displayId);
    return ids;
}

}  // namespace

// Three pages of two tickets each must end up in one list of six, in page order. The second ticket
// of each page has no number, so its id stands in for it.
TEST_F(AccountFixture, TicketsAreReadPageByPageInTheServicesOrder)
{
    loadAccount();
    server.on("GET", api("/support"), [](const FakeRequest& request) {
        // The page is read by position, as the second query item, so this handler depends on the
        // order limit, then page, that the raw query check below pins.
        const QString page = request.query.value(1).second;
        return FakeResponse::ok(
            ticketPage({ticketJson("id" + page + "a", "TKT-" + page + "a"), ticketJson("id" + page + "b")}, 3));
    });
    runSync(store->loadAccount());
    const auto sent = server.requestsTo(api("/support"));
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[2].rawQuery, QByteArray("limit=100&page=3"));
    EXPECT_EQ(displayIds(*store), (QStringList{"TKT-1a", "id1b", "TKT-2a", "id2b", "TKT-3a", "id3b"}));
    EXPECT_FALSE(store->error().has_value());
}

TEST_F(AccountFixture, ABrokenTicketFailsTheLoadAndKeepsTheOldList)
{
    loadAccount();
    server.on("GET", api("/support"), FakeResponse::ok(ticketPage({ticketJson("t1")})));
    runSync(store->loadAccount());
    // Without t1 in the list first, the last check could not tell a kept list from one never
    // filled.
    ASSERT_EQ(displayIds(*store), QStringList{"t1"});

    // The second object has a ticket number but no id. The t2 beside it is well formed and still
    // must not appear: a load replaces the whole list or nothing.
    server.on("GET", api("/support"),
              FakeResponse::ok(ticketPage({ticketJson("t2"), QJsonObject{{"ticketNumber", "TKT-9"}}})));
    runSync(store->loadAccount());  // never fails
    EXPECT_EQ(store->error(), QStringLiteral("The server returned an invalid response."));
    EXPECT_EQ(displayIds(*store), QStringList{"t1"});
}

TEST_F(AccountFixture, SigningOutWhileTicketsLoadLeavesTheListEmpty)
{
    loadAccount();
    server.on("GET", api("/support"), FakeResponse::ok(ticketPage({ticketJson("t1")})));
    const auto hold = std::make_shared<testing_support::FakeHold>();
    // The hold has to be in place before the load starts, or the answer could arrive before the
    // clean-up.
    testing_support::holdAnswers(server, "GET", api("/support"), hold);
    auto loading = store->loadAccount();
    runSync(store->signOutCleanup());
    hold->release();  // the tickets come after the clean-up
    // The load must run to its end before the check; otherwise the list could be empty only
    // because the late answer had not been handled yet.
    runSync(std::move(loading));
    EXPECT_TRUE(store->tickets().isEmpty());
}

TEST_F(AccountFixture, CreateReplyAndCloseSendTheirBodiesAndChangeTheTicket)
{
    loadAccount();
    QJsonObject created = ticketJson("65f0000000000000000000aa", "TKT-1");
    created.insert("status", "open");
    server.on("POST", api("/support"), FakeResponse::ok(QJsonObject{{"ticket", created}}));
    // The message comes before the subject in the arguments, but the subject goes out first:
    // "Crash" is part 1 and "It crashes" part 2. The category label "Technical Bug" is sent as
    // "technical".
    const auto ticket = runSync(store->createTicket({{QStringLiteral("shot.png"), "img"}},
                                                    QStringLiteral("Technical Bug"), QStringLiteral("It crashes"),
                                                    QStringLiteral("Crash"), std::make_shared<ChangeIntent>()));
    const FakeRequest create = server.requestsTo(api("/support")).first();
    ASSERT_EQ(create.parts.size(), 4);
    EXPECT_EQ(create.parts[0].name, QStringLiteral("category"));
    EXPECT_EQ(create.parts[0].bytes, QByteArray("technical"));
    EXPECT_EQ(create.parts[1].bytes, QByteArray("Crash"));
    EXPECT_EQ(create.parts[2].name, QStringLiteral("description"));
    EXPECT_EQ(create.parts[2].bytes, QByteArray("It crashes"));
    EXPECT_EQ(create.parts[3].name, QStringLiteral("attachments"));
    EXPECT_EQ(create.parts[3].fileName, QStringLiteral("shot.png"));
    EXPECT_EQ(displayIds(*store), QStringList{"TKT-1"});
    // Compares pointers: the caller gets the very object in the list, so later changes to it show
    // in both.
    EXPECT_EQ(store->tickets().first(), ticket);

    QJsonObject replied = created;
    replied.insert("status", "in_progress");
    // A different subject in the answer lets the check below tell an update of status and replies
    // from a replacement of the whole ticket.
    replied.insert("subject", "changed by the service");
    replied.insert("replies", QJsonArray{QJsonObject{{"sender", "user"}, {"message", "More detail"}}});
    server.on("POST", api("/support/65f0000000000000000000aa/reply"),
              FakeResponse::ok(QJsonObject{{"ticket", replied}}));
    runSync(store->replyToTicket(ticket, QStringLiteral("More detail"), std::make_shared<ChangeIntent>()));
    EXPECT_EQ(server.requestsTo(api("/support/65f0000000000000000000aa/reply")).first().json(),
              (QJsonObject{{"message", "More detail"}}));
    EXPECT_EQ(ticket->status, TicketStatus::inProgress);
    ASSERT_EQ(ticket->replies.size(), 1);
    EXPECT_EQ(ticket->subject, QStringLiteral("Subject 65f0000000000000000000aa"));  // other fields stay

    // This answer is given no ticket, so the closed status checked below cannot have been read
    // from one.
    server.on("PATCH", api("/support/65f0000000000000000000aa/close"), FakeResponse::ok());
    runSync(store->closeTicket(ticket));
    const FakeRequest close = server.requestsTo(api("/support/65f0000000000000000000aa/close")).first();
    EXPECT_TRUE(close.body.isEmpty());
    EXPECT_EQ(ticket->status, TicketStatus::closed);
}

TEST_F(AccountFixture, FailedTicketOperationsChangeNothing)
{
    loadAccount();
    server.on("GET", api("/support"), FakeResponse::ok(ticketPage({ticketJson("t1", "TKT-1")})));
    runSync(store->loadAccount());
    const auto ticket = store->tickets().first();

    server.on("POST", api("/support"), FakeResponse::refuse(413, QStringLiteral("File too large")));
    EXPECT_EQ(apiFailureOf(store->createTicket({}, {}, QStringLiteral("m"), QStringLiteral("s"),
                                               std::make_shared<ChangeIntent>()))
                  .message(),
              QStringLiteral("File too large"));
    server.on("PATCH", api("/support/t1/close"), FakeResponse::refuse(404, QStringLiteral("Not found")));
    EXPECT_EQ(apiFailureOf(store->closeTicket(ticket)).status(), 404);
    EXPECT_EQ(server.requestsTo(api("/support/t1/close")).size(), 1);  // addressed by its "_id"
    // The status may change only once the service has agreed; after a refusal the ticket is as it
    // was loaded.
    EXPECT_EQ(ticket->status, TicketStatus::open);
    EXPECT_EQ(displayIds(*store), QStringList{"TKT-1"});
}

// A reply pressed again after its answer was lost goes under the key it had, so a service that
// carried it out does not add it twice; the next reply, even in the same words, is a new one.
TEST_F(AccountFixture, AReplyPressedAgainAfterALostAnswerKeepsItsKey)
{
    loadAccount();
    const QJsonObject json = ticketJson("65f0000000000000000000aa", "TKT-1");
    const auto ticket = std::make_shared<SupportTicket>(SupportTicket::fromJson(json));
    const QString path = api("/support/65f0000000000000000000aa/reply");
    // Two answers for three requests: the first is dropped, and the last has to serve both the
    // second and the third.
    server.onSequence("POST", path, {FakeResponse::drop(), FakeResponse::ok(QJsonObject{{"ticket", json}})});
    const auto intent = std::make_shared<ChangeIntent>();  // what the ticket's sheet holds

    // A dropped answer leaves open whether the reply was stored, unlike a refusal; that is the
    // case in which the intent keeps its key.
    EXPECT_TRUE(apiFailureOf(store->replyToTicket(ticket, QStringLiteral("More detail"), intent)).outcomeUnknown());
    runSync(store->replyToTicket(ticket, QStringLiteral("More detail"), intent));
    runSync(store->replyToTicket(ticket, QStringLiteral("More detail"), intent));

    const QList<FakeRequest> sent = server.requestsTo(path);
    ASSERT_EQ(sent.size(), 3);
    // 128 bits in hex are 32 characters. The size check also rules out a missing header, which
    // could let the next comparison pass on two empty values.
    EXPECT_EQ(sent[0].header("Idempotency-Key").size(), 32);
    EXPECT_EQ(sent[1].header("Idempotency-Key"), sent[0].header("Idempotency-Key"));
    EXPECT_NE(sent[2].header("Idempotency-Key"), sent[1].header("Idempotency-Key"));
}
