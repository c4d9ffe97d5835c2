// The payment reminder built from the balance opens only while the customer owes the shop: from
// the party page's "Send reminder", WhatsApp's "Send payment reminder" and the customers list's
// row action alike. A customer with an advance or at 0 gets the info toast "%1 owes you nothing."
// in the language shown, and nothing opens.
#include "features/parties/parties.h"
#include "features/parties/party_ledger_page.h"
#include "features/parties/party_list_view.h"
#include "features/parties/send_reminder_dialog.h"
#include "features/parties/whatsapp_options.h"

#include "screen_fixture.h"
#include "support/scoped_language.h"
#include "support/toast_texts.h"

#include "state/party_store.h"
#include "ui/fields/app_text_field.h"
#include "ui/table/app_table.h"
#include "ui/table/table_view.h"

#include <QVBoxLayout>

namespace parties_test {
namespace {

using namespace parties;
using testing_support::toastMessages;

// Opens the reminder in three ways for customers with a negative, a zero and a positive balance,
// and looks at what came up each time. SetUp loads the customers and puts the dialog functions
// into openers, which each view receives. The from... methods build a view through place() and
// press its control with simulated clicks; the test body then checks the window's overlay layer,
// the toasts and the request count. All cases share one window, so clear() has to run after each
// before the next view is placed.
class ReminderOpeners : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        serveList("/customers", "customers",
                  {QJsonArray{
                      // The shop owes her ₹500: "You owe this customer".
                      obj(R"({"_id": "k1", "name": "Kavita Joshi", "phone": "9822000001", "balance": -500})"),
                      obj(R"({"_id": "k2", "name": "Sunil Patil", "phone": "9822000002", "balance": 0})"),
                      obj(R"({"_id": "k3", "name": "Anil Jadhav", "phone": "9822000003", "balance": 3336.5})"),
                  }});
        // The test dereferences partyFor() for these ids, so the customers must be in the store
        // before it begins.
        runSync(store->refresh());
        // The name is part of the reminder text the test compares word for word.
        store->setBusinessName(QStringLiteral("Corner Stores"));
        openers.sendReminder = showSendReminderDialog;
        openers.whatsApp = showWhatsAppOptions;
        host = new QWidget(&w.widget);
        auto* layout = static_cast<QVBoxLayout*>(w.widget.layout());
        if (!layout)
            layout = new QVBoxLayout(&w.widget);
        layout->addWidget(host);
        // place() adds views to host->layout(), which would be null without this.
        new QVBoxLayout(host);
    }

    // Adding the view to the layout makes it a child of host. Host then owns it, and clear() finds
    // it there among the direct children.
    template <typename View>
    View* place(View* view)
    {
        host->layout()->addWidget(view);
        QCoreApplication::processEvents();
        return view;
    }

    // Clicks a control once it is laid out.
    static void click(QWidget* control)
    {
        ASSERT_NE(control, nullptr);
        // mouseClick aims at the middle of the widget, so the control needs a real size first. A
        // failed assertion returns from click() alone; the caller carries on.
        ASSERT_TRUE(spinUntil([&] { return control->isVisible() && !control->size().isEmpty(); }));
        QTest::mouseClick(control, Qt::LeftButton);
    }

    // The party page's "Send reminder".
    void fromThePage(const QString& partyId)
    {
        auto* page = place(new PartyLedgerPage(
            store, partyId, [] {}, openers));
        click(page->findChild<AppButton*>(QStringLiteral("balanceReminder")));
    }

    // WhatsApp's "Send payment reminder", on the party page's WhatsApp button.
    void fromWhatsApp(const QString& partyId)
    {
        auto* page = place(new PartyLedgerPage(
            store, partyId, [] {}, openers));
        click(page->findChild<AppButton*>(QStringLiteral("balanceWhatsApp")));
        // The options are an overlay of their own, so the row is looked up in the top route and
        // not in the page. For a customer who owes nothing the test later expects no open route,
        // so this overlay has to be gone by then too.
        ASSERT_NE(openOverlayBody<OptionRow>(w.layer), nullptr);
        click(topOverlayRoute(w.layer)->findChild<OptionRow*>(QStringLiteral("optionReminder")));
    }

