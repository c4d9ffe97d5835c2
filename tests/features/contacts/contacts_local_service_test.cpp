// The import's main road against the local service's demo shop: the sample contacts as
// customers, then the same list again.
#include "features/contacts/party_import_page.h"
#include "features/contacts/sample_contacts.h"
#include "support/demo_shop_window.h"
#include "support/gtest_printers.h"
#include "support/shown_window.h"
#include "support/toast_texts.h"
#include "ui/app_button.h"
#include "ui/fields/app_text_field.h"

namespace {

using testing_support::spinUntil;
using testing_support::toastMessages;

// Runs the import page against the local service instead of scripted answers. The test opens the
// demo shop, previews the sample contacts, imports them as customers and waits until the model is
// no longer importing, then reads the store for the result. A second preview of the same sample
// relies on the first import having reached the store, so the two halves cannot be swapped.
class ContactsOnLocalService : public testing_support::DemoShopWindowTest {
protected:
    // The window goes first because its page works on the store that the base class tears down.
    // The toast lifetime is shared by the whole process, so it is put back for later tests.
    void TearDown() override
    {
        closeWindow();
        AppToast::setLifetime(AppToast::defaultLifetime);
        DemoShopWindowTest::TearDown();
    }

    // Wording only, without names. A row with no error stands as ready.
    QStringList statuses(const contacts::PartyImportPage& page) const
    {
        QStringList out;
        for (const contacts::ImportCandidate& c : page.model().candidates())
            out.append(c.error.value_or("Ready to import"));
        return out;
    }
};

TEST_F(ContactsOnLocalService, ImportsTheSampleAsCustomersAndThenFindsThemTaken)
{
    ASSERT_TRUE(openDemoShop());
    // Keeps the success toast alive until it is read, however long the import takes.
    AppToast::setLifetime(std::chrono::seconds(60));
    // The shop has parties of its own, so the import is measured as a difference.
    const qsizetype before = store->parties().size();
    window = std::make_unique<MainWindow>();
    auto* page = new contacts::PartyImportPage(store, &window->widget);
    page->resize(1180, 900);
    page->show();

    page->sampleButton()->activate();
    const QString ready = QStringLiteral("Ready to import");
    // Three of the twelve rows are refused, which leaves the nine that the toast and the store
    // must show.
    ASSERT_EQ(statuses(*page),
              (QStringList{ready, ready, ready, ready, ready, "Enter a 10 digit phone number", ready, ready, ready,
                           "Repeated in this list", "Opening balance must be zero or more", ready}));
    page->importButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return !page->model().importing(); }, std::chrono::seconds(30)));
    EXPECT_EQ(toastMessages(ToastTone::success), QStringList{"9 added, 0 duplicates skipped"});
    EXPECT_EQ(store->parties().size(), before + 9);
    // Stays null when no party has the name, and the assertion below then stops before it is used.
    PartyPtr sunita;
    for (const PartyPtr& party : store->parties())
        if (party->name == "Sunita Sharma")
            sunita = party;
    ASSERT_NE(sunita, nullptr);
    EXPECT_EQ(sunita->kind, PartyKind::customer);
    EXPECT_EQ(sunita->phone, "9812345602");
    EXPECT_EQ(sunita->opening, 1500);

    // The same list again: every number that went in is taken now, nothing is selected.
    page->sampleButton()->activate();
    // The row that was repeated in the list now reads as taken, because the check against the
    // store comes before the check against the list itself.
    const QString taken = QStringLiteral("Already in customers");
    EXPECT_EQ(statuses(*page),
              (QStringList{taken, taken, taken, taken, taken, "Enter a 10 digit phone number", taken, taken, taken,
                           taken, "Opening balance must be zero or more", taken}));
    EXPECT_EQ(page->model().selectedCount(), 0);
    EXPECT_FALSE(page->importButton()->isActionable());
}

}  // namespace
