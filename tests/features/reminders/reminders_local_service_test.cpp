// The reminder road end to end against the local service program and its demo shop: create a
// reminder with an internal note through the form, send it, mark it done and reopen it from its
// detail sheet; the note survives a reload.
#include "features/reminders/reminder_detail.h"
#include "features/reminders/reminder_form.h"
#include "features/reminders/reminders.h"

#include "core/detached_task.h"
#include "support/demo_shop_window.h"
#include "support/overlay_controls.h"
#include "support/shown_window.h"

#include "state/reminder_service.h"
#include "ui/detail_row.h"
#include "ui/fields/app_text_field.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::runSync;
using testing_support::spinUntil;

// Takes one reminder through creation, sending, completion and reopening in a real window, with a
// running service behind the store. SetUp() opens the demo shop and then the window; press() waits
// for a button in the top overlay and clicks it. After each action the test polls the store
// through withNote() and statusOf() until the service's result shows there. The steps build on
// each other, so each one is awaited before the next press.
class RemindersOnLocalService : public testing_support::DemoShopWindowTest {
protected:
    void SetUp() override
    {
        // On failure `window` stays null, which the test checks before anything else.
        if (!openDemoShop())
            return;
        // Longer than the 20 seconds a single wait may take.
        AppToast::setLifetime(60s);
        window = std::make_unique<MainWindow>(QSize(1400, 900));
    }

    static bool waitFor(const std::function<bool()>& done) { return spinUntil(done, 20s); }

    AppButton* overlayButton(const QString& label) const { return topOverlayButton(window->layer, label); }

    // Reports a button that never came as false and leaves the failing to the caller's
    // ASSERT_TRUE, which then stops the test at that step.
    bool press(const QString& label)
    {
        if (!waitFor([&] { return overlayButton(label) != nullptr; }))
            return false;
        QTest::mouseClick(overlayButton(label), Qt::LeftButton);
        return true;
    }

    // The note serves as the key for finding the new reminder, whose id the test cannot know
    // beforehand. Null when no reminder carries it.
    ReminderPtr withNote(const QString& note) const
    {
        for (const ReminderPtr& reminder : store->reminders()) {
            if (ReminderService::metaFor(*reminder).note == note)
                return reminder;
        }
        return nullptr;
    }

    ReminderStatus statusOf(const QString& id) const
    {
        for (const ReminderPtr& reminder : store->reminders()) {
            if (reminder->id == id)
                return ReminderService::metaFor(*reminder).status;
        }
        // An id the store does not hold also reads as pending; the search by note after the final
        // refresh is what shows the reminder is still there.
        return ReminderStatus::pending;
    }
};

TEST_F(RemindersOnLocalService, CreateSendCompleteAndReopenKeepTheNote)
{
    ASSERT_NE(window, nullptr);
    PartyPtr party;
    for (const PartyPtr& candidate : store->parties()) {
        if (candidate->kind == PartyKind::customer && !candidate->phone.trimmed().isEmpty()) {
            party = candidate;
            break;
        }
    }
    ASSERT_NE(party, nullptr) << "the demo shop has a customer with a phone";
    const QString note = QStringLiteral("Ring the shop bell twice");

    // Create, with a note.
    runDetached(reminders::showReminderForm(&window->widget, store), QStringLiteral("test form"));
    reminders::ReminderFormBody* form = nullptr;
    ASSERT_TRUE(waitFor([&] {
        const auto routes = window->layer->openRoutes();
        // last() must not be called on an empty list, so no open route gives null and the wait
        // goes on.
        form = routes.isEmpty() ? nullptr : routes.last()->findChild<reminders::ReminderFormBody*>();
        return form != nullptr;
    }));
    form->setParty(party);
    QTest::keyClicks(form->noteField()->editor(), note);
    ASSERT_TRUE(press(QStringLiteral("Create reminder")));
    // The sheet closes once saving is over, so the store is read only after this.
    ASSERT_TRUE(waitFor([&] { return !window->layer->hasOpenRoute(); }));
    const ReminderPtr created = withNote(note);
    ASSERT_NE(created, nullptr) << "the service kept the note";
    // Later steps look the reminder up by id and so read the store's current object, not this one.
    const QString id = created->id;
    // No title was typed; this is the one filled in by the party pick.
    EXPECT_EQ(ReminderService::metaFor(*created).title, QStringLiteral("Payment reminder for ") + party->name);

    // Send, complete and reopen from the detail sheet.
    runDetached(reminders::showReminderDetail(&window->widget, store, id, {}), QStringLiteral("test detail"));
    // Two presses: the first, on the sheet, opens a confirmation, whose own button does the
    // sending. Marking as done below works the same way.
    ASSERT_TRUE(press(QStringLiteral("Send Reminder Now")));
    ASSERT_TRUE(press(QStringLiteral("Send Reminder")));
    ASSERT_TRUE(waitFor([&] { return statusOf(id) == ReminderStatus::sent; }));
    ASSERT_TRUE(press(QStringLiteral("Mark as Done")));
    ASSERT_TRUE(press(QStringLiteral("Mark Done")));
    // Done is stored as the cancelled status.
    ASSERT_TRUE(waitFor([&] { return statusOf(id) == ReminderStatus::cancelled; }));
    ASSERT_TRUE(press(QStringLiteral("Reopen")));
    ASSERT_TRUE(waitFor([&] { return statusOf(id) == ReminderStatus::pending; }));

    // The note is still the service's after a reload, and the sheet shows it.
    runSync(store->refresh());
    ASSERT_NE(withNote(note), nullptr);
    // The detail sheet has stayed open through all the steps and the refresh, so it is the last
    // route.
    auto* body = window->layer->openRoutes().last()->findChild<reminders::ReminderDetailBody*>();
    ASSERT_NE(body, nullptr);
    auto* row = body->content()->findChild<DetailRow*>(QStringLiteral("detailNote"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->valueWidget()->text(), note);
}

}  // namespace
