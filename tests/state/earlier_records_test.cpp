#include "state/earlier_records.h"

#include "support/zone_scope.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <optional>

namespace {

EntryPtr entry(const char* json)
{
    auto e = std::make_shared<LedgerEntry>();
    e->raw = RecordJson::fromText(QByteArray(json));
    e->id = e->raw.value(QStringLiteral("_id")).toString();
    return e;
}

PartyPtr party(const char* json)
{
    auto p = std::make_shared<Party>();
    p->raw = RecordJson::fromText(QByteArray(json));
    p->id = p->raw.value(QStringLiteral("_id")).toString();
    return p;
}

TEST(EarlierRecords, ARecordSentAsBeforeIsTheEarlierRecord)
{
    const char* const sent = R"({"_id":"t1","party":{"partyId":"c1","name":"Asha"},"type":"debit","totalAmount":5,)"
                             R"("transactionDate":"2026-03-01T10:00:00","remark":"tea","paymentMode":"upi"})";
    const auto read = [](const char* json) {
        return std::make_shared<LedgerEntry>(readEntry(QJsonDocument::fromJson(json).object()));
    };
    const EntryPtr before = read(sent);
    const EarlierRecords entries({}, {read(R"({"_id":"t2","totalAmount":6})"), before});
    const PartyPtr asha = party(R"({"_id":"c1","name":"Asha"})");
    const EarlierRecords parties({asha}, {});

    // An entry keeps no party name, type, amount, date or remark in its JSON: those it reads into
    // its fields count through them.
    struct Case {
        const char* name;
        const char* id;
        const char* json;
        bool same;
    };
    const Case cases[] = {
        {"the same", "t1", sent, true},
        {"the party renamed", "t1",
         R"({"_id":"t1","party":{"partyId":"c1","name":"Asha P"},"type":"debit","totalAmount":5,)"
         R"("transactionDate":"2026-03-01T10:00:00","remark":"tea","paymentMode":"upi"})",
         true},
        {"another party", "t1",
         R"({"_id":"t1","party":{"partyId":"c2"},"type":"debit","totalAmount":5,"transactionDate":"2026-03-01T10:00:00",)"
         R"("remark":"tea","paymentMode":"upi"})",
         false},
        {"a changed amount", "t1",
         R"({"_id":"t1","party":{"partyId":"c1"},"type":"debit","totalAmount":7,"transactionDate":"2026-03-01T10:00:00",)"
         R"("remark":"tea","paymentMode":"upi"})",
         false},
        {"the other direction", "t1",
         R"({"_id":"t1","party":{"partyId":"c1"},"type":"credit","totalAmount":5,"transactionDate":"2026-03-01T10:00:00",)"
         R"("remark":"tea","paymentMode":"upi"})",
         false},
        {"another date", "t1",
         R"({"_id":"t1","party":{"partyId":"c1"},"type":"debit","totalAmount":5,"transactionDate":"2026-03-02T10:00:00",)"
         R"("remark":"tea","paymentMode":"upi"})",
         false},
        {"another remark", "t1",
         R"({"_id":"t1","party":{"partyId":"c1"},"type":"debit","totalAmount":5,"transactionDate":"2026-03-01T10:00:00",)"
         R"("remark":"chai","paymentMode":"upi"})",
         false},
        {"a changed detail", "t1",
         R"({"_id":"t1","party":{"partyId":"c1"},"type":"debit","totalAmount":5,"transactionDate":"2026-03-01T10:00:00",)"
         R"("remark":"tea","paymentMode":"cash"})",
         false},
        {"an id the earlier records lack", "t9", R"({"_id":"t9","totalAmount":5})", false},
        {"no id", "", R"({"totalAmount":5})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject object = QJsonDocument::fromJson(c.json).object();
        const EntryPtr found = entries.sameEntry(QString::fromLatin1(c.id), RecordView(object));
        EXPECT_EQ(found, c.same ? before : nullptr);
    }

    EXPECT_EQ(parties.sameParty(QStringLiteral("c1"), R"({"_id":"c1","name":"Asha"})"), asha);
    EXPECT_EQ(parties.sameParty(QStringLiteral("c1"), R"({"_id":"c1","name":"Asha P"})"), nullptr);
    // Each list answers for its own kind only.
    EXPECT_EQ(parties.sameEntry(QStringLiteral("c1"), RecordView(QJsonDocument::fromJson(sent).object())), nullptr);
    EXPECT_EQ(entries.sameParty(QStringLiteral("t1"), sent), nullptr);
}

// The records hold local times: read under another zone setting, their dates would differ.
TEST(EarlierRecords, HoldOnlyUnderTheZoneSettingTheyWereReadUnder)
{
    std::optional<EarlierRecords> earlier;
    {
        const testing_support::ZoneScope india("Asia/Kolkata");
        earlier.emplace(QList<PartyPtr>(), QList<EntryPtr>{entry(R"({"_id":"t1"})")});
        EXPECT_TRUE(earlier->datesHold());
        const testing_support::ZoneScope berlin("Europe/Berlin");
        EXPECT_FALSE(earlier->datesHold());
    }
    const testing_support::ZoneScope india("Asia/Kolkata");
    EXPECT_TRUE(earlier->datesHold());
}

// A reload looks for each record where the one before it was found: whatever came, went or moved
// since, every id finds its own earlier record and a new one finds none.
TEST(EarlierRecords, ARecordIsFoundByItsIdWhereverTheListMovedIt)
{
    QList<PartyPtr> before;
    for (int i = 0; i < 10; ++i)
        before.append(party(QStringLiteral(R"({"_id":"c%1"})").arg(i).toLatin1().constData()));
    const EarlierRecords earlier(before, {});
    const auto text = [](const char* id) {
        return QStringLiteral(R"({"_id":"%1"})").arg(QLatin1String(id)).toLatin1();
    };
    struct Step {
        const char* id;
        int found;  // index in `before`, or -1: none
    };
    // A new one on top, then in order, c3 gone, c5 and c6 swapped, a jump back, a new one at the end.
    const Step steps[] = {{"n1", -1}, {"c0", 0}, {"c1", 1}, {"c2", 2}, {"c4", 4}, {"c6", 6},
                          {"c5", 5},  {"c7", 7}, {"c8", 8}, {"c1", 1}, {"c9", 9}, {"n2", -1}};
    EarlierRecords::Place place;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.id);
        EXPECT_EQ(earlier.sameParty(QLatin1String(step.id), text(step.id), &place),
                  step.found < 0 ? nullptr : before[step.found]);
    }
}

}  // namespace
