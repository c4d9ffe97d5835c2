// One user intent's change: which press sends the lost change again and which makes a new one.
#include "api/api_exception.h"
#include "state/change_intent.h"
#include "state/resend_lookup.h"

#include <gtest/gtest.h>

namespace {

std::exception_ptr lost()
{
    return std::make_exception_ptr(ApiException::answerLost());
}
std::exception_ptr refused(int status)
{
    return std::make_exception_ptr(ApiException("refused", status));
}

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

// The records that already matched at the first press are the list's as it was then, though the
// list changes before the answer is lost: a twin that was there is never taken for the change, and
// the record the lost request made is.
TEST(ChangeIntent, TheRecordsMatchedAtTheFirstPressAreTheListsAsItWasThen)
{
    const auto product = [](const char* id, double price) {
        return std::make_shared<Product>(QString(), QString::fromLatin1(id), QStringLiteral("Dal"), price, 0);
    };
    const Product sent(QString(), QString(), QStringLiteral("Dal"), 95, 0);
    const QJsonObject input{{"name", "Dal"}, {"price", "95"}};
    for (const bool storedByTheLostRequest : {true, false}) {
        SCOPED_TRACE(storedByTheLostRequest ? "stored by the lost request" : "not stored");
        ChangeIntent intent;
        QList<ProductPtr> list{product("twin", 95), product("other", 40)};
        EXPECT_EQ(resend::press(intent, input, list, resend::productLike(sent)), nullptr);
        intent.send(input);
        // The list moves on while the change is on its way; its answer is lost.
        if (storedByTheLostRequest)
            list.append(product("made", 95));
        intent.finish(lost());
        EXPECT_EQ(intent.matchedBefore(), QStringList{QStringLiteral("twin")});
        const ProductPtr found = resend::press(intent, input, list, resend::productLike(sent));
        EXPECT_EQ(found ? found->id : QString(), storedByTheLostRequest ? QStringLiteral("made") : QString());
    }
}

}  // namespace
