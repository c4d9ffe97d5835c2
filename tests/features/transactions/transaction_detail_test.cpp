// The transaction detail sheet: it follows the store (a deletion elsewhere, a changed kind),
// shows the entry's direction, GST and items, deletes after asking, shares the receipt and
// opens the form over itself.
#include "transactions_shop_fixture.h"

#include "support/scoped_language.h"

#include "features/transactions/receipt_share.h"
#include "features/transactions/transaction_detail.h"
#include "features/transactions/transactions.h"
#include "ui/empty_state.h"
#include "ui/side_sheet.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tr.h"

#include <QLabel>

namespace transactions_test {
namespace {

using transactions::TransactionDetailBody;

// Seeds a shop with four entries, one per situation the tests need: 1 is a plain credit with a
// remark, 2 a supplier's GST debit, 3 an itemized debit, 4 a credit whose party "c9" the store
// lacks. The tests reach them through remoteId(n), so a change to one entry's values moves the
// expected texts of the tests that open it.
class Detail : public ShopScreenTest {
protected:
    // The base set-up has to run first, since the entries are laid over the shop it prepares.
    // Order matters too: SubtitleKeepsTheKindItOpenedWith edits entries[0] and expects it to be
    // remoteId(1).
    void SetUp() override
    {
        ShopScreenTest::SetUp();
        entries = QJsonArray{
            entryJson(remoteId(1), "c1", "credit", 1200, "2026-03-09T10:00:00", {{"remark", "Paid for rice"}}),
            entryJson(remoteId(2), "s1", "debit", 1200, "2026-03-08T10:00:00",
                      {{"category", "gst"}, {"gstRate", 5}, {"subtotal", 1142.86}, {"referenceNo", "INV-9"}}),
            entryJson(remoteId(3), "c2", "debit", 330, "2026-03-07T10:00:00",
                      {{"category", "itemized"},
                       {"subtotal", 300},
                       {"discountAmount", 10},
                       {"lineItems",
                        QJsonArray{obj(R"({"name": "Rice", "quantity": 2, "rate": 100, "unit": "kg", "gstRate": 12})"),
                                   obj(R"({"name": "Dal", "quantity": 1.5, "rate": 40})"),
                                   obj(R"({"name": "Salt", "quantity": 1, "rate": 40})")}}}),
            entryJson(remoteId(4), "c9", "credit", 500, "2026-03-06T10:00:00"),
        };
        // The array alone changes nothing on screen; the store takes the entries in on a reload.
        reload();
    }

    // Opens the sheet for an entry and returns its body from the overlay. With both openers left
    // empty, the sheet has nothing to call for viewing a party or editing, which is how the tests
    // get a sheet without those actions.
    TransactionDetailBody* open(const QString& id, std::function<void(const QString&)> onViewParty = {},
                                TransactionFormOpeners forms = {})
    {
        EntryPtr entry = storedEntry(id);
        // An id the store lacks still gets an entry object, so the sheet can be opened on
        // something that was not stored. Its party "c1" does exist, so a "not found" result comes
        // from the id and not from the party.
        if (!entry)
            entry = std::make_shared<LedgerEntry>(QDateTime(kToday, QTime(9, 0)), id, false, QString(), "c1", 50);
        runDetached(showTransactionDetail(&w.widget, store, entry, std::move(onViewParty), std::move(forms)));
        return openBody<TransactionDetailBody>();
    }

    // Starts the sheet's task without waiting for it, as the test has to go on and press buttons
    // while the sheet is open. The empty callback drops the result, and qApp as context outlives
    // the single test.
    static void runDetached(QCoro::Task<> task)
    {
        QCoro::connect(std::move(task), qApp, [] {});
    }

    // Finds the subtitle by its English source text, so the match does not depend on the language
    // shown. The first label ending in "transaction" wins, and a null string comes back when there
    // is none.
    QString subtitle() const
    {
        for (Tr* label : topRoute()->findChildren<Tr*>()) {
            if (label->english().endsWith(QStringLiteral("transaction")))
                return label->english();
        }
        return {};
    }

