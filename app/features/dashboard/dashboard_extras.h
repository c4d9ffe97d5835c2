#pragma once

#include "features/dashboard/dashboard.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class AppPanel;
class AvatarInitials;
class ElidedText;
class MoneyText;
class DemoStore;
class EmptyState;
class NotificationCenter;
class StatTile;
class Tr;
class WideRow;

namespace dashboard {

class ActionRow;
class EntryFiguresAside;
class IconTile;
class PaymentRow;

// The dashboard's three extra panels: entry points to money and follow-up work, this month's
// collections against last month's, and the scheduled payments. Follows the store and the
// notification centre on its own, and reads the entries' figures from `entryFigures`, which it
// shares with the dashboard; an entry point whose opener is unset is not offered.
class DashboardExtras : public QWidget {
    Q_OBJECT
public:
    DashboardExtras(std::shared_ptr<DemoStore> store, EntryFiguresAside* entryFigures, OpenSection onOpenSection,
                    const DashboardOpeners& openers, QWidget* parent = nullptr);

    void refresh();

    WideRow* layoutRow() const { return row_; }
    ActionRow* action(const QString& name) const;
    AppPanel* growthPanel() const { return growth_; }
    StatTile* growthTile(int index) const { return tiles_.value(index); }
    IconTile* trendIcon() const { return trendIcon_; }
    Tr* trendText() const { return trendText_; }
    AppPanel* pendingPanel() const { return pending_; }
    int shownPayments() const;
    PaymentRow* paymentRow(int index) const { return payments_.value(index); }
    EmptyState* noPayments() const { return noPayments_; }

private:
    QWidget* buildActions(const DashboardOpeners& openers);
    QWidget* buildGrowth();
    QWidget* buildPending();
    void open(const QString& slug) const;

    std::shared_ptr<DemoStore> store_;
    EntryFiguresAside* entryFigures_;
    std::shared_ptr<NotificationCenter> center_;
    OpenSection onOpenSection_;
    WideRow* row_ = nullptr;
    QList<ActionRow*> actions_;
    ActionRow* notifications_ = nullptr;
    AppPanel* growth_ = nullptr;
    QList<StatTile*> tiles_;
    IconTile* trendIcon_ = nullptr;
    Tr* trendText_ = nullptr;
    AppPanel* pending_ = nullptr;
    QList<PaymentRow*> payments_;
    EmptyState* noPayments_ = nullptr;
};

// One scheduled payment: the party's avatar and name, what is expected or to pay and when, and
// the amount.
class PaymentRow : public QWidget {
    Q_OBJECT
public:
    explicit PaymentRow(QWidget* parent = nullptr);
    void setPayment(const QString& partyName, bool partyFound, const QString& line, double amount);
    ElidedText* name() const { return name_; }
    Tr* line() const { return line_; }

private:
    AvatarInitials* avatar_;
    ElidedText* name_;
    Tr* line_;
    MoneyText* amount_;
};

}  // namespace dashboard
