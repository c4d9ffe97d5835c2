// The three places a keyboard-only walk needed the mouse, done with the keys alone in the real
// workspace: Declare defaulter to its last step and the declaration, the receipt's Share receipt
// dialog to its Download PDF, and the product sheet opened from Ctrl+K search to its buttons. And
// an amount the program wrote, which typing replaces.
#include "overlay_shop_fixture.h"

#include "features/search/search_recents.h"
#include "support/focus_look.h"
#include "support/toast_texts.h"
#include "ui/fields/app_text_field.h"
#include "ui/interactive.h"

#include <QLineEdit>
#include <QScopeGuard>

#include <functional>

using namespace workspace_test;

namespace {

class OverlayKeys : public OverlayShopTest {
protected:
    // The focused control shows its focus look (an Interactive's `focused`).
    static bool showsFocus()
    {
        auto* control = qobject_cast<Interactive*>(QApplication::focusWidget());
        return control && control->focused();
    }
};

}  // namespace

TEST_F(OverlayKeys, DeclareDefaulterIsTakenToItsLastStepAndDeclaredWithTheKeys)
{
    int posted = 0;
    serve("POST", "/defaulters", [&](const FakeRequest& request) {
        ++posted;
        QJsonObject saved = request.json();
        saved.insert("_id", remoteId(70));
        return FakeResponse::ok(QJsonObject{{"defaulter", saved}});
    });
    openShown(Section::defaulters);
    ASSERT_TRUE(declareAt(2));
    ASSERT_TRUE(top()->isAncestorOf(QApplication::focusWidget())) << "the sheet keeps the keys";

    ASSERT_TRUE(tabTo(QStringLiteral("declareConfirm")));
    EXPECT_TRUE(showsFocus());
    key(Qt::Key_Space);
    ASSERT_TRUE(tabTo(QStringLiteral("declareSubmit"))) << "Declare defaulter is reached once the box is ticked";
    EXPECT_TRUE(showsFocus());
    key(Qt::Key_Return);
    const auto declaring = [&] {
        for (OverlayRoute* route : layer()->openRoutes()) {
            if (route->findChild<QWidget*>(QStringLiteral("declareDefaulter")))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(spinUntil([&] { return !declaring(); }, 5s)) << "declared, the sheet closes";
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(testing_support::toastLines(), QStringList{"Report filed: Defaulter report created successfully."});
}

TEST_F(OverlayKeys, TheReceiptsShareDialogDownloadsItsPdfWithTheKeys)
{
    const QString pdf = "/payments/" + remoteId(5) + "/pdf";
    serve("GET", pdf, FakeResponse::raw(200, "%PDF-1.4 receipt", "application/pdf"));
    openShown(Section::transactions);
    ASSERT_TRUE(openPaymentReceipt());
    ASSERT_TRUE(tabTo(QStringLiteral("paymentReceiptShareOrDownload")));
    key(Qt::Key_Space);
    ASSERT_TRUE(opened(1)) << "Share receipt opens";

    ASSERT_TRUE(tabTo(QStringLiteral("receiptShareDownload")));
    EXPECT_TRUE(showsFocus());
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !testing_support::toastMessages(ToastTone::success).isEmpty(); }, 3s));
    EXPECT_EQ(testing_support::toastMessages(ToastTone::success), QStringList{"Receipt downloaded"});
    EXPECT_EQ(count("GET", pdf), 1);
}

