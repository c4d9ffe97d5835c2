#pragma once

#include "state/records.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DemoStore;
class QWidget;

// The payments area's entry points: what the composition root and other areas open. Every
// sheet completes when it closes; changes reach the screens through the store's reload.

// The opener of a workspace section by its slug ("reminders").
using OpenSectionSlug = std::function<void(const QString& slug)>;

// The payments section: key figures, filters and the table of every payment, with the record,
// collect and schedule sheets.
QWidget* paymentsPage(QWidget* parent, std::shared_ptr<DemoStore> store, OpenSectionSlug openSectionSlug);

// Records a payment by hand ("Record payment"), or edits `existing` ("Edit payment"). Without
// parties in the store it only warns and opens nothing.
QCoro::Task<> showPaymentForm(QWidget* context, std::shared_ptr<DemoStore> store, PaymentPtr existing = nullptr);

// The live receipt of a payment in a side sheet, with "Share receipt" (text or the service's PDF).
QCoro::Task<> showPaymentReceiptDialog(QWidget* context, std::shared_ptr<DemoStore> store, PaymentPtr payment);

// Collecting a payment: the shop's UPI QR code or bank details with the amount, then "Mark as
// Received" (or "Mark as Paid" for a supplier) records it and opens its receipt on `context`.
// A party id the store lacks and an amount of 0 or less start without them.
QCoro::Task<> showCollectPayment(QWidget* context, std::shared_ptr<DemoStore> store,
                                 std::optional<QString> partyId = std::nullopt,
                                 std::optional<double> amount = std::nullopt);

// Planning a payment: a WhatsApp reminder before the day, a scheduled payment record, or both.
// "View Reminders" opens the reminders section through `openSectionSlug`.
QCoro::Task<> showSchedulePayment(QWidget* context, std::shared_ptr<DemoStore> store, OpenSectionSlug openSectionSlug);
