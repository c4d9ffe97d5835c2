// One user intent's change: which press sends the lost change again and which makes a new one.
#include "api/api_exception.h"
#include "state/change_intent.h"

#include <gtest/gtest.h>

namespace {

std::exception_ptr lost() { return std::make_exception_ptr(ApiException::answerLost()); }
std::exception_ptr refused(int status) { return std::make_exception_ptr(ApiException("refused", status)); }

TEST(ChangeIntent, OnlyTheSameInputAfterALostAnswerSendsTheSameChangeAgain)
{
    const QJsonObject a{{"amount", 100}};
    const QJsonObject b{{"amount", 200}};
    struct Case {
        const char* name;
        std::exception_ptr firstOutcome;
        QJsonObject secondInput;
        bool sameKey;
    };
    const std::vector<Case> cases{
        {"lost, same input", lost(), a, true},
        {"lost, changed input", lost(), b, false},
        {"succeeded, same input", nullptr, a, false},
        {"key reused elsewhere (422), same input", refused(422), a, false},
        {"refused, same input", refused(400), a, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ChangeIntent intent;
        const ChangeIntent::Send first = intent.send(a, QStringLiteral("v1"));
        EXPECT_GE(first.tags.idempotencyKey.size(), 32);  // 128 bits in hex
        intent.finish(test.firstOutcome);
        const ChangeIntent::Send second = intent.send(test.secondInput, QStringLiteral("v2"));
        EXPECT_EQ(second.tags.idempotencyKey == first.tags.idempotencyKey, test.sameKey);
        // The lost change goes again as it was made: its body and the version it was made from.
        EXPECT_EQ(second.body, test.sameKey ? a : test.secondInput);
        EXPECT_EQ(second.tags.ifMatch, test.sameKey ? QStringLiteral("v1") : QStringLiteral("v2"));
    }
}

// A press whose input is what the user entered, not the body: the body formed from the reloaded
// records differs, and the kept one goes.
TEST(ChangeIntent, APressedInputKeepsTheFirstBodyThoughTheNewOneDiffers)
{
    ChangeIntent intent;
    const QJsonObject input{{"bill", "b1"}, {"paise", "5000"}};
    EXPECT_FALSE(intent.press(input));
    const ChangeIntent::Send first = intent.send(QJsonObject{{"payments", 1}}, QStringLiteral("v1"));
    intent.finish(lost());
    EXPECT_TRUE(intent.resends(input));
    EXPECT_TRUE(intent.press(input));
    const ChangeIntent::Send again = intent.send(QJsonObject{{"payments", 2}}, QStringLiteral("v2"));
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(again.tags.idempotencyKey, first.tags.idempotencyKey);
    intent.finish(nullptr);
    EXPECT_FALSE(intent.resends(input));
    EXPECT_NE(newIdempotencyKey(), newIdempotencyKey());
}

}  // namespace
