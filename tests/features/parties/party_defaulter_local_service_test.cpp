// A defaulter report end to end against the local service's demo shop: declared with one
// evidence image from a customer's ledger page, seen on the page, then edited to Settled.
#include "features/defaulters/defaulters.h"
#include "features/parties/ledger_cards.h"
#include "features/parties/parties.h"
#include "features/parties/party_ledger_page.h"

#include "support/demo_shop_window.h"
#include "support/encoded_image.h"
#include "support/overlay_controls.h"
#include "support/shown_window.h"

#include "state/defaulter_meta.h"
#include "state/party_store.h"
#include "ui/dropdown.h"
#include "ui/dropdown_menu.h"
#include "ui/fields/app_text_field.h"
#include "ui/inline_banner.h"
#include "ui/interactive.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::spinUntil;

// Runs one report through the real main window against the demo shop. SetUp opens the shop,
// installs a scripted file picker and builds the window. The test then drives the sheets with
// press, choose and inSheet, which look at the top overlay route of window->layer and so need the
// window to exist.
class DefaulterOnLocalService : public testing_support::DemoShopWindowTest {
protected:
    void SetUp() override
    {
        limits.upload = 20s;
        // When the shop does not open, files and window stay null, which is why the test asserts
        // on window before anything else.
        if (!openDemoShop())
            return;
        files = std::make_shared<testing_support::ScriptedFilePicker>();
        platform::setFilePicker(files);
        window = std::make_unique<MainWindow>(QSize(1400, 900));
    }

    static bool waitFor(const std::function<bool()>& done) { return spinUntil(done, 20s); }

    OverlayRoute* topRoute() const { return topOverlayRoute(window->layer); }

    template <typename T>
    T* inSheet(const QString& name) const
    {
        // Null means either no open route or no such child yet, so waitFor can poll this while a
        // sheet is still building.
        return topRoute() ? topRoute()->findChild<T*>(name) : nullptr;
    }

    // Must return void, because the gtest ASSERT macros return from the function they stand in.
    void press(const QString& label)
    {
        AppButton* button = nullptr;
        ASSERT_TRUE(waitFor([&] {
            // The button is looked up again on each poll, so one that appears late or becomes
            // actionable late is still found before the click.
            button = topOverlayButton(window->layer, label);
            return button && button->isVisible() && button->isActionable();
        })) << label.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void choose(DropdownField* field, const QString& label)
    {
        // indexOf gives -1 for an unknown label, and the next check stops before the menu is
        // opened.
        const int row = int(field->itemLabels().indexOf(label));
        ASSERT_GE(row, 0) << label.toStdString();
        QTest::mouseClick(field->frame(), Qt::LeftButton);
        ChoiceList* list = nullptr;
        ASSERT_TRUE(
            waitFor([&] { return (list = topRoute() ? topRoute()->findChild<ChoiceList*>() : nullptr) != nullptr; }));
        const QModelIndex index = list->model()->index(row, 0);
        // Item views take mouse events on their viewport, and visualRect is in viewport
        // coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        // The list was found through the top route, so it has to be closed before the next lookup
        // there.
        ASSERT_TRUE(waitFor([&] { return !field->isOpen(); }));
    }

    std::shared_ptr<testing_support::ScriptedFilePicker> files;
};

TEST_F(DefaulterOnLocalService, DeclareWithEvidenceFromTheLedgerThenSettle)
{
    ASSERT_NE(window, nullptr);
    PartyPtr customer;
    for (const PartyPtr& party : store->parties()) {
        if (party->kind == PartyKind::customer && !PartyStore::activeDefaulterOf(*store, party->id)) {
            customer = party;
            break;
        }
    }
    ASSERT_NE(customer, nullptr) << "the demo shop has a customer without a report";
    PartyOpeners openers;
    openers.declareDefaulter = parties::showDeclareDefaulterSheet;
    openers.editDefaulter = defaulters::showEditDefaulterSheet;
    // The layout makes the screen a child of window->widget, which then owns it.
    auto* screen = new PartyWorkspace(store, PartyKind::customer, customer->id, openers);
    (new QVBoxLayout(&window->widget))->addWidget(screen);
    parties::PartyLedgerPage* page = screen->ledgerPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->detailsCard()->notice()->isHidden());

    // Declare: the customer is chosen already.
    page->runMenu(QStringLiteral("defaulter"));
    press(QStringLiteral("Next"));
    auto* amount = inSheet<AppTextField>(QStringLiteral("declareAmount"));
    ASSERT_NE(amount, nullptr);
    // Typing into a filled field would add digits to the amount already there, so 4500 is entered
    // only when it is empty.
    if (amount->text().isEmpty())
        QTest::keyClicks(amount->editor(), QStringLiteral("4500"));
    press(QStringLiteral("Next"));
    // The answer is queued before the press, since the press is what asks the picker for a file.
    files->answer({{QStringLiteral("chat.png"), testing_support::encodedImage(8, 8, QColor(200, 40, 40), "PNG")}});
    press(QStringLiteral("Choose image"));
    ASSERT_TRUE(waitFor([&] { return inSheet<QWidget>(QStringLiteral("evidenceRow")) != nullptr; }));
    auto* confirm = inSheet<Interactive>(QStringLiteral("declareConfirm"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    press(QStringLiteral("Declare defaulter"));
    ASSERT_TRUE(waitFor([&] { return !window->layer->hasOpenRoute(); }));

    // This pointer is kept because its id finds the report again once it is no longer active.
    const DefaulterPtr report = PartyStore::activeDefaulterOf(*store, customer->id);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(DefaulterExtras::fromJson(report->raw).evidence.size(), 1);
    EXPECT_FALSE(page->detailsCard()->notice()->isHidden()) << "the page shows the report";
    EXPECT_TRUE(page->menuValues().contains(QStringLiteral("undefault")));

    // Edit it to Settled.
    page->runMenu(QStringLiteral("defaulter"));
    // The menu value that opened the declare sheet now leads to the edit sheet, as the customer
    // has an active report.
    DropdownField* status = nullptr;
    ASSERT_TRUE(waitFor([&] { return (status = inSheet<DropdownField>(QStringLiteral("editStatus"))) != nullptr; }));
    // The field's label is "Resolved", while the status stored is "Settled".
    choose(status, QStringLiteral("Resolved"));
    press(QStringLiteral("Save changes"));
    ASSERT_TRUE(waitFor([&] { return !window->layer->hasOpenRoute(); }));
    EXPECT_EQ(PartyStore::activeDefaulterOf(*store, customer->id), nullptr);
    bool settled = false;
    // A settled report is no longer active but stays in the store's list, so it is matched by id
    // there.
    for (const DefaulterPtr& held : store->defaulters())
        settled = settled || (held->id == report->id && held->status == QLatin1String("Settled"));
    EXPECT_TRUE(settled);
    EXPECT_TRUE(page->detailsCard()->notice()->isHidden());
}

}  // namespace