TEST_F(OverlayKeys, TheProductSheetFromSearchReachesItsButtonsByTabAlsoAfterTheStockDialog)
{
    serve(
        "GET", "/search",
        FakeResponse::ok(QJsonObject{
            {"results", QJsonObject{{"products", QJsonArray{QJsonObject{{"_id", remoteId(4)}, {"name", "Rice"}}}}}}}));
    // The search section keeps its recent searches here; they end before the workspace does.
    auto recents = std::make_unique<SearchRecents>();
    SearchRecents::setInstance(recents.get());
    const auto unset = qScopeGuard([&] {
        closeOverlays();
        workspace.reset();
        SearchRecents::setInstance(nullptr);
    });
    openShown(Section::dashboard);
    key(Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(ws().state().section(), Section::search);
    QWidget* box = ws().sectionView()->findChild<QWidget*>(QStringLiteral("searchBox"));
    ASSERT_NE(box, nullptr);
    auto* entry = box->findChild<QLineEdit*>();
    ASSERT_TRUE(spinUntil([&] { return entry->hasFocus(); }));
    QTest::keyClicks(entry, QStringLiteral("rice"));
    ASSERT_TRUE(spinUntil([&] { return count("GET", "/search") > 0; }, 3s));
    ASSERT_TRUE(spinUntil(
        [&] {
            key(Qt::Key_Return);
            return !layer()->openRoutes().isEmpty();
        },
        3s))
        << "Enter on the hit opens the product";
    ASSERT_TRUE(opened(0));

    ASSERT_TRUE(tabTo(QStringLiteral("productDetailStockIn"))) << "In (purchase)";
    EXPECT_TRUE(showsFocus());
    key(Qt::Key_Space);
    ASSERT_TRUE(opened(1)) << "the stock dialog opens";
    key(Qt::Key_Escape);
    ASSERT_EQ(layer()->openRoutes().size(), 1);
    EXPECT_EQ(testing_support::describeStop(QApplication::focusWidget()), QStringLiteral("productDetailStockIn"))
        << "back where the dialog was opened";

    ASSERT_TRUE(tabTo(QStringLiteral("productDetailLabels"))) << "Generate product QR labels";
    EXPECT_TRUE(showsFocus());
    key(Qt::Key_Return);
    ASSERT_TRUE(opened(1)) << "the labels dialog opens";
    EXPECT_NE(top()->findChild<QWidget*>(QStringLiteral("labelSheet")), nullptr);
}

// Record payment's due, Declare defaulter's balance and the amount "Pay Now Instead" hands to the
// collect sheet are replaced by what is typed, however the field takes the focus.
namespace {

struct WrittenAmount {
    const char* name;
    Section section;
    // Opens the overlay and gives its amount field the focus as a user would; false when a step
    // could not be made.
    std::function<bool(OverlayShopTest&)> open;
    const char* field;
    const char* written;
};

void PrintTo(const WrittenAmount& amount, std::ostream* os)
{
    *os << amount.name;
}

class WrittenAmounts : public OverlayShopTest, public testing::WithParamInterface<WrittenAmount> {
protected:
    QLineEdit* amountIn(const char* field)
    {
        auto* found = top() ? top()->findChild<AppTextField*>(QString::fromLatin1(field)) : nullptr;
        return found ? qobject_cast<QLineEdit*>(found->editor()) : nullptr;
    }
};

const WrittenAmount kWrittenAmounts[] = {
    // The dialog opens on its amount.
    {"RecordPayment", Section::bills,
     [](OverlayShopTest& t) {
         return t.openFirstRow("documentsTable") && t.opened(0) && t.press("detailRecordPayment") && t.opened(1);
     },
     "paymentAmount", "100.00"},
    // Left with Shift+Tab and reached again with Tab (a click keeps it and types at the caret).
    {"DeclareDefaulter", Section::defaulters,
     [](OverlayShopTest& t) {
         if (!t.declareAt(1))
             return false;
         QWidget* line = t.top()->findChild<AppTextField*>(QStringLiteral("declareAmount"))->editor();
         line->setFocus(Qt::OtherFocusReason);
         QTest::keyClick(line, Qt::Key_Backtab, Qt::ShiftModifier);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         return line->hasFocus();
     },
     "declareAmount", "1235"},
    // The collect sheet opens on its amount.
    {"PayNowInstead", Section::payments,
     [](OverlayShopTest& t) {
         if (!t.press("paymentsSchedule") || !t.opened(0) || !t.press("partyCard") || !t.opened(1))
             return false;
         OverlayShopTest::key(Qt::Key_Down);
         OverlayShopTest::key(Qt::Key_Return);
         if (!spinUntil([&] { return t.layer()->openRoutes().size() == 1; }))
             return false;
         QWidget* planned = t.top()->findChild<AppTextField*>(QStringLiteral("scheduleAmount"))->editor();
         planned->setFocus(Qt::TabFocusReason);
         QTest::keyClicks(planned, QStringLiteral("750"));
         return t.press("schedulePayNow") &&
             spinUntil(
                    [&] {
                        return t.top() && t.top()->findChild<QWidget*>(QStringLiteral("collectAmount")) &&
                            t.top()->progress() >= 1.0;
                    },
                    5s);
     },
     "collectAmount", "750"},
};

}  // namespace

TEST_P(WrittenAmounts, AreReplacedByTyping)
{
    openShown(GetParam().section);
    ASSERT_TRUE(GetParam().open(*this));
    QLineEdit* amount = amountIn(GetParam().field);
    ASSERT_NE(amount, nullptr);
    ASSERT_TRUE(spinUntil([&] { return amount->hasFocus(); }));
    EXPECT_EQ(amount->text(), QString::fromLatin1(GetParam().written));
    QTest::keyClicks(amount, QStringLiteral("40"));
    EXPECT_EQ(amount->text(), QStringLiteral("40"));
}

INSTANTIATE_TEST_SUITE_P(OverlayKeys, WrittenAmounts, testing::ValuesIn(kWrittenAmounts),
                         [](const testing::TestParamInfo<WrittenAmount>& info) {
                             return std::string(info.param.name);
                         });
