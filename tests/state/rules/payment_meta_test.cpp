/*
 * Tests how payment details are read from JSON, both those saved with a payment and those in the
 * business profile, including blank, malformed and absent values.
 */
#include "support/gtest_printers.h"
#include "state/payment_meta.h"
#include "state/payment_profile.h"
#include "support/json_literal.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using testing_support::obj;

TEST(PaymentMeta, ReadFromTheSavedPayment)
{
    const PaymentMeta meta = PaymentMeta::fromJson(
        obj(R"({"upiId":"shop@upi","bankDetails":{"bankName":"SBI"},"paidAt":"2026-03-01T06:30:00Z"})"));
    EXPECT_EQ(meta.upiId, QStringLiteral("shop@upi"));
    EXPECT_EQ(meta.bankName, QStringLiteral("SBI"));
    // 06:30 UTC is expected as 12:00 local time, five and a half hours later.
    EXPECT_EQ(meta.paidAt, QDateTime(QDate(2026, 3, 1), QTime(12, 0)));

    // A bankDetails that is not an object and a date that cannot be parsed are ignored, leaving
    // the defaults.
    const PaymentMeta bare = PaymentMeta::fromJson(obj(R"({"bankDetails":"SBI","paidAt":"yesterday"})"));
    EXPECT_EQ(bare, PaymentMeta{});
}

TEST(PaymentProfile, LoadsBusinessDetailsAndReportsCompleteness)
{
    PaymentProfile& profile = PaymentProfile::instance();
    // The spy is attached before the first load(), so the counts below show one signal per load.
    QSignalSpy changed(&profile, &PaymentProfile::changed);

    profile.load(obj(R"({"upiId":"  ","bankDetails":{"accountHolderName":"Asha","accountNumber":"123",
                        "ifsc":"SBIN0001","bankName":" "}})"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(profile.hasUpi());  // blanks only
    EXPECT_FALSE(profile.hasBank());  // three of four
    EXPECT_EQ(profile.ifsc(), QStringLiteral("SBIN0001"));

    profile.load(obj(R"({"upiId":"shop@upi","bankDetails":{"accountHolderName":"Asha","accountNumber":"123",
                        "ifsc":"SBIN0001","bankName":"SBI"}})"));
    EXPECT_TRUE(profile.hasUpi());
    EXPECT_TRUE(profile.hasBank());

    // An empty object clears the earlier values; nothing is carried over from the previous load().
    profile.load(QJsonObject());
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(profile.upiId().isEmpty());
    EXPECT_TRUE(profile.bankName().isEmpty());
    EXPECT_FALSE(profile.hasBank());
}

}  // namespace
