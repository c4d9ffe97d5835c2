// The relative dates on screen: the English is the short formats' own, word for word, and the
// user's language says every form with its count, none left in English.
#include "support/gtest_printers.h"

#include "i18n/i18n.h"
#include "i18n/relative_dates.h"
#include "platform/services.h"
#include "support/platform_doubles.h"
#include "ui/tokens/format.h"

#include <gtest/gtest.h>

namespace {

// The clock is pinned to noon on 15 March 2026, so every expected count is the same whenever the
// tests run. Keep today declared above clock: members initialise in declaration order and clock is
// built from it.
class RelativeDates : public testing::Test {
protected:
    void SetUp() override
    {
        platform::setClock(clock);
        I18n::setInstance(&i18n);
    }
    void TearDown() override { I18n::setInstance(nullptr); }

    const QDateTime today = QDateTime(QDate(2026, 3, 15), QTime(12, 0));
    std::shared_ptr<testing_support::FixedClock> clock = std::make_shared<testing_support::FixedClock>(today);
    I18n i18n;
};

TEST_F(RelativeDates, DueDatesReadAsTheShortFormatInEnglishAndAreTranslatedWithTheirCount)
{
    for (const qint64 days : {-30, -2, -1, 0, 1, 2, 5, 45}) {
        // One minute past midnight makes calendar days differ from 24-hour spans. With days = 2
        // the due time is only 36 hours and 1 minute away, yet the translated text must still
        // contain 2.
        const QDateTime due(today.date().addDays(days), QTime(0, 1));
        i18n.setCode(QStringLiteral("en"));
        EXPECT_EQ(dueText(due).shown(), dueLabel(due)) << days;
        for (const QString& code : {QStringLiteral("hi"), QStringLiteral("mr")}) {
            i18n.setCode(code);
            const QString shown = dueText(due).shown();
            EXPECT_NE(shown, dueLabel(due)) << code.toStdString() << " " << days;
            EXPECT_FALSE(shown.contains(QStringLiteral("days"))) << shown.toStdString();
            // For 0 and 1 no digit is demanded, but -1 must show its 1. Overdue counts are looked
            // up without their sign.
            if (days > 1 || days < 0) {
                EXPECT_TRUE(shown.contains(QString::number(qAbs(days)))) << shown.toStdString();
            }
        }
    }
    // The loop leaves Marathi selected, so this also shows that the dash for an invalid date is
    // the same in translation.
    EXPECT_EQ(dueText(QDateTime()).shown(), "-");
}

TEST_F(RelativeDates, ElapsedTimesReadAsTheShortFormatInEnglishAndAreTranslatedWithTheirCount)
{
    const struct {
        qint64 secondsAgo;
        // A count of 0 marks a row where no number is required: 59 seconds ago, and -600, which
        // lies ten minutes in the future.
        qint64 count;
    } cases[] = {{59, 0}, {-600, 0}, {5 * 60, 5}, {3 * 3600, 3}, {12 * 86400, 12}};
    for (const auto& c : cases) {
        const QDateTime at = today.addSecs(-c.secondsAgo);
        i18n.setCode(QStringLiteral("en"));
        EXPECT_EQ(timeAgoText(at).shown(), timeAgo(at)) << c.secondsAgo;
        i18n.setCode(QStringLiteral("mr"));
        const QString shown = timeAgoText(at).shown();
        EXPECT_NE(shown, timeAgo(at)) << c.secondsAgo;
        if (c.count > 0) {
            EXPECT_TRUE(shown.contains(QString::number(c.count))) << shown.toStdString();
        }
    }
    // Past thirty days the plain date, in any language.
    const QDateTime old = today.addDays(-40);
    // Marathi is still selected here, so equality with timeAgo() proves the date, 3 February, is
    // left untranslated.
    EXPECT_EQ(timeAgoText(old).shown(), timeAgo(old));
}

}  // namespace
