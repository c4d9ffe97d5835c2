/*
 * Feeds JSON literals to the functions that turn service answers into profile, ticket and
 * notification records, and compares the fields that come out. No service, session or store takes
 * part, so each test stands alone and needs no order. The inputs mix complete answers with
 * missing, null and wrongly typed values, because the rules differ by field: some fall back to a
 * default, some accept a number as text, and a few make the whole ticket fail with StateError.
 * Small tables cover the fixed mappings for tax rates, ticket statuses and category labels.
 */
#include "state/app_notice.h"
#include "core/state_error.h"
#include "state/business_profile.h"
#include "state/support_ticket.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using testing_support::obj;

TEST(BusinessProfile, MapsTheProfileAnswer)
{
    // Shared by all rows. Its phone and email are the fallbacks for a business that has none of
    // its own.
    const QJsonObject user = obj(R"({"name":"Asha","phone":"9876543210","email":"asha@example.com"})");
    struct Case {
        const char* business;
        std::function<void(const BusinessProfile&)> check;
    };
    // The rows go from an empty business, which shows the defaults, to a full one, whose own phone
    // and email win over the user's. The third checks the address: empty and null parts are
    // skipped, so "12 MG Road", "", null, "Pune" and "411001" join to "12 MG Road, Pune, 411001"
    // with no doubled commas.
    const Case cases[] = {
        {R"({})",
         [](const BusinessProfile& p) {
             EXPECT_EQ(p.businessName, QString());
             EXPECT_EQ(p.ownerName, QStringLiteral("Asha"));
             EXPECT_EQ(p.phone, QStringLiteral("9876543210"));  // the user's phone
             EXPECT_EQ(p.email, QStringLiteral("asha@example.com"));
             EXPECT_EQ(p.businessType, QStringLiteral("retail"));
             EXPECT_FALSE(p.gstEnabled);
             EXPECT_EQ(p.gstin, QString());
             EXPECT_EQ(p.defaultGstRate, 18);
             EXPECT_EQ(p.address, QString());
             EXPECT_FALSE(p.logo.has_value());
         }},
        {R"({"name":"Asha Stores","phone":"9000000001","type":"wholesale","email":"shop@example.com",
             "address":{"city":"Pune","pincode":411001},"logo":"https://cdn/logo.png","upiId":"asha@upi",
             "gst":{"enabled":true,"gstin":"27AAAAA0000A1Z5","defaultRate":12},
             "bankDetails":{"accountHolderName":"Asha","accountNumber":"123","ifsc":"SBIN0001","bankName":"SBI"}})",
         [](const BusinessProfile& p) {
             EXPECT_EQ(p.businessName, QStringLiteral("Asha Stores"));
             EXPECT_EQ(p.phone, QStringLiteral("9000000001"));
             EXPECT_EQ(p.businessType, QStringLiteral("wholesale"));
             EXPECT_EQ(p.email, QStringLiteral("shop@example.com"));
             // The pincode is a number in this row and text in the next; both must read the same.
             EXPECT_EQ(p.address, QStringLiteral("Pune, 411001"));
             EXPECT_TRUE(p.gstEnabled);
             EXPECT_EQ(p.gstin, QStringLiteral("27AAAAA0000A1Z5"));
             EXPECT_EQ(p.defaultGstRate, 12);
             EXPECT_EQ(p.upiId, QStringLiteral("asha@upi"));
             EXPECT_EQ(p.accountHolderName, QStringLiteral("Asha"));
             EXPECT_EQ(p.accountNumber, QStringLiteral("123"));
             EXPECT_EQ(p.ifsc, QStringLiteral("SBIN0001"));
             EXPECT_EQ(p.bankName, QStringLiteral("SBI"));
             EXPECT_EQ(p.logo, QStringLiteral("https://cdn/logo.png"));
         }},
        {R"({"address":{"line1":"12 MG Road","line2":"","state":null,"city":"Pune","pincode":"411001"}})",
         [](const BusinessProfile& p) { EXPECT_EQ(p.address, QStringLiteral("12 MG Road, Pune, 411001")); }},
        {R"({"address":"12 MG Road","gst":{"enabled":"true"}})",
         [](const BusinessProfile& p) {
             EXPECT_EQ(p.address, QString());  // only an object is read
             EXPECT_FALSE(p.gstEnabled);  // only exactly true
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.business);
        c.check(BusinessProfile::fromJson(user, obj(c.business)));
    }
}

TEST(GstRateBreakdown, SplitsTheRateInHalves)
{
    // Half of 18 is 9 and prints without decimals. Half of 5 is 2.5 and prints as "2.50", since a
    // half that is not whole gets two decimals. Zero still prints both parts.
    const std::pair<double, const char*> cases[] = {
        {18, "9% CGST + 9% SGST"},   {5, "2.50% CGST + 2.50% SGST"},   {0, "0% CGST + 0% SGST"},
        {28, "14% CGST + 14% SGST"}, {0.5, "0.25% CGST + 0.25% SGST"}, {12, "6% CGST + 6% SGST"},
    };
    for (const auto& [rate, expected] : cases)
        EXPECT_EQ(gstRateBreakdown(rate), QString::fromUtf8(expected)) << rate;
}

