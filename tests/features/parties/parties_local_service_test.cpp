// The customer road end to end against the local service program and its demo shop: add a
// customer through the form with a photo, find it by phone, open its ledger, delete it.
#include "features/parties/parties.h"
#include "features/parties/party_form_sheet.h"
#include "features/parties/party_ledger_page.h"
#include "features/parties/party_list_view.h"

#include "support/demo_shop_window.h"
#include "support/encoded_image.h"
#include "support/overlay_controls.h"
#include "support/shown_window.h"

#include "ui/fields/app_search_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/overlay_route.h"
#include "ui/page_header.h"
#include "ui/segmented_tabs.h"
#include "ui/table/app_table.h"
#include "ui/table/table_view.h"
#include "ui/tr.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::spinUntil;

// Runs the party screens in a main window on a store that talks to a real service program. Only
// the file dialog is scripted. SetUp leaves `window` null when the demo shop can't be opened, so a
// test checks it before anything else.
class PartiesOnLocalService : public testing_support::DemoShopWindowTest {
protected:
    void SetUp() override
    {
        // Allows a real program 20 seconds for an answer or an upload.
        limits.json = 20s;
        limits.upload = 20s;
        if (!openDemoShop())
            return;
        files = std::make_shared<testing_support::ScriptedFilePicker>();
        // The form's photo button then gets its file from the script instead of a system dialog.
        platform::setFilePicker(files);
        // This is a setting shared by the whole process, changed through the reference it returns,
        // so TearDown has to put 500 ms back for later tests.
        parties::partyFormReleaseDelay() = 20ms;
        window = std::make_unique<MainWindow>(QSize(1400, 900));
    }

    void TearDown() override
    {
        parties::partyFormReleaseDelay() = 500ms;
        DemoShopWindowTest::TearDown();
    }

    // Waits as long as the request limits above, so a slow answer is not mistaken for a missing
    // one.
    static bool waitFor(const std::function<bool()>& done) { return spinUntil(done, 20s); }

    AppButton* overlayButton(const QString& label) const { return topOverlayButton(window->layer, label); }

    static void click(QWidget* control)
    {
        // A failed assertion ends just this helper, and the test itself goes on.
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(spinUntil([&] { return control->isVisible() && !control->size().isEmpty(); }));
        QTest::mouseClick(control, Qt::LeftButton);
    }

    std::shared_ptr<testing_support::ScriptedFilePicker> files;
};

TEST_F(PartiesOnLocalService, AddFindOpenAndDeleteACustomer)
{
    ASSERT_NE(window, nullptr);
    auto* screen = new PartyWorkspace(store, PartyKind::customer, std::nullopt, {});
    (new QVBoxLayout(&window->widget))->addWidget(screen);
    parties::PartyListView* list = screen->listView();
    // The checks compare with this count, so the test does not depend on how many customers the
    // demo shop has.
    const qsizetype before = list->table()->rows().size();
    ASSERT_GT(before, 0) << "the demo shop has customers";

    // Add, with a photo.
    click(list->addButton());
    ASSERT_TRUE(waitFor([&] { return overlayButton(QStringLiteral("Add Customer")) != nullptr; }));
    auto* body = window->layer->openRoutes().last()->findChild<parties::PartyFormBody*>();
    ASSERT_NE(body, nullptr);
    QTest::keyClicks(body->nameField()->editor(), QStringLiteral("Road Test Stores"));
    QTest::keyClicks(body->phoneField()->editor(), QStringLiteral("9123409876"));
    // The answer has to be ready before the click that asks for a file.
    files->answer({{QStringLiteral("face.png"), testing_support::encodedImage(8, 8, QColor(0, 128, 96), "PNG")}});
    click(body->photoButton());
    // The file's name on the form shows that the photo has been taken in, so the form is not sent
    // without it.
    ASSERT_TRUE(waitFor([&] { return body->photoLine()->text() == QStringLiteral("face.png"); }));
    click(overlayButton(QStringLiteral("Add Customer")));
    ASSERT_TRUE(waitFor([&] { return !window->layer->hasOpenRoute(); }));

    PartyPtr added;
    // The service gives out the id, so the new customer is looked up by the phone number typed
    // above.
    for (const PartyPtr& party : store->parties()) {
        if (party->phone == QStringLiteral("9123409876"))
            added = party;
    }
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->raw.value(QStringLiteral("avatar")).toString().isEmpty()) << "the photo was uploaded";
    EXPECT_EQ(list->table()->rows().size(), before + 1);

    // Find it by phone and open its ledger.
    list->searchField()->editor()->setFocus();
    // Typed with a space although the number was saved without one, so the search must look past
    // separators.
    QTest::keyClicks(list->searchField()->editor(), QStringLiteral("91234 09876"));
    ASSERT_EQ(list->table()->rows().size(), 1);
    EXPECT_EQ(list->table()->rows()[0].party->id, added->id);
    TableView* view = list->table()->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    ASSERT_NE(screen->ledgerPage(), nullptr);
    EXPECT_EQ(screen->ledgerPage()->header()->titleLabel()->english(), QStringLiteral("Road Test Stores"));
    // Index 1 is the reminders tab.
    EXPECT_EQ(screen->ledgerPage()->tabs()->countText(1), QStringLiteral("1")) << "the first reminder was scheduled";

    // Delete it from the page's menu: the list returns without it.
    screen->ledgerPage()->runMenu(QStringLiteral("delete"));
    ASSERT_TRUE(waitFor([&] { return overlayButton(QStringLiteral("Delete")) != nullptr; }));
    click(overlayButton(QStringLiteral("Delete")));
    // The workspace drops its ledger page when it goes back to the list.
    ASSERT_TRUE(waitFor([&] { return screen->ledgerPage() == nullptr; }));
    EXPECT_EQ(store->partyFor(added->id), nullptr);
    EXPECT_TRUE(list->table()->rows().isEmpty()) << "the search stays; nobody matches any more";
}

}  // namespace
