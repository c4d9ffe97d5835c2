// What each kind of notice looks like: its label, icon, icon colour and badge tone.
#include "state/app_notice.h"

#include <QSet>

#include <gtest/gtest.h>

// Each row spells out the expected look as literals, so a change to any label, icon, colour or
// tone has to be made here as well.
TEST(NoticeTypes, EachTypeHasItsLabelColourToneAndAnIconOfItsOwn)
{
    const struct {
        NoticeType type;
        const char* label;
        const char* icon;
        QColor color;
        BadgeTone tone;
    } table[] = {
        {NoticeType::paymentReceived, "Payment received", "check_circle", QColor(0x08, 0x7D, 0x5A), BadgeTone::success},
        {NoticeType::paymentDue, "Payment due", "warning_amber", QColor(0xC7, 0x47, 0x47), BadgeTone::danger},
        {NoticeType::reminder, "Reminder", "schedule", QColor(0xB4, 0x5D, 0x27), BadgeTone::warning},
        {NoticeType::defaulter, "Defaulter", "shield", QColor(0xC7, 0x47, 0x47), BadgeTone::danger},
        {NoticeType::weeklyReport, "Weekly report", "summarize", QColor(0x4C, 0x56, 0xAF), BadgeTone::info},
        {NoticeType::system, "System", "notifications_none", QColor(0x00, 0x34, 0x2B), BadgeTone::brand},
    };
    // Filled from what noticeTypeIcon returns, not from the table. Only icons must differ:
    // paymentDue and defaulter share the same red and the danger tone on purpose.
    QSet<QString> icons;
    for (const auto& row : table) {
        // Names the row in a failure, since EXPECT goes on to the next row.
        SCOPED_TRACE(row.label);
        EXPECT_EQ(noticeTypeLabel(row.type), QString::fromUtf8(row.label));
        EXPECT_EQ(noticeTypeIcon(row.type), QString::fromUtf8(row.icon));
        EXPECT_EQ(noticeTypeColor(row.type), row.color);
        EXPECT_EQ(noticeTypeTone(row.type), row.tone);
        icons.insert(noticeTypeIcon(row.type));
    }
    // A set drops duplicates, so two types with one icon would leave five names for six rows.
    EXPECT_EQ(icons.size(), std::size(table)) << "no two types share an icon";
}
