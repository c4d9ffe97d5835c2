// The stock dialog: what it sends, the reasons on the wire, its toasts and failures.
#include "features/products/products.h"
#include "features/products/stock_dialog.h"

#include "products_fixture.h"

#include "core/detached_task.h"
#include "state/change_intent.h"
#include "ui/fields/app_text_field.h"
#include "support/detached_tasks.h"

#include <QJsonDocument>

namespace products_test {
namespace {

using products::StockAdjustBody;

// Two products whose stock route counts the requests and answers as the test decides. The route
// does not change the catalogue, so Rice stays at 10 and Soap at 8 unless the test edits them.
class StockDialog : public ProductsFixture {
protected:
    void SetUp() override
    {
        ProductsFixture::SetUp();
        // productJson() sets "kg", so the unit is taken out to see what the toast says for a
        // product without one.
        QJsonObject bare = productJson(remoteId(2), "Soap", 12, 8);
        bare.remove("unit");
        products = {productJson(remoteId(1), "Rice", 60, 10), bare};
        reload();
        for (const QString& id : {remoteId(1), remoteId(2)}) {
            // patchAnswer is read when a request arrives, so a test can switch to a failure later
            // without serving the route again.
            serve("PATCH", "/products/" + id + "/stock", [this](const FakeRequest& request) {
                // Counts refused requests too, so an unchanged count shows that nothing was sent.
                ++patches;
                return patchAnswer.status >= 400 ? patchAnswer : FakeResponse::ok(QJsonObject{{"ok", true}});
            });
        }
    }

    StockAdjustBody* open(const QString& id, bool add)
    {
        // Started as a detached task because the dialog waits for its user, and the test has to go
        // on to play that part. The product is taken from the store, so it must have been loaded.
        runDetached(showStockAdjustDialog(&w.widget, store, store->productFor(id), add), QStringLiteral("test stock"));
        return openBody<StockAdjustBody>();
    }

    void submit(StockAdjustBody* body, const QString& quantity)
    {
        // The keys add to what the field holds; a second try has to erase the first quantity
        // beforehand.
        QTest::keyClicks(body->quantityField()->editor(), quantity);
        QTest::mouseClick(body->submitButton(), Qt::LeftButton);
    }

    int patches = 0;
    FakeResponse patchAnswer = FakeResponse::ok();
};

TEST_F(StockDialog, DamageTravelsAsDamageAndTheToastNamesTheUnit)
{
    StockAdjustBody* body = open(remoteId(1), false);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->reason(), "Sale");
    choose(body->reasonField(), QStringLiteral("Damage/Loss"));
    // Taking all 10 of 10 is allowed; the limit is passed at 11, which another test tries.
    submit(body, QStringLiteral("10"));  // exactly the stock
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::success).isEmpty(); }));
    const QJsonObject sent = lastBody("PATCH", "/products/" + remoteId(1) + "/stock");
    // Compares the whole body, so an extra or missing key fails as well; an untouched note travels
    // as an empty string.
    EXPECT_EQ(sent, (QJsonObject{{"quantity", 10}, {"operation", "subtract"}, {"reason", "damage"}, {"note", ""}}))
        << QJsonDocument(sent).toJson().toStdString();
    EXPECT_EQ(toasts(ToastTone::success), QStringList{QStringLiteral("\"Rice\" stock reduced by 10 kg")});
    EXPECT_EQ(AppToast::items().last().title.shown(), "Stock reduced");
    EXPECT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));

    // Stock in, for the product without a unit: the toast falls back to the word "unit", and the
    // blanks around the note are sent as typed.
    StockAdjustBody* in = open(remoteId(2), true);
    ASSERT_NE(in, nullptr);
    QTest::keyClicks(in->noteField()->editor(), QStringLiteral("  Diwali  "));
    submit(in, QStringLiteral("4"));
    // Two, because the toast of the first change is still listed.
    ASSERT_TRUE(spinUntil([&] { return toasts(ToastTone::success).size() == 2; }));
    EXPECT_EQ(toasts(ToastTone::success).last(), QStringLiteral("\"Soap\" stock increased by 4 unit"));
    EXPECT_EQ(lastBody("PATCH", "/products/" + remoteId(2) + "/stock"),
              (QJsonObject{{"quantity", 4}, {"operation", "add"}, {"reason", "purchase"}, {"note", "  Diwali  "}}));
}

