// The import page over the scripted shop: preview and the kind switch, the selection under a
// search, the notice of an unmatched quote, and imports with their bodies, toasts and failures.
#include "contacts_fixture.h"

#include "features/contacts/sample_contacts.h"
#include "ui/empty_state.h"
#include "ui/page_header.h"
#include "ui/table/table_view.h"
#include "ui/tr.h"
#include "support/detached_tasks.h"

namespace state_test {
namespace {

// Drives the import page through its own buttons and fields and checks each step in three places:
// the model, what the page shows, and the requests the scripted service received. A preview fills
// the model from the pasted text and the store's parties, and the kind, the search and the clicks
// then act on that model. A successful import reloads the store and previews again, so imported
// rows come back as taken; a failed one leaves the preview alone. The service's answers are set
// per test, before the import starts.
TEST_F(ImportPageTest, TheSampleShowsEveryOutcomeAndAKindSwitchChecksAgain)
{
    EXPECT_EQ(page->table()->emptyState()->titleLabel()->english(), "No contacts loaded yet");
    EXPECT_TRUE(badges().isEmpty());
    EXPECT_FALSE(page->importButton()->isActionable());

    page->sampleButton()->activate();
    EXPECT_EQ(page->sourceField()->text(), contacts::sampleContacts());
    // Row 3 repeats the fixture customer's number and row 7 the supplier's. Only the first is
    // refused here, because numbers are checked against parties of the chosen kind.
    const QStringList asCustomers{
        "Ramesh Kumar: Ready to import",
        "Sunita Sharma: Ready to import",
        "Anil Verma: Already in customers",
        "Gupta Wholesale Traders: Ready to import",
        "Priya Nair: Ready to import",
        "Mohan Lal: Enter a 10 digit phone number",
        "Shree Packaging Works: Ready to import",
        "Kavita Joshi: Ready to import",
        "Farhan Sheikh: Ready to import",
        "Ramesh Kumar: Repeated in this list",
        "Deepak Patil: Opening balance must be zero or more",
        "Balaji Paper Mart: Ready to import",
    };
    EXPECT_EQ(statuses(), asCustomers);
    // 8 + 2 + 2 = 12 rows. The second badge counts both kinds of duplicate, the one already in the
    // shop and the one repeated in the list.
    EXPECT_EQ(badges(), (QStringList{"8 ready", "2 already added", "2 need fixing"}));
    EXPECT_EQ(page->importButton()->label(), "Import (8)");
    EXPECT_EQ(page->header()->titleLabel()->english(), "Import customers");

    // The customer's number is free among suppliers, the supplier's is not; the text stays.
    chooseKind(PartyKind::supplier);
    EXPECT_EQ(page->header()->titleLabel()->english(), "Import suppliers");
    // Only the two rows that match fixture parties change places. Ones that fail for their own
    // content fail for either kind.
    QStringList asSuppliers = asCustomers;
    asSuppliers[2] = "Anil Verma: Ready to import";
    asSuppliers[6] = "Shree Packaging Works: Already in suppliers";
    EXPECT_EQ(statuses(), asSuppliers);
    EXPECT_EQ(page->sourceField()->text(), contacts::sampleContacts());

    // A store notification neither re-checks nor touches the text.
    store->notifyListeners();
    EXPECT_EQ(statuses(), asSuppliers);
    EXPECT_EQ(page->sourceField()->text(), contacts::sampleContacts());

    page->clearButton()->activate();
    EXPECT_TRUE(page->sourceField()->text().isEmpty());
    EXPECT_TRUE(page->model().candidates().isEmpty());
    EXPECT_TRUE(badges().isEmpty());
    // Clearing empties the list but leaves the chosen kind.
    EXPECT_EQ(page->model().kind(), PartyKind::supplier);
    // Without a preview a kind switch checks nothing.
    chooseKind(PartyKind::customer);
    EXPECT_FALSE(page->model().previewed());
}

// Table rows and model positions differ as soon as a search is active, and this test moves between
// the two.
TEST_F(ImportPageTest, SelectAllActsOnVisibleReadyRowsAndTheBadgesIgnoreTheSearch)
{
    page->sampleButton()->activate();
    // Ready rows start out selected, so the button offers the opposite at once.
    EXPECT_EQ(page->selectAllButton()->label(), "Deselect all");

    search("ramesh");
    // The two rows are positions 0 and 9 of the sample, and the second is the repeat.
    EXPECT_EQ(shownNames(), (QStringList{"Ramesh Kumar", "Ramesh Kumar"}));
    EXPECT_EQ(badges(), (QStringList{"8 ready", "2 already added", "2 need fixing"}));
    // Still "Deselect all", because the refused repeat is left out of the question.
    EXPECT_EQ(page->selectAllButton()->label(), "Deselect all");
    page->selectAllButton()->activate();
    // Only the visible ready row left the selection; the hidden ones stay and still count.
    EXPECT_EQ(selectedNames().size(), 7);
    EXPECT_FALSE(selectedNames().contains("Ramesh Kumar"));
    EXPECT_EQ(page->selectAllButton()->label(), "Select all");
    EXPECT_EQ(page->importButton()->label(), "Import (7)");

    // The checkbox and a click on the row both toggle a ready row; a refused row stays out.
    auto* viewport = page->table()->view()->viewport();
    // Table row 0 is model position 0 in this search. Its checkbox puts the row back into the
    // selection.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, page->table()->checkRect(0, 0).center());
    EXPECT_TRUE(page->model().isSelected(0));
    // 300 pixels to the right of the checkbox lies in the row itself, and this second toggle takes
    // it out again.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, page->table()->checkRect(0, 0).center() + QPoint(300, 0));
    EXPECT_FALSE(page->model().isSelected(0));
    // Table row 1 is model position 9, the repeat, so the check below uses 9 and not 1.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, page->table()->checkRect(1, 0).center() + QPoint(300, 0));
    EXPECT_FALSE(page->model().isSelected(9));

    search("mohan");
    // The only match is refused, which leaves the button nothing to act on.
    EXPECT_FALSE(page->selectAllButton()->isActionable());
    search("nobody");
    EXPECT_TRUE(shownNames().isEmpty());
    EXPECT_EQ(page->table()->emptyState()->titleLabel()->english(), "No matching contacts");
    // A search of blanks counts as no search, so all twelve rows return and the empty-state title
    // goes back to the one for an unfiltered list.
    search("  ");
    EXPECT_EQ(shownNames().size(), 12);
    EXPECT_EQ(page->table()->emptyState()->titleLabel()->english(), "No contacts with phone numbers found.");
}

TEST_F(ImportPageTest, AnUnmatchedQuoteEmptiesTheTableUntilTheNextGoodPreview)
{
    // A good preview comes first so that there is a row for the broken one to remove.
    paste("Ravi,9812345601\n");
    ASSERT_EQ(statuses(), (QStringList{"Ravi: Ready to import"}));
    // The open quote runs on over the line break, so Asha's line, which is fine by itself, is lost
    // with it.
    paste("Ravi,\"9812345601\nAsha,9812345602");
    EXPECT_TRUE(page->table()->rows().isEmpty());
    // The page returns to its state before any preview, not to that of a preview without rows.
    EXPECT_EQ(page->table()->emptyState()->titleLabel()->english(), "No contacts loaded yet");
    EXPECT_TRUE(badges().isEmpty());
    EXPECT_TRUE(page->messageLabel()->isVisibleTo(page));
    EXPECT_EQ(page->messageLabel()->english(),
              "The list has an unmatched quote. Check the CSV text and preview again.");

    // A header alone is a valid list with no contacts. The message goes, the title speaks of an
    // empty result, and the ready badge appears even at zero while the other two stay hidden.
    paste("name,phone\n");
    EXPECT_FALSE(page->messageLabel()->isVisibleTo(page));
    EXPECT_EQ(page->table()->emptyState()->titleLabel()->english(), "No contacts with phone numbers found.");
    EXPECT_EQ(badges(), (QStringList{"0 ready"}));
}

// The selected rows go in text order with the kind's path and opening type; the reload and the
// new preview show them taken.
TEST_F(ImportPageTest, ImportSendsTheSelectedRowsAndPreviewsAgain)
{
    // The opening type follows the kind: a customer's balance is sent as credit and a supplier's
    // as debit.
    const struct {
        PartyKind kind;
        QString path;
        QString openingType;
        QString taken;
    } cases[] = {
        {PartyKind::customer, "/customers/bulk", "credit", "Already in customers"},
        {PartyKind::supplier, "/suppliers/bulk", "debit", "Already in suppliers"},
    };
    // One page and one shop serve both passes. The same numbers are free again in the second,
    // since customers and suppliers are checked apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        chooseKind(c.kind);
        // The phone loses its country code and blanks, the note its outer blanks, and "250.5" is
        // sent as the number 250.5. An empty balance is sent as 0 and an empty note as an empty
        // text.
        paste("name,phone,opening balance,note\n"
              "Asha,+91 90000 00001,250.5,  first  \n"
              "Bad,123,,\n"
              "Ravi,9000000002,,\n"
              "Kiran,9000000003,,\n");
        // Kiran is left out.
        QTest::mouseClick(page->table()->view()->viewport(), Qt::LeftButton, {},
                          page->table()->checkRect(3, 0).center());
        // Three of the four rows are ready and selected, and the click removes one, leaving two.
        ASSERT_EQ(page->importButton()->label(), "Import (2)");
        runImport();

        // Filtered by path, so the second pass also finds one body and not the first pass's
        // request.
        const QList<QJsonObject> bodies = bulkBodies(c.path);
        ASSERT_EQ(bodies.size(), 1);
        EXPECT_EQ(bodies[0],
                  (QJsonObject{{"items",
                                QJsonArray{
                                    QJsonObject{{"name", "Asha"},
                                                {"phone", "9000000001"},
                                                {"openingBalance", 250.5},
                                                {"openingBalanceType", c.openingType},
                                                {"notes", "first"}},
                                    QJsonObject{{"name", "Ravi"},
                                                {"phone", "9000000002"},
                                                {"openingBalance", 0},
                                                {"openingBalanceType", c.openingType},
                                                {"notes", ""}},
                                }}}));
        // value(0) gives an empty text when there is no toast, so a missing one fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(toastMessages(ToastTone::success).value(0), "2 added, 0 duplicates skipped");
        EXPECT_EQ(AppToast::items().value(0).title.shown(), "Import complete");
        EXPECT_EQ(statuses(),
                  (QStringList{"Asha: " + c.taken, "Bad: Enter a 10 digit phone number", "Ravi: " + c.taken,
                               "Kiran: Ready to import"}));
        // Kiran was left out by hand, but the new preview selects every ready row afresh. Asha and
        // Ravi are refused now and cannot be selected.
        EXPECT_EQ(selectedNames(), (QStringList{"Kiran"}));
        EXPECT_FALSE(page->model().importing());
        EXPECT_TRUE(page->previewButton()->isActionable());
        // The toasts of this pass must be gone before the next one reads the first toast.
        closeAllOverlays(*window);
    }
}

// Opening balances the service would refuse are refused on the page, worded as the money field
// words them, and never sent.
TEST_F(ImportPageTest, OpeningBalancesTheServiceRefusesAreShownAndNotSent)
{
    // The comma amount is quoted, otherwise its comma would split it into two fields.
    paste("name,phone,opening balance\n"
          "Three,9000000001,12.345\n"
          "Zeros,9000000002,12.3450\n"
          "Huge,9000000003,1000000000000.01\n"
          "Comma,9000000004,\"1,500\"\n"
          "Rupee,9000000005,₹500\n"
          "Half,9000000006,100.5\n"
          "Nil,9000000007,0\n");
    // The limit's message has its amount filled in here, where the model keeps message and amount
    // apart.
    const QStringList shown{"Enter at most two decimals",
                            "Enter at most two decimals",
                            "Cannot exceed ₹10,00,00,00,00,000",
                            "Opening balance must be zero or more",
                            "Opening balance must be zero or more",
                            "Ready to import",
                            "Ready to import"};
    QStringList cells;
    // Reads the table's cells, not the model: column 4 holds the status and column 3 the opening
    // balance.
    for (int row = 0; row < page->table()->rows().size(); ++row)
        cells.append(page->table()->cellFor(row, 4).text);
    EXPECT_EQ(cells, shown);
    // There is no badge for duplicates, because none were found.
    EXPECT_EQ(badges(), (QStringList{"2 ready", "5 need fixing"}));
    EXPECT_EQ(page->table()->cellFor(5, 3).text, "₹100.50");

    runImport();
    // Five of the seven rows were refused, so the body must hold just Half and Nil, in text order.
    const QList<QJsonObject> bodies = bulkBodies("/customers/bulk");
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0],
              (QJsonObject{{"items",
                            QJsonArray{
                                QJsonObject{{"name", "Half"},
                                            {"phone", "9000000006"},
                                            {"openingBalance", 100.5},
                                            {"openingBalanceType", "credit"},
                                            {"notes", ""}},
                                QJsonObject{{"name", "Nil"},
                                            {"phone", "9000000007"},
                                            {"openingBalance", 0},
                                            {"openingBalanceType", "credit"},
                                            {"notes", ""}},
                            }}}));
}