    // Asks for visibility relative to the route, so a button that exists but is hidden counts as
    // not shown, as does a missing one.
    bool footerShows(const QString& label) const
    {
        AppButton* button = overlayButton(label);
        return button && button->isVisibleTo(topRoute());
    }
};

TEST_F(Detail, HeaderShowsDirectionAndSignedAmount)
{
    const struct {
        int id;
        QString name;
        QString badge;
        BadgeTone tone;
        QString amount;
        QColor color;
    } cases[] = {
        {1, "Asha Stores", "YOU GOT", BadgeTone::success, "+₹1,200", AppColors::success},
        {2, "Mill Traders", "PURCHASE", BadgeTone::danger, "-₹1,200", AppColors::danger},
    };
    for (const auto& c : cases) {
        TransactionDetailBody* body = open(remoteId(c.id));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->partyName()->text(), c.name);
        EXPECT_EQ(body->direction()->shownText(), c.badge);
        EXPECT_EQ(body->direction()->tone(), c.tone);
        EXPECT_EQ(body->amount()->text(), c.amount);
        // QLabel paints its text with the WindowText role, so this is the colour the reader sees.
        EXPECT_EQ(body->amount()->palette().color(QPalette::WindowText), c.color);
        // The next round opens its own sheet and looks it up in the overlay, so this one must be
        // gone first.
        closeAllOverlays(w);
    }
}

// The same body is read after each switch, without reopening: the badge has to translate itself in
// place.
TEST_F(Detail, TheDirectionBadgeFollowsALanguageChange)
{
    testing_support::ScopedLanguage language(QStringLiteral("en"));
    TransactionDetailBody* body = open(remoteId(1));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->direction()->shownText(), "YOU GOT");
    language.i18n().setCode(QStringLiteral("hi"));
    EXPECT_EQ(body->direction()->shownText(), QString::fromUtf8("आपको मिले"));
    language.i18n().setCode(QStringLiteral("mr"));
    EXPECT_EQ(body->direction()->shownText(), QString::fromUtf8("मिळाले"));
}

// Untitled cards appear as "" in cardTitles(), so the third title is the one that varies with the
// entry. An absent row gives nullopt, which differs from a row with an empty value.
TEST_F(Detail, CardsFollowTheKindOfEntry)
{
    TransactionDetailBody* simple = open(remoteId(1));
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(simple->cardTitles(), (QStringList{"", "", "Note"}));
    EXPECT_EQ(simple->rowValue("Payment method"), "Cash");
    EXPECT_EQ(simple->rowValue("Reference no."), std::nullopt);
    EXPECT_EQ(simple->rowValue("Party type"), "Customer");
    EXPECT_EQ(simple->rowValue("Local record ID"), remoteId(1));
    closeAllOverlays(w);

    TransactionDetailBody* gst = open(remoteId(2));
    ASSERT_NE(gst, nullptr);
    EXPECT_EQ(gst->cardTitles(), (QStringList{"", "", "GST breakdown"}));
    EXPECT_EQ(gst->rowValue("Reference no."), "INV-9");
    EXPECT_EQ(gst->rowValue("Party type"), "Supplier");
    // The 5% rate is split in two halves of 2.5%. On a subtotal of 1142.86 the tax is 57.14, so
    // CGST is 28.57, and subtotal plus tax gives 1,200.00.
    EXPECT_EQ(gst->rowValue("CGST rate"), "2.50%");
    EXPECT_EQ(gst->rowValue("CGST"), "₹28.57");
    EXPECT_EQ(gst->rowValue("Total"), "₹1,200.00");
    closeAllOverlays(w);

    // Three lines, no note: no Note card.
    TransactionDetailBody* itemized = open(remoteId(3));
    ASSERT_NE(itemized, nullptr);
    EXPECT_EQ(itemized->cardTitles(), (QStringList{"", "", "Items"}));
    EXPECT_EQ(itemized->rowValue("Discount"), "-₹10");
    // Rice alone carries GST: 2 × 100 at 12% is 24. The total is then 300 - 10 + 24 = 314, built
    // from the parts and not taken from the stored amount of 330.
    EXPECT_EQ(itemized->rowValue("GST"), "₹24.00");
    EXPECT_EQ(itemized->rowValue("Total"), "₹314.00");
    QStringList lines;
    for (QLabel* label : itemized->details()->findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral(" × ")))
            lines.append(label->text());
    }
    // Rice shows its unit and its 12% split in halves. Dal and Salt have neither a unit nor a
    // rate, so they fall back to "unit" and drop the GST part. A whole quantity prints without
    // decimals, while 1.5 prints as 1.50.
    EXPECT_EQ(lines, (QStringList{"2 kg × ₹100.00 · GST 6% CGST + 6% SGST", "1.50 unit × ₹40.00", "1 unit × ₹40.00"}));
}

