/*
 * Checks that the index answers with the position an id was first inserted at, whether the
 * looked-up string shares the stored one's storage or only equals it in characters, and with -1
 * for text it does not hold.
 */
#include "core/id_index.h"

#include <gtest/gtest.h>

namespace {

TEST(IdIndex, FindsByStorageOrByCharactersAndKeepsTheFirst)
{
    const QString a = QStringLiteral("65a1b2c3d4e5f60718293a40");
    const QString b = QStringLiteral("65a1b2c3d4e5f60718293a41");
    const QString again = QString(a.constData(), a.size());  // equal text, its own storage
    IdIndex index(2);
    EXPECT_EQ(index.insert(a, 0), 0);
    EXPECT_EQ(index.insert(b, 1), 1);
    EXPECT_EQ(index.insert(again, 2), 0);  // known: the first position stays

    const QString shared = a;  // the same storage
    // These two keep the table honest: without them both known lookups could compare the same way.
    ASSERT_EQ(shared.constData(), a.constData());
    ASSERT_NE(again.constData(), a.constData());
    const struct {
        const char* name;
        QString id;
        qsizetype position;
    } cases[] = {
        {"shared storage", shared, 0},
        {"equal text elsewhere", again, 0},
        {"other id", b, 1},
        {"unknown", QStringLiteral("65a1b2c3d4e5f60718293a42"), -1},
        {"a prefix of a known id", a.left(23), -1},
        {"empty", QString(), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(index.find(c.id), c.position) << c.name;
}

}  // namespace
