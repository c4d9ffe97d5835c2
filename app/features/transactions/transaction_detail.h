#pragma once

#include "features/transactions/transactions.h"
#include "state/records.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class AppButton;
class DemoStore;
class EmptyState;
class QLabel;
class QVBoxLayout;
class StatusBadge;

namespace transactions {

// "Delete ₹500 entry for Asha Stores? This cannot be undone.", "this party" for a party the store
// no longer holds; translated.
QString deleteEntryQuestion(const DemoStore& store, const LedgerEntry& entry);

// Asks in the danger style, then deletes the entry as `screen`'s action and shows "Transaction
// removed". True once deleted; false when not confirmed, refused (an error toast tells why) or
// `screen` closed meanwhile.
QCoro::Task<bool> askAndDeleteEntry(QWidget* screen, std::shared_ptr<DemoStore> store, EntryPtr entry);

// The footer's buttons, made by the sheet after its body.
struct DetailFooter {
    QPointer<AppButton> remove;
    // In place of Delete for the entry the service made for a payment: that payment's receipt.
    QPointer<AppButton> receipt;
    QPointer<AppButton> share;
    QPointer<AppButton> edit;
    QPointer<AppButton> close;
};

// The detail sheet's body: it holds the entry's id and looks it up at every store change.
class TransactionDetailBody : public QWidget {
    Q_OBJECT
public:
    TransactionDetailBody(std::shared_ptr<DemoStore> store, QString entryId,
                          std::function<void(const QString& partyId)> onViewParty, QWidget* parent = nullptr);

    void setFooter(DetailFooter footer);
    // The store's entry of the id; null once it is gone.
    EntryPtr entry() const;

    // Parts, for tests: they are made anew at every store change.
    EmptyState* notFound() const { return notFound_; }
    QWidget* details() const { return details_; }
    QLabel* partyName() const { return partyName_; }
    StatusBadge* direction() const { return direction_; }
    QLabel* amount() const { return amount_; }
    // The value beside a row's (English) label; none when the row is not shown.
    std::optional<QString> rowValue(const QString& label) const;
    // The titles of the cards shown, in order ("" for the untitled ones).
    QStringList cardTitles() const { return cardTitles_; }
    AppButton* viewPartyButton() const { return viewParty_; }

private:
    void refresh();
    void showEntry(const LedgerEntry& entry);
    QWidget* card(const QString& title, QVBoxLayout*& rows);
    void addRow(QVBoxLayout* rows, const QString& label, const QString& value, bool data, bool strong = false,
                const QColor& valueColor = {});

    std::shared_ptr<DemoStore> store_;
    QString id_;
    std::function<void(const QString&)> onViewParty_;
    DetailFooter footer_;
    EmptyState* notFound_;
    QWidget* details_ = nullptr;
    QVBoxLayout* column_;
    QLabel* partyName_ = nullptr;
    StatusBadge* direction_ = nullptr;
    QLabel* amount_ = nullptr;
    AppButton* viewParty_ = nullptr;
    QHash<QString, QLabel*> values_;
    QStringList cardTitles_;
};

}  // namespace transactions
