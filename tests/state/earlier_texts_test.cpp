/*
 * Checks that a freshly read entry whose JSON bytes equal those of an earlier entry with the same
 * id ends up holding the earlier buffers instead of its own. EarlierTexts is made from kept texts,
 * and share() then works on one fresh entry in place. Equal values say nothing about sharing, so
 * the test compares data pointers, and compares values separately to show that nothing else
 * changed.
 */
#include "state/earlier_texts.h"

#include "support/json_literal.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using testing_support::obj;

namespace {

// 19800 seconds is 5 h 30 min, so 15:30 here is 10:00 in UTC: one instant, two offsets.
const QDateTime kIndia(QDate(2026, 3, 1), QTime(15, 30), QTimeZone(19800));
const QDateTime kSameInstantInUtc = kIndia.toUTC();

LedgerEntry entry(const char* json, const QDateTime& date)
{
    LedgerEntry e;
    e.raw = RecordJson::fromText(QByteArray(json));
    e.id = e.raw.value(QStringLiteral("_id")).toString();
    e.date = date;
    return e;
}

bool sameBytes(const RecordJson& a, const RecordJson& b)
{
    return a.text().constData() == b.text().constData();
}

TEST(EarlierTexts, AnEntrySentAsBeforeTakesTheEarlierTexts)
{
    auto before = std::make_shared<LedgerEntry>(entry(R"({"_id":"t1","totalAmount":5})", kIndia));
    const LedgerEntry other = entry(R"({"_id":"t2","totalAmount":6})", kIndia);
    // The matching text comes second, so simply taking the first one kept would fail.
    const EarlierTexts earlier({keptText(other), keptText(*before)});

    struct Case {
        const char* name;
        const char* json;
        QDateTime date;
        bool shared;
    };
    const Case cases[] = {
        {"the same bytes", R"({"_id":"t1","totalAmount":5})", kIndia, true},
        // A date is shown at the offset it holds: an equal instant elsewhere stays its own.
        {"the same bytes, the date at another offset", R"({"_id":"t1","totalAmount":5})", kSameInstantInUtc, true},
        {"a changed amount", R"({"_id":"t1","totalAmount":7})", kIndia, false},
        {"the same keys in another order", R"({"totalAmount":5,"_id":"t1"})", kIndia, false},
        {"an id the earlier records lack", R"({"_id":"t9","totalAmount":5})", kIndia, false},
        {"no id", R"({"totalAmount":5})", kIndia, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerEntry fresh = entry(c.json, c.date);
        const QByteArray ownText = fresh.raw.text();
        earlier.share(fresh);

        EXPECT_EQ(sameBytes(fresh.raw, before->raw), c.shared);
        EXPECT_EQ(fresh.id.constData() == before->id.constData(), c.shared);
        // Sharing never changes a value.
        EXPECT_EQ(fresh.raw.text(), ownText);
        EXPECT_EQ(fresh.date, c.date);
        // QDateTime equality compares instants only, so a date swapped for the one at the other
        // offset would pass the line above; 19800 against 0 shows here.
        EXPECT_EQ(fresh.date.offsetFromUtc(), c.date.offsetFromUtc());
    }

    // Each side may change its own afterwards; the earlier texts hold their own references.
    LedgerEntry fresh = entry(R"({"_id":"t1","totalAmount":5})", kIndia);
    earlier.share(fresh);
    before->raw = obj(R"({"_id": "t1", "totalAmount": 50})");
    before->id = QStringLiteral("t1 edited");
    EXPECT_EQ(fresh.raw.text(), QByteArray(R"({"_id":"t1","totalAmount":5})"));
    LedgerEntry later = entry(R"({"_id":"t1","totalAmount":5})", kIndia);
    earlier.share(later);
    // The entry in before no longer holds the old buffer, so a match here shows that earlier still
    // hands out the one fresh took.
    EXPECT_TRUE(sameBytes(later.raw, fresh.raw));
}

}  // namespace