TEST(SupportTicket, ReadsTheServicesTicket)
{
    const SupportTicket ticket = SupportTicket::fromJson(obj(R"({
        "_id":"65f000000000000000000001","subject":"Bill","status":"in_progress",
        "createdAt":"2026-01-10T08:30:00Z","attachments":["https://cdn/a.png"],
        "replies":[{"sender":"admin","message":"Looking","createdAt":"2026-01-11T09:00:00Z"},
                   {"sender":"Admin","message":"Me"}]})"));
    EXPECT_EQ(ticket.displayId, QStringLiteral("65f000000000000000000001"));  // no ticket number
    EXPECT_EQ(ticket.serviceId, QStringLiteral("65f000000000000000000001"));
    // The literal has no category and no description: the first falls back to "other", the second
    // to an empty text.
    EXPECT_EQ(ticket.category, QStringLiteral("other"));
    EXPECT_EQ(ticket.description, QString());
    EXPECT_EQ(ticket.status, TicketStatus::inProgress);
    EXPECT_EQ(ticket.created, QDateTime(QDate(2026, 1, 10), QTime(8, 30), Qt::UTC));
    EXPECT_EQ(ticket.created.timeSpec(), Qt::UTC);  // kept in UTC
    EXPECT_EQ(ticket.attachments, QStringList{QStringLiteral("https://cdn/a.png")});
    ASSERT_EQ(ticket.replies.size(), 2);
    EXPECT_TRUE(ticket.replies[0].fromSupport);
    EXPECT_FALSE(ticket.replies[1].fromSupport);  // "Admin" is not "admin"
    // A reply without a time gets the start of 1970 in local time, while times read from the
    // service stay in UTC. Equality of two QDateTime values compares moments, so the time spec
    // needs its own check.
    EXPECT_EQ(ticket.replies[1].time, QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
    EXPECT_EQ(ticket.replies[1].time.timeSpec(), Qt::LocalTime);

    // Statuses are matched exactly, including case. Anything unknown or empty counts as open, so
    // an unexpected value does not make a ticket look finished.
    const std::pair<const char*, TicketStatus> statuses[] = {
        {"open", TicketStatus::open},   {"resolved", TicketStatus::resolved}, {"closed", TicketStatus::closed},
        {"CLOSED", TicketStatus::open}, {"pending", TicketStatus::open},      {"", TicketStatus::open},
    };
    for (const auto& [wire, status] : statuses)
        EXPECT_EQ(ticketStatusFromWire(QString::fromUtf8(wire)), status) << wire;

    // A ticket number, when there is one, is shown in place of the id. The id itself is required,
    // and replies must be a list if present, so both of the following inputs throw.
    EXPECT_EQ(SupportTicket::fromJson(obj(R"({"_id":"x","ticketNumber":"TKT-7"})")).displayId, QStringLiteral("TKT-7"));
    EXPECT_THROW(SupportTicket::fromJson(obj(R"({"ticketNumber":"TKT-7"})")), StateError);
    EXPECT_THROW(SupportTicket::fromJson(obj(R"({"_id":"x","replies":{}})")), StateError);
}

TEST(SupportTicket, CategoryLabelsMapToTheServicesValues)
{
    // Several labels may share one value, as the two billing ones do. A label without an entry,
    // such as "Defaulter Report Issue" or an empty text, becomes "other" and is not refused.
    const std::pair<const char*, const char*> cases[] = {
        {"Payment Issue", "billing"},        {"Bill / Invoice Problem", "billing"},
        {"Technical Bug", "technical"},      {"Feature Request", "feature_request"},
        {"Account / Login", "account"},      {"General Inquiry", "other"},
        {"Defaulter Report Issue", "other"}, {"", "other"},
    };
    for (const auto& [label, category] : cases)
        EXPECT_EQ(ticketCategoryForLabel(QString::fromUtf8(label)), QString::fromUtf8(category)) << label;
}

TEST(AppNotice, ReadsTheServicesNotification)
{
    // Passed in and not read from the clock, so the fallback for a notification without a time can
    // be checked exactly.
    const QDateTime loadedAt(QDate(2026, 1, 15), QTime(10, 0));
    const AppNotice notice =
        AppNotice::fromJson(obj(R"({"_id":"n1","title":"Paid","type":"payment_received","isRead":true,
                  "createdAt":"2026-01-10T08:30:00Z","data":{"customerId":"c1","billId":42}})"),
                            loadedAt);
    EXPECT_EQ(notice.type, NoticeType::paymentReceived);
    EXPECT_TRUE(notice.read);
    EXPECT_EQ(notice.body, QString());
    // This compares the moment, not the zone: 08:30 UTC equals the same moment held in local time.
    // The conversion is checked separately on the next line.
    EXPECT_EQ(notice.created, QDateTime(QDate(2026, 1, 10), QTime(8, 30), Qt::UTC));
    EXPECT_EQ(notice.created.timeSpec(), Qt::LocalTime);  // shown in local time
    EXPECT_EQ(notice.customerId, QStringLiteral("c1"));
    // Ids may arrive as numbers; 42 becomes the text "42".
    EXPECT_EQ(notice.billId, QStringLiteral("42"));
    EXPECT_FALSE(notice.supplierId.has_value());

    // Each field here needs its fallback: the type is unknown, the read flag is text and not a
    // boolean, and the time is missing. The notification is still shown, as an unread system one
    // dated to the load.
    const AppNotice bare = AppNotice::fromJson(obj(R"({"_id":"n2","isRead":"true","type":"promo"})"), loadedAt);
    EXPECT_EQ(bare.type, NoticeType::system);
    EXPECT_EQ(noticeTypeLabel(bare.type), QStringLiteral("System"));
    EXPECT_FALSE(bare.read);
    EXPECT_EQ(bare.created, loadedAt);
    EXPECT_EQ(AppNotice::fromJson(obj(R"({"createdAt":"2026-01-10T08:30:00"})"), loadedAt).created,
              QDateTime(QDate(2026, 1, 10), QTime(8, 30)));  // no zone: local
}