    // The customers list's row action "Send reminder".
    void fromTheList(const QString& partyId)
    {
        auto* workspace = place(new PartyWorkspace(store, PartyKind::customer, std::nullopt, openers));
        AppTable<PartyRow>* table = workspace->listView()->table();
        int action = -1;
        for (int i = 0; i < table->actionSpecs().size(); ++i) {
            // The source text stays English whatever language is shown, so the action is also
            // found in the Hindi and Marathi cases.
            if (table->actionSpecs()[i].tooltip.source() == QStringLiteral("Send reminder"))
                action = i;
        }
        ASSERT_GE(action, 0);
        int row = -1;
        for (int i = 0; i < table->rows().size(); ++i) {
            if (table->rowAt(i).party->id == partyId)
                row = i;
        }
        ASSERT_GE(row, 0);
        // The click goes to a point inside the viewport, the centre of the action's rectangle,
        // which means nothing while that rectangle is still empty.
        ASSERT_TRUE(spinUntil([&] { return table->view()->isVisible() && !table->actionRect(row, action).isEmpty(); }));
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, table->actionRect(row, action).center());
    }

    // What is left of one case: the overlays closed, the views gone, no toast.
    void clear()
    {
        closeAllOverlays(w);
        ASSERT_TRUE(spinUntil([&] { return w.widget.findChildren<OverlayRoute*>().isEmpty(); }));
        // Direct children only: deleting a view deletes its descendants too, and a full list would
        // then hold dangling pointers.
        for (QWidget* view : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete view;
        // A toast left here would end the next case's wait at once, with the wrong customer or
        // language.
        clearToasts();
    }

    PartyOpeners openers;
    QWidget* host = nullptr;
};

TEST_F(ReminderOpeners, EachOpenerSendsAReminderOnlyWhileTheCustomerOwes)
{
    struct Opener {
        const char* name;
        std::function<void(const QString&)> open;
    };
    const Opener kOpeners[] = {{"the party page's Send reminder", [this](const QString& id) { fromThePage(id); }},
                               {"WhatsApp's Send payment reminder", [this](const QString& id) { fromWhatsApp(id); }},
                               {"the customers list's Send reminder", [this](const QString& id) { fromTheList(id); }}};
    struct Owing {
        const char* partyId;
        const char* language;
        // The toast, or none when the dialog opens.
        std::optional<QString> toast;
    };
    // Zero is listed beside the negative balance because it is the boundary: owing starts above
    // it. With three openers these eight rows make 24 runs.
    const Owing kOwing[] = {
        {"k1", "en", QStringLiteral("Kavita Joshi owes you nothing.")},
        {"k1", "hi", QStringLiteral("Kavita Joshi से आपको कुछ लेना नहीं है।")},
        {"k1", "mr", QStringLiteral("Kavita Joshi यांच्याकडून तुम्हाला काहीही येणे नाही.")},
        {"k2", "en", QStringLiteral("Sunil Patil owes you nothing.")},
        {"k2", "hi", QStringLiteral("Sunil Patil से आपको कुछ लेना नहीं है।")},
        {"k2", "mr", QStringLiteral("Sunil Patil यांच्याकडून तुम्हाला काहीही येणे नाही.")},
        {"k3", "en", std::nullopt},
        {"k3", "mr", std::nullopt},
    };
    // The balance of 3336.5 appears as ₹3337, rounded to whole rupees.
    const QString message = QStringLiteral(
        "Dear Anil Jadhav ji, this is a payment reminder from Corner Stores. Your outstanding amount of ₹3337 is "
        "overdue. Kindly arrange the payment at your earliest convenience. Thank you.");
    // The rule is checked on its own first, so a failure here points to the balance test and not
    // to an opener.
    EXPECT_FALSE(hasBalanceToRemind(*store, *store->partyFor(QStringLiteral("k1"))));
    EXPECT_FALSE(hasBalanceToRemind(*store, *store->partyFor(QStringLiteral("k2"))));
    EXPECT_TRUE(hasBalanceToRemind(*store, *store->partyFor(QStringLiteral("k3"))));

    for (const Opener& opener : kOpeners) {
        for (const Owing& owing : kOwing) {
            SCOPED_TRACE(std::string(opener.name) + ", " + owing.partyId + ", " + owing.language);
            // Set before the view is built and kept to the end of the iteration, so the view, the
            // toast and the clean-up all run in this language.
            testing_support::ScopedLanguage language(QString::fromLatin1(owing.language));
            opener.open(QString::fromLatin1(owing.partyId));
            if (owing.toast) {
                ASSERT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::info).isEmpty(); }));
                // Comparing the whole list also proves that a single info toast came up, not one
                // from each layer the click passed through.
                EXPECT_EQ(toastMessages(ToastTone::info), QStringList{*owing.toast});
                // Nothing opens: the toast is where the dialog would have been.
                EXPECT_FALSE(w.layer->hasOpenRoute());
                EXPECT_EQ(w.widget.findChild<SendReminderBody*>(), nullptr);
            } else {
                auto* body = openOverlayBody<SendReminderBody>(w.layer);
                ASSERT_NE(body, nullptr);
                EXPECT_EQ(body->messageField()->text(), message) << "the message is English in every language";
                EXPECT_TRUE(toastMessages(ToastTone::info).isEmpty());
            }
            EXPECT_EQ(count("POST", QStringLiteral("/reminders")), 0) << "nothing is sent by opening";
            clear();
        }
    }
}

}  // namespace
}  // namespace parties_test
