/*
 * Exercises the two singleton side stores, which keep extra fields of products and defaulters by
 * id, and the functions that turn such fields into dates, stock states and display texts. Records
 * arrive as JSON, hydrate loads them into a store, and of, body or timelineFor read them back.
 * QSignalSpy counts the changed signal to tell which calls notify. The stores outlive a test and
 * the expiry figures depend on a clock, so the fixture hydrates both stores with nothing and pins
 * the time before each test.
 */
#include "state/defaulter_meta.h"
#include "state/product_meta.h"
#include "ui/tokens/app_colors.h"

#include "support/json_literal.h"
#include "support/platform_doubles.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using testing_support::obj;

namespace {

class SideStores : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = testing_support::installPlatformDoubles().clock;
        // Half an hour before midnight, so a count of elapsed hours would put tomorrow at zero
        // days; only calendar days give the expected figures.
        clock->set(QDateTime(QDate(2026, 3, 5), QTime(23, 30)));
        ProductMeta::instance().hydrate({});
        DefaulterMeta::instance().hydrate({});
    }
    std::shared_ptr<testing_support::FixedClock> clock;
};

ProductPtr productFrom(const char* text)
{
    return std::make_shared<Product>(readProduct(obj(text)));
}

TEST_F(SideStores, ProductExtrasHydrateAndBodyRoundTrip)
{
    // hsnCode is a number and purchasePrice a string here; they must come out as the text "1006"
    // and the number 41.5.
    auto full = productFrom(R"({"_id": "p1", "description": "Basmati", "sku": "RICE-5", "hsnCode": 1006,
        "barcode": "8901", "unit": "kg", "gstRate": 5, "purchasePrice": "41.5", "trackStock": false,
        "batchNumber": "B7", "expiryDate": "2026-03-05T00:00:00.000Z"})");
    auto bare = productFrom(R"({"_id": "p2", "trackStock": null, "unit": null, "expiryDate": "soon"})");
    ProductMeta& meta = ProductMeta::instance();
    // The spy has to exist before hydrate, or that signal is missed. Two products give one signal,
    // since it is sent per load and not per record.
    QSignalSpy spy(&meta, &ProductMeta::changed);
    meta.hydrate({full, bare});
    EXPECT_EQ(spy.count(), 1);

    const ProductExtras e = meta.of("p1");
    EXPECT_EQ(e.hsn, "1006");
    EXPECT_EQ(e.purchasePrice, 41.5);
    EXPECT_FALSE(e.trackStock);
    EXPECT_EQ(e.expiryDate, QDate(2026, 3, 5));  // midnight UTC stays on its day west of UTC

    const QJsonObject body = meta.body("p1");
    EXPECT_EQ(body["expiryDate"].toString(), "2026-03-05");
    EXPECT_EQ(body["hsnCode"].toString(), "1006");
    EXPECT_EQ(body["trackStock"].toBool(), false);
    EXPECT_EQ(ProductExtras::fromJson(body), e);

    // A null trackStock or unit counts as not given and takes the default; "soon" is no date, so
    // the expiry stays empty instead of failing the load.
    const ProductExtras d = meta.of("p2");
    EXPECT_TRUE(d.trackStock);
    EXPECT_EQ(d.unit, "unit");
    EXPECT_FALSE(d.expiryDate.has_value());
    EXPECT_TRUE(meta.body("p2")["barcode"].isNull());
    EXPECT_TRUE(meta.body("p2")["expiryDate"].isNull());

    // An unknown id gets defaults, kept, without a notification; save and remove notify.
    EXPECT_EQ(meta.of("new"), ProductExtras());
    EXPECT_EQ(spy.count(), 1);
    // Year 26 is taken literally, and must be padded to four digits to stay a valid ISO date.
    meta.save("new", ProductExtras{.sku = "N1", .expiryDate = QDate(26, 1, 9)});
    EXPECT_EQ(meta.body("new")["expiryDate"].toString(), "0026-01-09");
    meta.remove("p1");
    // One from hydrate, one from save and one from remove; reading adds none.
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(meta.of("p1"), ProductExtras());
}

TEST_F(SideStores, ExpiryCountsCalendarDays)
{
    struct Case {
        int daysAhead;
        bool expired;
        bool soon;
    };
    // The edges: the expiry day itself is not yet expired, day 30 still counts as soon and day 31
    // does not.
    for (const Case c : {Case{-1, true, false}, Case{0, false, true}, Case{30, false, true}, Case{31, false, false}}) {
        const ProductExtras e{.expiryDate = QDate(2026, 3, 5).addDays(c.daysAhead)};
        EXPECT_EQ(e.daysToExpiry(), c.daysAhead);
        EXPECT_EQ(e.isExpired(), c.expired) << c.daysAhead;
        EXPECT_EQ(e.isExpiringSoon(), c.soon) << c.daysAhead;
    }
    EXPECT_FALSE(ProductExtras().daysToExpiry().has_value());
    EXPECT_FALSE(ProductExtras().isExpired());
}

