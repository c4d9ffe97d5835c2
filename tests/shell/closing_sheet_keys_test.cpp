// A key meant for a closing sheet never acts behind it. In the real workspace, a save or a confirm
// made with Enter, then Enter pressed again while the change runs and twice more once the program
// has moved the focus (the program's clock stepped less than the grace between presses): one
// request, no sheet or confirmation opened by the later presses, no refusal toast. Stepped past the
// grace, Enter acts where the focus landed, as it always did.
#include "overlay_shop_fixture.h"

#include "core/detached_task.h"
#include "features/payments/schedule_payment.h"
#include "features/transactions/tx_form_controller.h"
#include "features/transactions/tx_form_sheet.h"
#include "support/toast_texts.h"
#include "ui/fields/app_text_field.h"
#include "ui/focus_rule.h"

#include <QLineEdit>

#include <functional>

using namespace workspace_test;

namespace {

class ClosingSheetKeys;

struct KeyCase {
    const char* name;
    Section section;
    // The answers the change needs beside the fixture's lists.
    std::function<void(ClosingSheetKeys&)> serve;
    // Opens the sheet and brings the focus to the control whose Enter saves or confirms.
    std::function<bool(ClosingSheetKeys&)> reach;
    QByteArray method;
    QString path;
    // Sheets and dialogs open once the change is done.
    int overlaysAfter;
    // Whether the focus has landed where the change leaves it.
    std::function<bool(ClosingSheetKeys&)> landed;
    // What Enter on that place does today: true once it did it; none where it does nothing.
    std::function<bool(ClosingSheetKeys&)> acted;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClosingSheetKeys : public OverlayShopTest, public testing::WithParamInterface<KeyCase> {
public:
    using FakeServiceTest::count;
    using FakeServiceTest::serve;
    using WorkspaceTest::lists;

    void step(std::chrono::milliseconds by) { doubles.clock->set(doubles.clock->now().addMSecs(by.count())); }

    int overlays() { return int(layer()->openRoutes().size()); }
    // `n` overlays are open and in place.
    bool settledAt(int n) { return overlays() == n && (!top() || top()->progress() >= 1.0); }

    QString focusName() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? testing_support::describeStop(focus) : QStringLiteral("<none>");
    }

    // The record a change answers with: what was sent, with an id.
    static QJsonObject savedFrom(const FakeRequest& request, int id)
    {
        QJsonObject saved = request.json();
        saved.insert("_id", remoteId(id));
        return saved;
    }