// Stops an import halfway by holding back the service's answer, checks what the page still allows,
// then lets it finish.
TEST_F(ImportPageTest, WhileImportingTheKindAndTheSourceActionsWait)
{
    serve("POST", "/customers/bulk",
          [this](const FakeRequest& request) { return createEverything(PartyKind::customer, request); });
    // Has to be in place before the import button is pressed, or the answer could arrive before
    // the checks that need an import under way.
    const auto hold = holdAnswers("POST", "/customers/bulk");
    paste("Asha,9000000001\nRavi,9000000002");
    page->importButton()->activate();
    ASSERT_TRUE(page->model().importing());
    // The count moves only when a chunk is answered, so it reads 0 of 2 while the first request
    // waits.
    EXPECT_EQ(page->importButton()->label(), "Importing 0/2...");
    EXPECT_TRUE(page->importButton()->isLoading());
    for (AppButton* b : {page->previewButton(), page->sampleButton(), page->clearButton(), page->selectAllButton()})
        EXPECT_FALSE(b->isActionable()) << b->objectName().toStdString();
    // The click is ignored: a switch here would check the rows again for another kind while they
    // are being sent as customers.
    chooseKind(PartyKind::supplier);
    EXPECT_EQ(page->model().kind(), PartyKind::customer);
    // The search still filters.
    search("asha");
    EXPECT_EQ(shownNames(), (QStringList{"Asha"}));

    hold->release();
    ASSERT_TRUE(spinUntil([&] { return !page->model().importing(); }));
    // The ignored switch must not take effect later either, neither in the path used nor in the
    // new preview.
    EXPECT_EQ(count("POST", "/suppliers/bulk"), 0);
    // Read from the model and not from the table, so the search for "asha" does not narrow it.
    EXPECT_EQ(statuses(), (QStringList{"Asha: Already in customers", "Ravi: Already in customers"}));
}

