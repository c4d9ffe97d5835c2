// Which notices the page shows for a filter, where a notice leads, and the page's counting texts.
#include "features/notifications/notice_row.h"
#include "features/notifications/notices_model.h"
#include "i18n/i18n.h"

#include <gtest/gtest.h>

namespace {

using namespace notices;

// The title doubles as the id, so the two notices of the filter test share one id and differ only
// in their read state.
AppNotice make(const QString& title, const QString& body, NoticeType type, bool read)
{
    AppNotice n;
    n.id = title;
    n.title = title;
    n.body = body;
    n.type = type;
    n.read = read;
    return n;
}

TEST(NoticeFilter, TextReadStateAndTypeMustAllHold)
{
    const AppNotice due = make("Payment due", "Rent", NoticeType::paymentDue, false);
    const AppNotice read = make("Payment due", "Rent", NoticeType::paymentDue, true);
    // Each case checks two separate answers: whether the notice passes the filter, and whether the
    // filter counts as set at all. A member left out of an initializer keeps its default, so a
    // case sets only the condition it is about. "due rent" is in neither the title nor the body;
    // it matches only across the join, "Payment due Rent", which is also why "dueRent" fails. The
    // leading blanks of "  PAYMENT DUE " have to be trimmed for it to match.
    const struct {
        const char* what;
        AppNotice notice;
        Filter filter;
        bool shown;
        bool active;
    } cases[] = {
        {"nothing set", read, {}, true, false},
        {"across title and body", due, {.query = "due rent"}, true, true},
        {"case is ignored", due, {.query = "  PAYMENT DUE "}, true, true},
        {"the join is one blank", due, {.query = "dueRent"}, false, true},
        {"blanks alone filter nothing", read, {.query = "   "}, true, false},
        {"unread tab drops a read notice", read, {.read = ReadFilter::unread}, false, true},
        {"unread tab keeps an unread one", due, {.read = ReadFilter::unread}, true, true},
        {"another type", due, {.type = NoticeType::reminder}, false, true},
        {"its type", due, {.type = NoticeType::paymentDue, .query = "rent"}, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(c.notice, c.filter), c.shown) << c.what;
        EXPECT_EQ(active(c.filter), c.active) << c.what;
    }
}

TEST(NoticeLinks, TheFirstIdSetDecidesWhereANoticeLeads)
{
    // The parameters stand in the order of precedence, so each call below drops one more id from
    // the front.
    const auto with = [](std::optional<QString> defaulter, std::optional<QString> customer, std::optional<QString> bill,
                         std::optional<QString> supplier) {
        AppNotice n;
        n.defaulterId = defaulter;
        n.customerId = customer;
        n.billId = bill;
        n.supplierId = supplier;
        return linkOf(n);
    };
    EXPECT_EQ(with("d1", "c1", "b1", "s1"), (Link{"defaulters", "d1"}));
    EXPECT_EQ(with({}, "c1", "b1", "s1"), (Link{"ledger", "c1"}));
    EXPECT_EQ(with({}, {}, "b1", "s1"), (Link{"bills", "b1"}));
    EXPECT_EQ(with({}, {}, {}, "s1"), (Link{"ledger", "s1"}));
    EXPECT_EQ(with({}, {}, {}, {}), std::nullopt);
    // An optional holding an empty string has a value, yet it must count as unset, so the supplier
    // further down decides.
    EXPECT_EQ(with("", {}, {}, "s1"), (Link{"ledger", "s1"})) << "an empty id leads nowhere";
}

TEST(NoticeTexts, CountsInTheHeaderAndTheBanner)
{
    // The texts are looked up through the process-wide instance. It points at this local object,
    // so it is reset before the object goes out of scope.
    I18n i18n;
    I18n::setInstance(&i18n);
    EXPECT_EQ(headerSubtitle(5, 2), "5 total, 2 unread");
    EXPECT_EQ(headerSubtitle(0, 0), "You are all caught up");
    EXPECT_EQ(unreadBanner(1).shown(), "1 unread notification");
    EXPECT_EQ(unreadBanner(2).shown(), "2 unread notifications");
    I18n::setInstance(nullptr);
}

TEST(NoticeTexts, EveryTypeHasAnOutlinedIconOfItsOwn)
{
    // The set drops duplicates: two types sharing a glyph would leave it smaller than kTypes.
    QSet<char16_t> glyphs;
    for (NoticeType type : kTypes) {
        const std::optional<AppIcon> icon = AppIcon::named(noticeTypeIcon(type), IconStyle::outlined);
        ASSERT_TRUE(icon.has_value()) << noticeTypeIcon(type).toStdString();
        EXPECT_EQ(noticeIcon(type), *icon);
        glyphs.insert(icon->codepoint());
    }
    EXPECT_EQ(glyphs.size(), std::size(kTypes));
}

}  // namespace
