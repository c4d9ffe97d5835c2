#pragma once

#include "state/payment_meta.h"
#include "state/records.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class ChangeIntent;
class DemoStore;

// The named options of PaymentService::save.
struct PaymentSaveOptions {
    QString upiId;
    QString bankName;
    bool isNew = true;  // POST a new payment; false updates it with PUT, from the payment's version
};

// Creates, updates, completes and cancels payments on the service, and keeps the per-payment
// details the record does not hold. Static only; the details cache lives for the process.
class PaymentService {
public:
    PaymentService() = delete;

    // The saved payment as the store now holds it. `intent` is the screen's change (see
    // ChangeIntent), never null: a press after a lost answer sends that change again.
    static QCoro::Task<PaymentPtr> save(std::shared_ptr<DemoStore> store, PaymentPtr payment,
                                        std::shared_ptr<ChangeIntent> intent, PaymentSaveOptions options = {});
    static QCoro::Task<> complete(std::shared_ptr<DemoStore> store, PaymentPtr payment,
                                  std::shared_ptr<ChangeIntent> intent);
    static QCoro::Task<> cancel(std::shared_ptr<DemoStore> store, PaymentPtr payment);

    // The id's details; empty ones are made and kept on first use.
    static PaymentMeta metaFor(const QString& paymentId);
    // metaFor, first refreshed from the payment's JSON when it has one.
    static PaymentMeta hydratedMeta(const DemoPayment& payment);
    static void clear();
};