TEST_F(ImportPageTest, RefusedRowsEndInAnErrorToastWithTheirFirstThreeLines)
{
    const struct {
        QList<int> refused;
        QString toast;
    } cases[] = {
        {{0, 2}, "3 added, 0 duplicates skipped. Line 2: Enter a name.; Line 4: Enter a name."},
        {{0, 1, 2, 3, 4},
         "0 added, 1 duplicates skipped. Line 2: Enter a name.; Line 3: Enter a name.; Line 4: Enter a name."},
    };
    for (const auto& c : cases) {
        serve("POST", "/customers/bulk", [&c](const FakeRequest&) {
            QJsonArray results;
            // Index 4 is refused as "limit" and the others as "invalid"; both count as refusals.
            for (int i : c.refused)
                results.append(
                    QJsonObject{{"index", i}, {"status", i == 4 ? "limit" : "invalid"}, {"reason", "Enter a name."}});
            // A duplicate also has a reason, but it is counted as skipped and must not appear
            // among the listed lines.
            results.append(QJsonObject{{"index", 0}, {"status", "duplicate"}, {"reason", "Repeated in this list"}});
            // 5 - 2 = 3 in the first case and 5 - 5 = 0 in the second, where the summary then
            // reports one duplicate.
            const int created = 5 - int(c.refused.size());
            return FakeResponse::ok(
                QJsonObject{{"summary", QJsonObject{{"created", created}, {"duplicate", created == 0 ? 1 : 0}}},
                            {"results", results}});
        });
        // The same numbers can be pasted in both passes, because this answer adds no party to the
        // shop and the reload finds them still free.
        paste("name,phone\nA,9000000001\nB,9000000002\nC,9000000003\nD,9000000004\nE,9000000005");
        runImport();
        EXPECT_EQ(toastMessages(ToastTone::error), QStringList{c.toast});
        // Even with three contacts added, one refusal turns the single toast into an error.
        EXPECT_TRUE(toastMessages(ToastTone::success).isEmpty());
        closeAllOverlays(*window);
    }
}

