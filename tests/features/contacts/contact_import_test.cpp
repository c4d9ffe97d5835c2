// The bulk requests of an import: chunks of 500 in order, the summed answers, and a failed
// chunk that stops the rest.
#include "contacts_fixture.h"

#include "api/api_exception.h"
#include "state/change_intent.h"

namespace state_test {
namespace {

using contacts::ImportCandidate;

// More rows than one request takes: what only a list built in code can have.
QList<ImportCandidate> manyCandidates(int count)
{
    QList<ImportCandidate> rows;
    for (int i = 0; i < count; ++i) {
        ImportCandidate c;
        c.line = i + 2;
        c.name = QStringLiteral("Person %1").arg(i);
        // Pads the index to nine digits behind a 9, so each row has its own ten digit number: 0
        // gives 9000000000 and 1199 gives 9000001199.
        c.phone = QStringLiteral("9%1").arg(i, 9, 10, QLatin1Char('0'));
        c.rawPhone = c.phone;
        rows.append(c);
    }
    return rows;
}

// Calls the bulk sending directly, with no page or preview in between, and reads back which rows
// each request carried.
class ContactImportTest : public ContactsShopTest {
protected:
    // Each chunk: all created but its second row, which is refused.
    void refuseEverySecondRow()
    {
        // Takes the place of the fixture's answer that creates everything. The counts follow the
        // request, so a chunk of 500 answers 499 created and 1 invalid. A chunk needs at least two
        // rows, because the refusal names index 1.
        serve("POST", "/customers/bulk", [](const FakeRequest& request) {
            const int items = int(request.json().value("items").toArray().size());
            return FakeResponse::ok(
                QJsonObject{{"summary", QJsonObject{{"created", items - 1}, {"duplicate", 0}, {"invalid", 1}}},
                            {"results",
                             QJsonArray{QJsonObject{{"index", 0}, {"status", "created"}},
                                        QJsonObject{{"index", 1}, {"status", "invalid"}, {"reason", "No."}}}}});
        });
    }

    // One array per request in the order of sending, so the outer size is the number of chunks.
    QList<QJsonArray> sentItems() const
    {
        QList<QJsonArray> sent;
        for (const QJsonObject& body : bulkBodies("/customers/bulk"))
            sent.append(body.value("items").toArray());
        return sent;
    }
};

TEST_F(ContactImportTest, SendsFiveHundredAtATimeInOrderAndSumsTheAnswers)
{
    refuseEverySecondRow();
    QList<int> progress;
    const contacts::ImportOutcome outcome =
        runSync(contacts::sendContacts(manyCandidates(1200), PartyKind::customer, std::make_shared<ChangeIntents>(),
                                       [&](int sent) { progress.append(sent); }));

    const QList<QJsonArray> sent = sentItems();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].size(), 500);
    EXPECT_EQ(sent[1].size(), 500);
    EXPECT_EQ(sent[2].size(), 200);
    EXPECT_EQ(sent[0].first().toObject().value("name"), "Person 0");
    EXPECT_EQ(sent[1].first().toObject().value("name"), "Person 500");
    EXPECT_EQ(sent[2].last().toObject().value("name"), "Person 1199");
    // The callback is given the size of the chunk just answered, not a running total.
    EXPECT_EQ(progress, (QList<int>{500, 500, 200}));
    // 499 + 499 + 199 = 1197, one refusal taken from each chunk.
    EXPECT_EQ(outcome.created, 1197);
    EXPECT_EQ(outcome.duplicates, 0);
    // A result's index is its row's place in its own chunk.
    EXPECT_EQ(outcome.refusals, (QStringList{"Line 3: No.", "Line 503: No.", "Line 1003: No."}));
}

TEST_F(ContactImportTest, AFailedChunkStopsTheChunksAfterIt)
{
    // The third answer would succeed, so a chunk wrongly sent after the failure shows up in the
    // request count and the progress instead of failing by itself.
    server.onSequence("POST", kApi + "/customers/bulk",
                      {FakeResponse::ok(QJsonObject{{"summary", QJsonObject{{"created", 500}}}}),
                       FakeResponse::refuse(500, "Server busy"),
                       FakeResponse::ok(QJsonObject{{"summary", QJsonObject{{"created", 200}}}})});
    QList<int> progress;
    try {
        runSync(contacts::sendContacts(manyCandidates(1200), PartyKind::customer, std::make_shared<ChangeIntents>(),
                                       [&](int sent) { progress.append(sent); }));
        // Reached only when nothing was thrown. Without it an import that swallowed the failure
        // would skip the message check.
        ADD_FAILURE() << "the import did not fail";
    } catch (const ApiException& failure) {
        EXPECT_EQ(failure.message(), "Server busy");
    }
    // The refused chunk counts as sent but reports no progress, hence two requests against one
    // progress entry.
    EXPECT_EQ(sentItems().size(), 2);
    EXPECT_EQ(progress, QList<int>{500});
}

}  // namespace
}  // namespace state_test
