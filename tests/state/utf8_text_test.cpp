#include "state/utf8_text.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

// The text must be exactly Qt's, whatever the length (the words and their overlapping last one)
// and wherever a byte that is not ASCII sits.
TEST(Utf8Text, IsQtsTextOfTheSameBytes)
{
    const QByteArray letters = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";
    for (qsizetype size = 0; size <= letters.size(); ++size) {
        const QByteArray ascii = letters.first(size);
        EXPECT_EQ(utf8Text(std::string_view(ascii.constData(), size_t(size))), QString::fromUtf8(ascii)) << size;
        // One byte beyond the ASCII range at each place, as a two-byte character or a broken one.
        for (qsizetype at = 0; at < size; ++at) {
            for (const QByteArray& odd : {QByteArray("\xc3\xa9"), QByteArray("\xff")}) {
                const QByteArray mixed = ascii.first(at) + odd + ascii.sliced(at + 1);
                const QString made = utf8Text(std::string_view(mixed.constData(), size_t(mixed.size())));
                EXPECT_EQ(made, QString::fromUtf8(mixed)) << size << " " << at;
            }
        }
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"Devanagari", "\xe0\xa4\xb0\xe0\xa4\xbe\xe0\xa4\xae \xe0\xa4\xb6\xe0\xa4\xbe\xe0\xa4\xb9"},
        {"a zero byte inside", QByteArray("ab\0cdefghij", 11)},
        {"only a zero byte", QByteArray("\0", 1)},
        {"a cut sequence at the end", "Asha Patil \xe0\xa4"},
    };
    for (const auto& c : cases) {
        const QString made = utf8Text(std::string_view(c.bytes.constData(), size_t(c.bytes.size())));
        EXPECT_EQ(made, QString::fromUtf8(c.bytes)) << c.name;
        EXPECT_EQ(made.size(), QString::fromUtf8(c.bytes).size()) << c.name;
    }
    EXPECT_TRUE(utf8Text({}).isEmpty());
}

}  // namespace
