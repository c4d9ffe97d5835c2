// Payment reminders and sending them.
#include "checks.h"
#include "format.h"
#include "records.h"

namespace svc::records {

namespace {

// Checks reminders, fills their defaults and records the outcome of sending one. The send route
// marks a reminder "sent" when its party exists and has a phone number, and "failed" otherwise;
// both outcomes are stored and answered normally, with the reason for a failure in the reply. A
// sent reminder also stamps the customer's open defaulter reports.
void checkReminder(Ctx&, const json& body)
{
    expectObject(body, "party");
    expectNumber(body, "amount");
    checkTexts(body, {"title", "message", "scheduledAt", "sentAt", "note"});
    // The internal note is kept with the reminder; an update without the key keeps it.
    if (fmt::utf8Length(textOf(body, "note")) > 1000) {
        throw ApiError(400, "The note may hold at most 1,000 characters.", "VALIDATION");
    }
    expectOneOf(body, "status", {"pending", "sent", "failed", "cancelled"});
    expectOneOf(body, "type", {"payment", "follow_up", "whatsapp"});
    expectOneOf(body, "channel", {"app", "sms", "whatsapp", "email"});
    expectOneOf(body, "recurringInterval", {"daily", "weekly", "monthly"});
    expectBool(body, "isRecurring");
}

void prepareReminder(Ctx& ctx, json& rec, const json*)
{
    // Called for its checks alone: it throws when the party is missing, unknown or of the wrong
    // kind.
    requirePartyRef(ctx, rec, "reminder");
    checkNotNegative(rec, {"amount"});
    if (!rec.contains("status") || rec["status"].is_null()) {
        rec["status"] = "pending";
    }
    // Runs after the default status is set; a `sentAt` that came with the reminder is kept.
    if (rec["status"] == "sent" && (!rec.contains("sentAt") || rec["sentAt"].is_null())) {
        rec["sentAt"] = nowIso();
    }
}

}  // namespace

const Kind& remindersKind()
{
    static const Kind kind{"reminders", "reminder", "Reminder", {}, checkReminder, prepareReminder, nullptr, nullptr};
    return kind;
}

void registerReminderRoutes(Service& service)
{
    service.route("POST", R"(/reminders/([^/]+)/send)", Service::Access::Token, [](Ctx& ctx) -> json {
        json reminder = load(ctx, remindersKind(), ctx.match(1));
        // A reminder without a usable party gives an empty id, for which findParty returns
        // nothing, so it ends as failed and not as an error.
        std::string partyId = reminder.contains("party") && reminder["party"].is_object()
            ? refId(reminder["party"].value("partyId", json()))
            : std::string();
        auto party = findParty(ctx, partyId);
        json data;
        // Read once, so the reminder and the reports it touches carry the same time.
        std::string now = nowIso();
        if (!party) {
            data = {{"sent", false}, {"reason", "The party of this reminder no longer exists."}};
        } else if (trim(textOf(party->record, "phone")).empty()) {
            data = {{"sent", false}, {"reason", "No phone number on file"}};
        } else {
            data = {{"sent", true}};
        }
        if (data["sent"] == true) {
            reminder["status"] = "sent";
            reminder["sentAt"] = now;
            // A report may hold its customer as a bare id or as an object with `_id`; each path
            // finds one of the two forms.
            for (const char* path : {"$.customer", "$.customer._id"}) {
                for (auto report : ctx.store.findWhere(ctx.shop, "defaulters", path, partyId)) {
                    // Settled reports keep the time of their last reminder.
                    if (report.value("status", "") != "settled") {
                        report["lastReminderAt"] = now;
                        ctx.store.updateRecord(ctx.shop, "defaulters", report);
                    }
                }
            }
            ctx.notify("reminder", "Reminder sent", "A reminder was sent to " + textOf(party->record, "name") + ".",
                       partyLinks(*party));
        } else {
            reminder["status"] = "failed";
        }
        reminder["updatedAt"] = now;
        ctx.store.updateRecord(ctx.shop, "reminders", reminder);
        data["reminder"] = reminder;
        ctx.message = data["sent"] == true ? "Reminder sent." : "The reminder could not be delivered.";
        return data;
    });
}

}  // namespace svc::records