TEST_F(Detail, TurnsIntoNotFoundWhenTheEntryIsGone)
{
    TransactionDetailBody* body = open(remoteId(1));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(footerShows("Delete"));
    EXPECT_FALSE(footerShows("Close"));

    // Deleted on another screen: the reload drops it.
    removeEntry(remoteId(1));
    reload();
    // Checked straight after the reload, with no waiting: the open sheet must have switched by the
    // time reload() returns.
    EXPECT_TRUE(body->notFound()->isVisibleTo(body));
    EXPECT_EQ(body->details(), nullptr);
    EXPECT_FALSE(footerShows("Delete"));
    EXPECT_FALSE(footerShows("Share receipt"));
    ASSERT_TRUE(footerShows("Close"));
    QTest::mouseClick(overlayButton("Close"), Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));
}

TEST_F(Detail, AnEntryMadeFromAPaymentIsNotFound)
{
    TransactionDetailBody* body = open(QStringLiteral("payment:") + remoteId(7));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->notFound()->isVisibleTo(body));
    EXPECT_EQ(body->notFound()->titleLabel()->english(), "Transaction not found");
    EXPECT_EQ(body->notFound()->messageLabel()->english(), "It may have been deleted.");
}

TEST_F(Detail, SubtitleKeepsTheKindItOpenedWith)
{
    TransactionDetailBody* body = open(remoteId(1));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(subtitle(), "Simple transaction");

    // toObject() gives a copy, so the changed object has to be written back into the array before
    // the reload can serve it.
    QJsonObject changed = entries[0].toObject();
    changed.insert("category", "gst");
    changed.insert("gstRate", 18);
    entries[0] = changed;
    reload();
    // The subtitle is fixed at opening, while the rows and cards below are rebuilt from the
    // store's current entry.
    EXPECT_EQ(subtitle(), "Simple transaction");
    EXPECT_EQ(body->rowValue("Type"), "GST transaction");
    EXPECT_TRUE(body->cardTitles().contains("GST breakdown"));
}

TEST_F(Detail, DeleteQuestionNamesTheParty)
{
    EXPECT_EQ(transactions::deleteEntryQuestion(*store, *storedEntry(remoteId(1))),
              "Delete ₹1,200 entry for Asha Stores? This cannot be undone.");
    // Party "c9" is unknown to the store, so the question falls back to "this party" in place of a
    // name.
    EXPECT_EQ(transactions::deleteEntryQuestion(*store, *storedEntry(remoteId(4))),
              "Delete ₹500 entry for this party? This cannot be undone.");
}

