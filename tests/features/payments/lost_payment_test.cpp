// A new payment pressed again after its answer was lost, on the scripted service, which keeps no
// keys: the press reads the payments afresh and finds there the one the lost press made (stored
// with the request, or only after the client gave up), so nothing more is sent; not there, the
// same payment goes again under its key. A payment alike that was there before the first press is
// never taken for it.
#include "payments_fixture.h"

#include "features/payments/collect_payment.h"
#include "features/payments/payment_form.h"
#include "features/payments/payment_receipt.h"
#include "features/payments/payments.h"
#include "support/lost_answer.h"
#include "ui/fields/app_text_field.h"

namespace payments_test {
namespace {

using testing_support::Stored;

const QString kLost =
    QStringLiteral("The service may not have received this change. Check the list before trying again.");

class LostPayment : public PaymentsFixture {
protected:
    void SetUp() override
    {
        PaymentsFixture::SetUp();
        customers = QJsonArray{customer("c1", "City Mart", 500)};
        reload();
        store->setBusinessName(QStringLiteral("Corner Stores"));
        setProfile(QStringLiteral("cornerstores@okbank"), false);
    }

    // One screen that records a payment: its press, and its sheet once that is gone.
    struct Screen {
        std::function<void()> press;
        std::function<bool()> closed;
    };

    Screen collect()
    {
        auto closed = std::make_shared<bool>(false);
        QCoro::connect(showCollectPayment(&w.widget, store, QStringLiteral("c1"), 500), &w.widget,
                       [closed] { *closed = true; });
        auto* body = openBody<payments::CollectBody>();
        EXPECT_NE(body, nullptr);
        return Screen{[this, body] {
                          QTest::mouseClick(body->markButton(), Qt::LeftButton);
                          confirm(QStringLiteral("Confirm"));
                      },
                      [closed] { return *closed; }};
    }

    Screen paymentForm()
    {
        auto closed = std::make_shared<bool>(false);
        QCoro::connect(showPaymentForm(&w.widget, store, nullptr), &w.widget, [closed] { *closed = true; });
        auto* form = openBody<payments::PaymentFormBody>();
        EXPECT_NE(form, nullptr);
        form->setParty(store->partyFor(QStringLiteral("c1")));
        form->amountField()->setText(QStringLiteral("500"));
        return Screen{[this] {
                          auto* button = topRoute()->findChild<AppButton*>(QStringLiteral("formSheetSubmit"));
                          ASSERT_TRUE(spinUntil([&] { return button->isActionable(); }));
                          QTest::mouseClick(button, Qt::LeftButton);
                      },
                      [closed] { return *closed; }};
    }

    QList<QByteArray> keys() const
    {
        QList<QByteArray> sent;
        for (const FakeRequest& request : requestsTo("/payments")) {
            if (request.method == "POST")
                sent.append(request.header("Idempotency-Key"));
        }
        return sent;
    }
};

TEST_F(LostPayment, CollectAndTheFormRecordOnePaymentWhenPressedAgainAfterALostAnswer)
{
    struct Kind {
        const char* name;
        std::function<Screen()> open;
        QString mode;  // as the service stores it
    };
    const Kind kinds[] = {{"Collect payment", [this] { return collect(); }, QStringLiteral("upi")},
                          {"the payment form's new payment", [this] { return paymentForm(); }, QStringLiteral("cash")}};
    for (const Kind& kind : kinds) {
        for (const Stored when : testing_support::kEveryStored) {
            SCOPED_TRACE(std::string(kind.name) + ", " + testing_support::storedLabel(when));
            for (const ToastData& toast : AppToast::items())
                AppToast::dismiss(toast.id);
            // Another device recorded the same payment earlier today.
            payments = QJsonArray{payment(remoteId(90), "c1", 500, "received", "completed", kind.mode,
                                          QStringLiteral("2026-01-15T08:00:00.000"))};
            reload();
            server.clearRequests();
            const auto record = [this](const FakeRequest& request) {
                QJsonObject stored = request.json();
                stored.insert("_id", remoteId(++lastId));
                payments.append(stored);
                return FakeResponse::ok(QJsonObject{{"payment", stored}});
            };
            auto first = std::make_shared<FakeRequest>();
            serve("POST", "/payments", testing_support::losingTheFirstAnswer(when, first, record));

            const Screen screen = kind.open();
            screen.press();
            ASSERT_TRUE(spinUntil([&] { return toasts(ToastTone::error).contains(kLost); }));
            ASSERT_FALSE(screen.closed()) << "the sheet stays with what was typed";
            if (when == Stored::afterTheClientGaveUp)
                record(*first);  // after the reload that followed the loss

            screen.press();
            ASSERT_TRUE(spinUntil([&] { return screen.closed(); })) << "saved, the sheet closes";
            EXPECT_TRUE(toasts(ToastTone::success).contains(QStringLiteral("Payment recorded.")));
            const QList<QByteArray> sent = keys();
            ASSERT_EQ(sent.size(), when == Stored::never ? 2 : 1);
            if (when == Stored::never)
                EXPECT_EQ(sent[1], sent[0]) << "the same payment under its key";
            reload();
            EXPECT_EQ(store->payments().size(), 2) << "the earlier one and this press's";
            for (OverlayRoute* route : w.layer->openRoutes())
                route->close();  // the receipt
            ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));
        }
    }
}

}  // namespace
}  // namespace payments_test
