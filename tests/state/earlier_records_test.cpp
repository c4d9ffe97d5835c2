#include "state/earlier_records.h"

#include "support/zone_scope.h"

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

TEST(EarlierRecords, ARecordSentByteForByteAsBeforeIsTheEarlierRecord)
{
    const EntryPtr before = entry(R"({"_id":"t1","totalAmount":5})");
    const EarlierRecords entries({}, {entry(R"({"_id":"t2","totalAmount":6})"), before});
    const PartyPtr asha = party(R"({"_id":"c1","name":"Asha"})");
    const EarlierRecords parties({asha}, {});

    struct Case {
        const char* name;
        const char* id;
        const char* json;
        bool same;
    };
    const Case cases[] = {
        {"the same bytes", "t1", R"({"_id":"t1","totalAmount":5})", true},
        {"a changed amount", "t1", R"({"_id":"t1","totalAmount":7})", false},
        {"the same keys in another order", "t1", R"({"totalAmount":5,"_id":"t1"})", false},
        {"other spacing", "t1", R"({"_id": "t1", "totalAmount": 5})", false},
        {"an id the earlier records lack", "t9", R"({"_id":"t9","totalAmount":5})", false},
        {"no id", "", R"({"totalAmount":5})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EntryPtr found = entries.sameEntry(QString::fromLatin1(c.id), QByteArray(c.json));
        EXPECT_EQ(found, c.same ? before : nullptr);
    }

    EXPECT_EQ(parties.sameParty(QStringLiteral("c1"), R"({"_id":"c1","name":"Asha"})"), asha);
    EXPECT_EQ(parties.sameParty(QStringLiteral("c1"), R"({"_id":"c1","name":"Asha P"})"), nullptr);
    // Each list answers for its own kind only.
    EXPECT_EQ(parties.sameEntry(QStringLiteral("c1"), R"({"_id":"c1","name":"Asha"})"), nullptr);
    EXPECT_EQ(entries.sameParty(QStringLiteral("t1"), R"({"_id":"t1","totalAmount":5})"), nullptr);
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

}  // namespace