TEST_F(StockDialog, EveryReasonLabelHasItsWireReason)
{
    const struct {
        bool add;
        const char* label;
        const char* wire;
    } cases[] = {{true, "Purchase", "purchase"}, {true, "Return", "return"}, {true, "Adjustment", "adjustment"},
                 {true, "Other", "other"},       {false, "Sale", "sale"},    {false, "Damage/Loss", "damage"}};
    for (const auto& c : cases) {
        // Goes straight to the store with the reason mapped from its label, so all six pairs are
        // checked without opening a dialog.
        StockAdjustment adjustment{.add = c.add,
                                   .productId = remoteId(1),
                                   .quantity = 1,
                                   .reason = products::reasonForStore(QString::fromLatin1(c.label))};
        ASSERT_TRUE(runSync(store->adjustProductStock(adjustment, std::make_shared<ChangeIntent>()))) << c.label;
        EXPECT_EQ(lastBody("PATCH", "/products/" + remoteId(1) + "/stock").value("reason"), QJsonValue(c.wire))
            << c.label;
    }
}

TEST_F(StockDialog, ARefusalAndAServiceFailureKeepTheDialogOpen)
{
    StockAdjustBody* body = open(remoteId(1), false);
    ASSERT_NE(body, nullptr);
    // Counted with the dialog already open, so its own task is included, and a return to this
    // number means that the submit has run its course.
    const int running = detachedTasksRunning();
    submit(body, QStringLiteral("11"));  // more than the stock: the field says so, nothing is sent
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));
    EXPECT_EQ(body->quantityField()->errorText(), QStringLiteral("Cannot exceed current stock"));
    EXPECT_EQ(patches, 0);

    patchAnswer = FakeResponse::refuse(500, QStringLiteral("Stock is locked"));
    // Two Backspaces erase the refused 11, so the next quantity is 2 and not 112.
    QTest::keyClick(body->quantityField()->editor(), Qt::Key_Backspace);
    QTest::keyClick(body->quantityField()->editor(), Qt::Key_Backspace);
    submit(body, QStringLiteral("2"));
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::error).isEmpty(); }));
    // The service's own message is shown as it came.
    EXPECT_EQ(toasts(ToastTone::error), QStringList{QStringLiteral("Stock is locked")});
    EXPECT_FALSE(w.layer->openRoutes().isEmpty());

    // The product vanished: the store refuses stock in without a request.
    w.layer->openRoutes().last()->close();
    // The old dialog must be gone first, or open() below could hand back the wrong body.
    ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));
    StockAdjustBody* in = open(remoteId(1), true);
    ASSERT_NE(in, nullptr);
    // Emptied after the dialog has opened, so it still holds a product that the store no longer
    // knows.
    products = {};
    reload();
    // The failed attempt above has already been counted, so the check compares with this number
    // and not with zero.
    const int before = patches;
    submit(in, QStringLiteral("3"));
    // The first error is still listed, so the new one makes two.
    ASSERT_TRUE(spinUntil([&] { return toasts(ToastTone::error).size() == 2; }));
    EXPECT_EQ(toasts(ToastTone::error).last(), QStringLiteral("Stock could not be updated. Check the quantity."));
    EXPECT_EQ(AppToast::items().last().title.shown(), "Update failed");
    EXPECT_EQ(patches, before);
    EXPECT_FALSE(w.layer->openRoutes().isEmpty());
}

}  // namespace
}  // namespace products_test
