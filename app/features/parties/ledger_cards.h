#pragma once

#include "state/records.h"

#include <QList>
#include <QWidget>

#include <functional>

class AppButton;
class AppPanel;
class DemoStore;
class FlowLayout;
class InlineBanner;
class MoneyText;
class QLabel;
class QVBoxLayout;
class StatusBadge;
class Tr;

namespace parties {

// The ledger page's "Balance" panel: the status badge, a headline, the balance in large type,
// the opening, the totals and unpaid bills, and a row of small buttons the page hands in.
class BalanceCard : public QWidget {
    Q_OBJECT
public:
    explicit BalanceCard(QWidget* parent = nullptr);

    void showParty(const DemoStore& store, const Party& party);
    // The card takes the buttons over; none hides the row.
    void setButtons(const QList<AppButton*>& buttons);

    AppPanel* panel() const { return panel_; }
    StatusBadge* badge() const { return badge_; }
    Tr* headline() const { return headline_; }
    MoneyText* amount() const { return amount_; }
    // The label and value of each line, in order.
    QList<QPair<QString, QString>> lines() const;

private:
    AppPanel* panel_;
    StatusBadge* badge_;
    Tr* headline_;
    MoneyText* amount_;
    QVBoxLayout* lines_;
    QWidget* buttonsHost_;
    FlowLayout* buttons_;
};

// The "Customer details" / "Supplier details" panel: an active defaulter report's notice, the
// party's details and its notes; "Edit" at the top right runs `onEdit`.
class DetailsCard : public QWidget {
    Q_OBJECT
public:
    explicit DetailsCard(std::function<void()> onEdit, QWidget* parent = nullptr);

    void showParty(const Party& party, const DefaulterPtr& activeReport);

    AppPanel* panel() const { return panel_; }
    // Shown while the party has an active defaulter report.
    InlineBanner* notice() const { return notice_; }
    // The label and value of each detail row, in order.
    QList<QPair<QString, QString>> rows() const;
    QLabel* notes() const { return notes_; }

private:
    AppPanel* panel_;
    InlineBanner* notice_;
    QVBoxLayout* rows_;
    Tr* notesLabel_;
    QLabel* notes_;
};

}  // namespace parties