    // Types `text` into the field named `name` of the topmost overlay, as the user would.
    bool typeInto(const char* name, const QString& text)
    {
        auto* field = top() ? top()->findChild<AppTextField*>(QString::fromLatin1(name)) : nullptr;
        if (!field)
            return false;
        auto* editor = qobject_cast<QLineEdit*>(field->editor());
        editor->setFocus(Qt::TabFocusReason);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        return true;
    }
};

const QString kEstimate = remoteId(11);

const KeyCase kCases[] = {
    // The report sheet opens over the page with the focus on "Mark as resolved".
    {"Declare", Section::defaulters,
     [](ClosingSheetKeys& t) {
         t.serve("POST", "/defaulters", [&t](const FakeRequest& request) {
             const QJsonObject saved = ClosingSheetKeys::savedFrom(request, 70);
             t.lists["/defaulters"].append(saved);
             return FakeResponse::ok(QJsonObject{{"defaulter", saved}});
         });
         t.serve("PUT", "/defaulters/" + remoteId(70), [](const FakeRequest& request) {
             return FakeResponse::ok(QJsonObject{{"defaulter", ClosingSheetKeys::savedFrom(request, 70)}});
         });
     },
     [](ClosingSheetKeys& t) {
         if (!t.declareAt(2) || !OverlayShopTest::tabTo(QStringLiteral("declareConfirm")))
             return false;
         OverlayShopTest::key(Qt::Key_Space);
         return OverlayShopTest::tabTo(QStringLiteral("declareSubmit"));
     },
     "POST", "/defaulters", 1,
     [](ClosingSheetKeys& t) {
         return t.top() && t.top()->findChild<QWidget*>(QStringLiteral("declareDefaulter")) == nullptr &&
             t.top()->isAncestorOf(QApplication::focusWidget());
     },
     [](ClosingSheetKeys& t) { return t.overlays() == 2; }},
    // The sheet closes; "Schedule payment" on the page takes the focus back.
    {"SchedulePayment", Section::payments,
     [](ClosingSheetKeys& t) {
         t.serve("POST", "/payments", [](const FakeRequest& request) {
             return FakeResponse::ok(QJsonObject{{"payment", ClosingSheetKeys::savedFrom(request, 71)}});
         });
         t.serve("POST", "/reminders", [](const FakeRequest& request) {
             return FakeResponse::ok(QJsonObject{{"reminder", ClosingSheetKeys::savedFrom(request, 72)}});
         });
     },
     [](ClosingSheetKeys& t) {
         if (!t.press("paymentsSchedule") || !t.opened(0))
             return false;
         auto* body = t.top()->findChild<payments::ScheduleBody*>();
         if (!body)
             return false;
         body->setParty(t.ws().store()->partyFor(remoteId(1)));
         return t.typeInto("scheduleAmount", QStringLiteral("750")) &&
             OverlayShopTest::tabTo(QStringLiteral("formSheetSubmit"));
     },
     "POST", "/payments", 0, [](ClosingSheetKeys& t) { return t.focusName() == QLatin1String("paymentsSchedule"); },
     [](ClosingSheetKeys& t) { return t.overlays() == 1; }},
    // The sheet shows its saved panel with "Done" focused.
    {"AddTransaction", Section::transactions,
     [](ClosingSheetKeys& t) {
         t.serve("POST", "/transactions", [](const FakeRequest& request) {
             return FakeResponse::ok(QJsonObject{{"transaction", ClosingSheetKeys::savedFrom(request, 73)}});
         });
     },
     [](ClosingSheetKeys& t) {
         if (!t.press("transactionsAdd") || !t.opened(0))
             return false;
         auto* body = t.top()->findChild<transactions::TxFormBody*>();
         if (!body)
             return false;
         body->model()->setParty(remoteId(1));
         return t.typeInto("txAmount", QStringLiteral("250")) && OverlayShopTest::tabTo(QStringLiteral("txSave"));
     },
     "POST", "/transactions", 1, [](ClosingSheetKeys& t) { return t.focusName() == QLatin1String("txDone"); },
     [](ClosingSheetKeys& t) { return t.overlays() == 0; }},
    // The sheet closes; "Edit shop details" takes the focus back.
    {"EditShopDetails", Section::settings,
     [](ClosingSheetKeys& t) {
         t.serve("PUT", "/profile", FakeResponse::ok(QJsonObject()));
         t.serve("PUT", "/profile/business", FakeResponse::ok(QJsonObject()));
     },
     [](ClosingSheetKeys& t) {
         return t.press("settingsEditShop") && t.opened(0) && t.typeInto("shopName", QStringLiteral("Asha Stores")) &&
             t.typeInto("ownerName", QStringLiteral("Asha")) &&
             OverlayShopTest::tabTo(QStringLiteral("formSheetSubmit"));
     },
     "PUT", "/profile/business", 0,
     [](ClosingSheetKeys& t) { return t.focusName() == QLatin1String("settingsEditShop"); },
     [](ClosingSheetKeys& t) { return t.overlays() == 1; }},
    // The dialog closes over the bill; "Record payment" takes the focus back.
    {"RecordPayment", Section::bills,
     [](ClosingSheetKeys& t) {
         t.serve("PUT", "/bills/" + remoteId(3), [](const FakeRequest& request) {
             return FakeResponse::ok(QJsonObject{{"bill", ClosingSheetKeys::savedFrom(request, 3)}});
         });
     },
     [](ClosingSheetKeys& t) {
         return t.openFirstRow("documentsTable") && t.opened(0) && t.press("detailRecordPayment") && t.opened(1) &&
             OverlayShopTest::tabTo(QStringLiteral("paymentSave"));
     },
     "PUT", "/bills/" + remoteId(3), 1,
     [](ClosingSheetKeys& t) { return t.focusName() == QLatin1String("detailRecordPayment"); },
     [](ClosingSheetKeys& t) { return t.overlays() == 2; }},
    // Asked with the user's own press, the confirmation takes Enter at once; the estimate's sheet
    // then gives way to the new bill's.
    {"ConvertToBill", Section::bills,
     [](ClosingSheetKeys& t) {
         t.lists["/estimates"] =
             QJsonArray{QJsonObject{{"_id", kEstimate},
                                    {"estimateNumber", "EST-1"},
                                    {"customer", remoteId(1)},
                                    {"status", "sent"},
                                    {"estimateDate", "2026-08-01T10:00:00Z"},
                                    {"items", QJsonArray{QJsonObject{{"name", "Rice"}, {"quantity", 2}, {"rate", 50}}}},
                                    {"totalAmount", 100}}};
         t.serve("POST", "/estimates/" + kEstimate + "/convert", [&t](const FakeRequest&) {
             QJsonObject bill = t.lists["/estimates"].first().toObject();
             bill.remove("estimateNumber");
             bill.insert("_id", remoteId(12));
             bill.insert("billNumber", "MN-2");
             bill.insert("status", "draft");
             QJsonObject estimate = t.lists["/estimates"].first().toObject();
             estimate.insert("status", "converted");
             estimate.insert("convertedBill", remoteId(12));
             t.lists["/estimates"] = QJsonArray{estimate};
             t.lists["/bills"].append(bill);
             return FakeResponse::ok(QJsonObject{{"bill", bill}, {"estimate", estimate}});
         });
     },
     [](ClosingSheetKeys& t) {
         if (!t.openResult("bills", 11) || !t.press("detailConvert") || !t.opened(1))
             return false;
         // The confirming button has the focus: the next Enter is on it.
         return t.focusName() != QLatin1String("detailConvert");
     },
     "POST", "/estimates/" + kEstimate + "/convert", 1,
     [](ClosingSheetKeys& t) {
         return t.top() && t.top()->isAncestorOf(QApplication::focusWidget()) &&
             t.top()->findChild<QWidget*>(QStringLiteral("detailConvert")) == nullptr;
     },
     [](ClosingSheetKeys& t) { return t.overlays() == 2; }},
    // The list takes the focus from the button that turned off.
    {"MarkAllRead", Section::notifications,
     [](ClosingSheetKeys& t) {
         t.serve("GET", "/notifications",
                 FakeResponse::ok(QJsonObject{{"notifications",
                                               QJsonArray{QJsonObject{{"_id", remoteId(80)},
                                                                      {"title", "Bill paid"},
                                                                      {"body", "MN-1 is paid."},
                                                                      {"type", "payment_received"},
                                                                      {"isRead", false}}}},
                                              {"pagination", QJsonObject()}}));
         t.serve("PATCH", "/notifications/read-all", FakeResponse::ok(QJsonObject()));
         t.serve("PATCH", "/notifications/" + remoteId(80) + "/read", FakeResponse::ok(QJsonObject()));
     },
     [](ClosingSheetKeys& t) {
         auto* markAll = t.ws().sectionView()->findChild<QWidget*>(QStringLiteral("notificationsMarkAll"));
         if (!markAll || !spinUntil([&] { return markAll->focusPolicy() & Qt::TabFocus; }, 5s))
             return false;
         markAll->setFocus(Qt::TabFocusReason);
         return markAll->hasFocus();
     },
     "PATCH", "/notifications/read-all", 0,
     [](ClosingSheetKeys& t) { return t.focusName() == QLatin1String("noticeRow"); },
     [](ClosingSheetKeys& t) { return t.count("PATCH", "/notifications/" + remoteId(80) + "/read") == 1; }},
    // The dialog closes; the reminder's sheet gives its first control the focus.
    {"Send", Section::reminders,
     [](ClosingSheetKeys& t) {
         t.serve("POST", "/reminders/" + remoteId(6) + "/send", FakeResponse::ok(QJsonObject{{"sent", true}}));
     },
     [](ClosingSheetKeys& t) {
         return t.openFirstRow("remindersTable") && t.opened(0) && t.press("reminderDetailSend") && t.opened(1);
     },
     "POST", "/reminders/" + remoteId(6) + "/send", 1,
     [](ClosingSheetKeys& t) { return t.top() && t.top()->isAncestorOf(QApplication::focusWidget()); },
     [](ClosingSheetKeys& t) { return t.overlays() == 2; }},
    // The dialog closes over the product and "In (purchase)" takes the focus back; the reload then
    // rebuilds the product's sheet and its buttons, and the focus stays in that sheet.
    {"StockIn", Section::products,
     [](ClosingSheetKeys& t) {
         t.serve("PATCH", "/products/" + remoteId(4) + "/stock",
                 FakeResponse::ok(QJsonObject{{"product", t.lists["/products"].first().toObject()}}));
     },
     [](ClosingSheetKeys& t) {
         return t.openResult("products", 4) && t.press("productDetailStockIn") && t.opened(1) &&
             t.typeInto("stockQuantity", QStringLiteral("5")) && OverlayShopTest::tabTo(QStringLiteral("stockSubmit"));
     },
     "PATCH", "/products/" + remoteId(4) + "/stock", 1,
     [](ClosingSheetKeys& t) {
         QWidget* focus = QApplication::focusWidget();
         return t.top() && focus && (focus == t.top() || t.top()->isAncestorOf(focus));
     },
     nullptr},
};

TEST_P(ClosingSheetKeys, EnterPressedAgainWithinTheGraceMakesOneRequestAndOpensNothing)
{
    const KeyCase& c = GetParam();
    c.serve(*this);
    openShown(c.section);
    ASSERT_TRUE(c.reach(*this)) << "the press was not reached; the focus is on " << focusName().toStdString();
    const int running = detachedTasksRunning();
    const auto answer = holdAnswers(c.method, c.path);

    key(Qt::Key_Return);  // saves or confirms
    ASSERT_TRUE(spinUntil([&] { return count(c.method, c.path) == 1; }, 5s)) << "the change was not sent";
    step(100ms);
    key(Qt::Key_Return);  // while the change runs
    answer->release();
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));
    ASSERT_TRUE(spinUntil([&] { return settledAt(c.overlaysAfter) && c.landed(*this); }, 5s))
        << overlays() << " open, the focus on " << focusName().toStdString();
    const QString landedOn = focusName();
    const int settled = detachedTasksRunning();
    for (int i = 0; i < 2; ++i) {
        step(150ms);
        key(Qt::Key_Return);
    }
    // Whatever a press set off has run its course (a sheet it opened would stay and be counted).
    EXPECT_TRUE(testing_support::detachedTasksBackTo(settled));

    EXPECT_EQ(count(c.method, c.path), 1);
    EXPECT_EQ(overlays(), c.overlaysAfter) << "a sheet or confirmation opened";
    EXPECT_FALSE(c.acted && c.acted(*this));
    EXPECT_EQ(focusName(), landedOn) << "the focus stays where it landed";
    EXPECT_EQ(testing_support::toastMessages(ToastTone::error), QStringList());

    if (!c.acted)
        return;
    step(focus_rule::kActivationGrace);
    key(Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return c.acted(*this); }, 5s)) << "past the grace Enter acts as it always did";
}

INSTANTIATE_TEST_SUITE_P(Sheets, ClosingSheetKeys, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The report filed, the press past the grace asks "Mark as resolved" with the user's own press:
// Enter on that confirmation confirms at once.
class DeclaredReport : public ClosingSheetKeys {};

TEST_F(DeclaredReport, EnterOnTheConfirmationTheUserAskedForConfirmsAtOnce)
{
    const KeyCase& declare = kCases[0];
    declare.serve(*this);
    openShown(declare.section);
    ASSERT_TRUE(declare.reach(*this));
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return settledAt(1) && declare.landed(*this); }, 5s));
    step(focus_rule::kActivationGrace);
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return settledAt(2); }, 5s)) << "Mark as resolved asks first";
    key(Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return count("PUT", "/defaulters/" + remoteId(70)) == 1; }, 5s));
    EXPECT_TRUE(spinUntil([&] { return overlays() == 1; }, 5s));
}

}  // namespace