TEST_F(Detail, DeleteAsksThenClosesTheSheet)
{
    serveDelete(remoteId(1));
    TransactionDetailBody* body = open(remoteId(1));
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(press("Delete"));
    // The confirmation is on top now; its own "Delete" confirms.
    ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().size() == 2; }));
    ASSERT_TRUE(press("Delete"));
    EXPECT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }, milliseconds(3000)));
    // Two presses of "Delete" must lead to a single request, as the first one just asks.
    EXPECT_EQ(count("DELETE", "/transactions/" + remoteId(1)), 1);
    EXPECT_EQ(toastMessages(ToastTone::success), (QStringList{"Transaction removed"}));
    EXPECT_EQ(storedEntry(remoteId(1)), nullptr);
}

TEST_F(Detail, AFailedDeleteKeepsTheSheet)
{
    serve("DELETE", "/transactions/" + remoteId(1), FakeResponse::refuse(409, "Entry is locked"));
    TransactionDetailBody* body = open(remoteId(1));
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(press("Delete"));
    ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().size() == 2; }));
    ASSERT_TRUE(press("Delete"));
    EXPECT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::error).isEmpty(); }, milliseconds(3000)));
    EXPECT_EQ(toastMessages(ToastTone::error), (QStringList{"Entry is locked"}));
    // The question has closed and the sheet is still there, with its details intact, so the user
    // can try again.
    EXPECT_EQ(w.layer->openRoutes().size(), 1);
    EXPECT_NE(body->details(), nullptr);
}

// The two places word a missing party differently: "Unknown party" on the sheet, plain "Unknown"
// in the receipt's message and subtitle.
TEST_F(Detail, ShareOfAnEntryWhosePartyIsGone)
{
    TransactionDetailBody* body = open(remoteId(4));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->partyName()->text(), "Unknown party");
    ASSERT_TRUE(press("Share receipt"));
    auto* share = openBody<transactions::ReceiptShareBody>();
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->messageLabel()->text(), "Payment received from Unknown: ₹500");
    bool subtitleShown = false;
    for (Tr* label : topRoute()->findChildren<Tr*>())
        subtitleShown = subtitleShown || label->english() == "Unknown — ₹500";
    EXPECT_TRUE(subtitleShown);
}

TEST_F(Detail, EditOpensTheFormOverTheSheet)
{
    EntryPtr edited;
    TransactionFormOpeners forms;
    // Stands in for the real form. It records the entry before its first suspension, so `edited`
    // is set once the second route exists, and it does not touch the capture after resuming.
    forms.editEntry = [&edited](QWidget* context, std::shared_ptr<DemoStore>, EntryPtr existing) -> QCoro::Task<> {
        edited = existing;
        co_await showSideSheet<bool>(
            context, [](QWidget*) { return new QLabel("the form"); }, u"Edit transaction", 560);
    };
    TransactionDetailBody* body = open(remoteId(1), {}, forms);
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(press("Edit"));
    ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().size() == 2; }));
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->id, remoteId(1));
    EXPECT_NE(topRoute()->findChild<QLabel*>(), nullptr);
    // The detail body is absent from the top route although two routes are open: the form lies in
    // a route of its own above the sheet.
    EXPECT_EQ(topRoute()->findChild<TransactionDetailBody*>(), nullptr);
}

TEST_F(Detail, ViewPartyClosesTheSheetAndOpensTheLedger)
{
    QStringList opened;
    TransactionDetailBody* body = open(remoteId(2), [&opened](const QString& id) { opened.append(id); });
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->viewPartyButton(), nullptr);
    EXPECT_EQ(body->viewPartyButton()->label(), "View supplier");
    QTest::mouseClick(body->viewPartyButton(), Qt::LeftButton);
    // The opener has run by the time the click returns, whereas the sheet's closing is waited for
    // below.
    EXPECT_EQ(opened, (QStringList{"s1"}));
    EXPECT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));

    // No button without the opener, nor for a party the store lacks.
    EXPECT_EQ(open(remoteId(1))->viewPartyButton(), nullptr);
    closeAllOverlays(w);
    EXPECT_EQ(open(remoteId(4), [](const QString&) {})->viewPartyButton(), nullptr);
}

}  // namespace
}  // namespace transactions_test