// A failed chunk stops everything: no reload, the preview and its selection stay as they were.
TEST_F(ImportPageTest, AFailedOrUnreadableAnswerStopsWithoutReloading)
{
    // Answers that are refused or cannot be read. Two rows are sent, so the valid indexes are 0
    // and 1, and index 2 points at no row. A missing index has to be refused as well, since
    // reading it as 0 would blame the first row.
    const struct {
        const char* what;
        FakeResponse answer;
        QString toast;
    } cases[] = {
        {"refused", FakeResponse::refuse(409, "Send \"items\" as a list of 1 to 500 contacts."),
         "Send \"items\" as a list of 1 to 500 contacts."},
        {"no summary", FakeResponse::ok(QJsonObject{{"results", QJsonArray()}}),
         "The server returned an invalid response."},
        {"not an object", FakeResponse::ok(QJsonArray{1, 2}), "The server returned an invalid response."},
        {"index outside the chunk",
         FakeResponse::ok(
             QJsonObject{{"summary", QJsonObject{{"created", 1}}},
                         {"results", QJsonArray{QJsonObject{{"index", 2}, {"status", "invalid"}, {"reason", "x"}}}}}),
         "The server returned an invalid response."},
        {"index missing",
         FakeResponse::ok(QJsonObject{{"summary", QJsonObject{{"created", 1}}},
                                      {"results", QJsonArray{QJsonObject{{"status", "limit"}, {"reason", "x"}}}}}),
         "The server returned an invalid response."},
    };
    // Pasted once for all cases, which works only because each failure leaves the preview and the
    // selection as they were.
    paste("Asha,9000000001\nRavi,9000000002");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serve("POST", "/customers/bulk", c.answer);
        // Counted anew for each case, because opening the shop has already loaded the customers.
        const int reloads = count("GET", "/customers");
        runImport();
        EXPECT_EQ(toastMessages(ToastTone::error), QStringList{c.toast});
        EXPECT_EQ(count("GET", "/customers"), reloads);
        EXPECT_EQ(statuses(), (QStringList{"Asha: Ready to import", "Ravi: Ready to import"}));
        // Both rows are still selected, so the user can press the button again without another
        // preview.
        EXPECT_EQ(page->importButton()->label(), "Import (2)");
        EXPECT_TRUE(page->importButton()->isActionable());
        closeAllOverlays(*window);
    }
}

