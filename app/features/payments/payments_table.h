#pragma once

#include "features/payments/payments_model.h"
#include "state/records.h"
#include "ui/table/app_table.h"

#include <QHash>
#include <QRect>

#include <functional>
#include <memory>

namespace payments {

// What the rows of the payments table do.
struct PaymentRowActions {
    std::function<void(const PaymentPtr&)> open;  // a row tap and "View receipt"
    std::function<void(const PaymentPtr&)> edit;
    std::function<void(const PaymentPtr&)> remove;
    std::function<void(const PaymentPtr&)> complete;  // scheduled rows only
    std::function<void(const PaymentPtr&)> cancel;  // scheduled rows only
};

// The payments as a table: party, method, date, reference, status, signed amount, and for a
// scheduled payment the buttons "Complete" and "Cancel"; the row actions view, edit and delete.
// The two buttons are painted by the table's delegate like every cell (no widget per row) and
// answer the clicks that fall on them where they were last drawn.
class PaymentsTable : public AppTable<PaymentPtr> {
public:
    explicit PaymentsTable(PaymentRowActions actions, QWidget* parent = nullptr);

    // The parties the rows name; set before the rows that need them.
    void setParties(PartyIndex parties);

    // Where a scheduled row's buttons were last drawn, in the view's viewport (empty when not).
    QRect completeRect(const QString& paymentId) const;
    QRect cancelRect(const QString& paymentId) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Drawn {
        QRect complete;
        QRect cancel;
    };
    QList<AppColumn<PaymentPtr>> columns();
    void paintButtons(QPainter& painter, const QRect& box, const PaymentPtr& payment) const;
    // The scheduled payment whose button lies under a viewport point, and which button.
    const PaymentPtr* buttonAt(const QPoint& point, bool* complete) const;

    PaymentRowActions actions_;
    std::shared_ptr<PartyIndex> parties_ = std::make_shared<PartyIndex>();
    mutable QHash<QString, Drawn> drawn_;
};

}  // namespace payments