TEST_F(SideStores, StockStatesAndNumberTexts)
{
    Product p("Grocery", "1", "Rice", 10, 5, 5);
    // 5 in stock is low and 6 is ok, so the limit itself counts as low.
    EXPECT_EQ(stockState(p, ProductExtras()), StockState::low);
    p.stock = 6;
    EXPECT_EQ(stockState(p, ProductExtras()), StockState::ok);
    p.stock = 0;
    EXPECT_EQ(stockState(p, ProductExtras()), StockState::out);
    p.stock = -2;
    EXPECT_EQ(stockState(p, ProductExtras()), StockState::out);
    // Stock is still -2 here, so turning tracking off takes precedence over being out.
    EXPECT_EQ(stockState(p, ProductExtras{.trackStock = false}), StockState::notTracked);

    EXPECT_EQ(compactNumber(18), "18");
    EXPECT_EQ(compactNumber(12.5), "12.5");
    EXPECT_EQ(compactNumber(2.25), "2.25");
    EXPECT_EQ(gstBreakdown(18), "CGST 9% + SGST 9%");
    EXPECT_EQ(gstBreakdown(5), "CGST 2.5% + SGST 2.5%");
}

TEST_F(SideStores, DefaulterExtrasAndTimeline)
{
    const QJsonObject legal = obj(R"({"_id": "d1", "status": "legal", "evidence": ["a.pdf", "b.png"],
        "declaredAt": "2026-01-10T10:00:00", "lastReminderAt": "2026-01-05T10:00:00",
        "updatedAt": "2026-02-01T10:00:00", "settledAt": "2026-01-10T10:00:00"})");
    // The same dates under another status: updatedAt is still there, but does not become an event
    // while the report is active. The unreadable reminder date drops its event.
    QJsonObject active = legal;
    active["_id"] = "d2";
    active["status"] = "active";
    active["lastReminderAt"] = "never";
    active.remove("settledAt");

    DefaulterMeta& meta = DefaulterMeta::instance();
    QSignalSpy spy(&meta, &DefaulterMeta::changed);
    meta.hydrate({legal, active});
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(meta.of("d1").evidence, QStringList({"a.pdf", "b.png"}));

    const auto titles = [&](const QJsonObject& report) {
        QStringList out;
        for (const DefaulterEvent& event : meta.timelineFor(readDefaulter(report)))
            out.append(event.title);
        return out;
    };
    // The reminder came before the declaration; the settlement at the same time as it stays after it.
    EXPECT_EQ(titles(legal),
              QStringList(
                  {"Payment reminder recorded", "Defaulter declared", "Marked as resolved", "Moved to legal action"}));
    EXPECT_EQ(titles(active), QStringList({"Defaulter declared"}));
    EXPECT_EQ(meta.timelineFor(readDefaulter(legal)).first().icon, "notifications_active");

    meta.remove("d1");
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(meta.of("d1").evidence.isEmpty());
}

TEST_F(SideStores, DefaulterLabelsAndTexts)
{
    EXPECT_EQ(statusLabel("Settled"), "Resolved");
    EXPECT_EQ(statusLabel("Legal"), "Legal action");
    EXPECT_EQ(statusLabel("whatever"), "Active");
    EXPECT_EQ(severityColor("High"), AppColors::danger);
    EXPECT_EQ(severityColor("Medium"), AppColors::warning);
    EXPECT_EQ(severityColor("Low"), AppColors::success);

    DemoDefaulter d;
    d.dueAmount = 125000.5;
    d.daysOverdue = 42;
    d.severity = "High";
    // Digits are grouped the Indian way, three and then twos, and paise appear only when there are
    // some: 1,25,000.50 but 2,500.
    EXPECT_EQ(shareSummary("Asha", d),
              QString::fromUtf8("Defaulter report: Asha\nAmount due: ₹1,25,000.50\nDays overdue: 42\nSeverity: High"));
    EXPECT_EQ(reminderMessage("Asha", 2500),
              QString::fromUtf8("Dear Asha ji, this is a payment reminder from our shop. Your outstanding amount of "
                                "₹2,500 is overdue. Kindly arrange the payment at your earliest convenience. "
                                "Thank you."));
}

}  // namespace