// Every chunk went through, but the reload failed: its failure is told and the preview stays.
TEST_F(ImportPageTest, AFailedReloadAfterTheLastChunkShowsItsFailureInsteadOfTheSummary)
{
    paste("Asha,9000000001\nRavi,9000000002");
    // Set after the fixture's own load has succeeded, so the refusal meets only the reload that
    // follows the import.
    serve("GET", "/customers", FakeResponse::refuse(503, "Try again in a minute."));
    runImport();
    // The chunk was sent once. A failing reload does not send the contacts a second time.
    EXPECT_EQ(count("POST", "/customers/bulk"), 1);
    EXPECT_EQ(toastMessages(ToastTone::error), QStringList{"Try again in a minute."});
    EXPECT_TRUE(toastMessages(ToastTone::success).isEmpty());
    // The rows are checked again only after a successful reload, so they keep their earlier
    // status.
    EXPECT_EQ(statuses(), (QStringList{"Asha: Ready to import", "Ravi: Ready to import"}));
}

// Leaving the section mid-import: the request still completes and the store reloads, and
// nothing is shown for a page that is gone.
TEST_F(ImportPageTest, APageClosedMidImportLetsTheImportEndQuietly)
{
    serve("POST", "/customers/bulk",
          [this](const FakeRequest& request) { return createEverything(PartyKind::customer, request); });
    // Holding the answer leaves time to delete the page while its request is under way.
    const auto hold = holdAnswers("POST", "/customers/bulk");
    paste("Asha,9000000001");
    // The fixture has loaded the customers already, so a reload can only be told from a count
    // taken before the import.
    const int reloads = count("GET", "/customers");
    page->importButton()->activate();
    // Waits until the request has reached the service. Deleting the page earlier might test an
    // import that was never sent.
    ASSERT_TRUE(spinUntil([&] { return count("POST", "/customers/bulk") == 1; }));
    delete page;
    // Keeps the fixture's pointer from referring to the deleted page. Deleting the widget has also
    // removed it from its parent, so the window will not delete it again.
    page = nullptr;
    hold->release();
    // Both parts are needed: the count rises when the reload's request arrives, and loading()
    // turns false only once the store is done with it.
    ASSERT_TRUE(spinUntil([&] { return count("GET", "/customers") > reloads && !store->loading(); }));
    // The import runs on without the page that started it, so it has to end before the absence of
    // toasts proves anything and before the store goes away.
    ASSERT_TRUE(testing_support::detachedTasksEnd());
    // The fixture's customer and supplier plus Asha.
    EXPECT_EQ(store->parties().size(), 3);
    EXPECT_TRUE(AppToast::items().isEmpty());
}

}  // namespace
}  // namespace state_test
