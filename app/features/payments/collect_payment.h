#pragma once

#include "state/records.h"
#include "ui/segmented_tabs.h"
#include "ui/ui_guard.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppButton;
class ChangeIntent;
class AppIconButton;
class AppTextField;
class DemoStore;
class DetailRow;
class EmptyState;
class MoneyText;
class PartyCard;
class QLabel;
class QStackedLayout;
class Tr;
class UpiQrView;

namespace payments {

enum class CollectTab { upi, bank };

// The body of the collect sheet: the party and the amount due, the shop's UPI QR code or bank
// details on two tabs, and the card that records the payment once it has arrived. It follows the
// payment profile, the store and every keystroke of the amount.
class CollectBody : public QWidget {
    Q_OBJECT
public:
    CollectBody(std::shared_ptr<DemoStore> store, QPointer<QWidget> opener, std::optional<QString> partyId,
                std::optional<double> amount, QWidget* parent = nullptr);

    PartyPtr party() const { return party_; }
    CollectTab tab() const { return tab_; }
    bool busy() const { return busy_; }
    // The amount in force: the typed text as a number, 0 when it reads as none.
    double value() const;
    // The typed amount is one the service refuses (a third decimal, past the largest amount):
    // no QR is drawn for it and nothing is copied, shared or recorded.
    bool amountRefused() const;
    // The UPI link the QR code shows.
    QString upiLink() const;
    bool isSupplier() const;

    void setParty(PartyPtr party);
    void setTab(CollectTab tab);
    // "Mark as Received" / "Mark as Paid" with what the open tab holds.
    void mark();

    // Parts, for tests.
    PartyCard* partyCard() const { return partyCard_; }
    AppTextField* amountField() const { return amount_; }
    AppIconButton* useBalanceButton() const { return useBalance_; }
    SegmentedTabs<CollectTab>* tabs() const { return tabs_; }
    EmptyState* upiEmpty() const { return upiEmpty_; }
    QWidget* upiContent() const { return upiContent_; }
    // The QR tile, and the text it draws.
    QWidget* qrView() const;
    QString qrData() const;
    QLabel* upiLine() const { return upiLine_; }
    QLabel* amountLine() const { return amountLine_; }
    AppIconButton* editUpiButton() const { return editUpi_; }
    AppButton* shareQrButton() const { return shareQr_; }
    AppButton* copyLinkButton() const { return copyLink_; }
    EmptyState* bankEmpty() const { return bankEmpty_; }
    QWidget* bankContent() const { return bankContent_; }
    const QList<DetailRow*>& bankRows() const { return bankRows_; }
    AppIconButton* editBankButton() const { return editBank_; }
    AppButton* copyDetailsButton() const { return copyDetails_; }
    AppButton* shareBankButton() const { return shareBank_; }
    Tr* confirmHint() const { return confirmHint_; }
    AppTextField* payerUpiField() const { return payerUpi_; }
    AppTextField* utrField() const { return utr_; }
    AppButton* markButton() const { return mark_; }
    QWidget* balanceBox() const { return balanceBox_; }
    Tr* balanceLabel() const { return balanceLabel_; }
    MoneyText* balanceValue() const { return balanceValue_; }

private:
    QWidget* buildUpiCard();
    QWidget* buildBankCard();
    QWidget* buildConfirmCard();
    void refresh();
    void setBusy(bool busy);
    void copyLink();
    void shareQr();
    void copyDetails();
    void shareBank();
    void useCurrentBalance();
    // With a refused amount: shows why at the field and answers true; the press does nothing more.
    bool refuseAmount();

    static QCoro::Task<> editUpi(UiGuard<CollectBody> body);
    static QCoro::Task<> editBank(UiGuard<CollectBody> body);
    static QCoro::Task<> markWork(UiGuard<CollectBody> body, std::shared_ptr<DemoStore> store, QPointer<QWidget> opener,
                                  QString mode, QString upiId, QString reference, QString bank);

    std::shared_ptr<DemoStore> store_;
    QPointer<QWidget> opener_;
    PartyPtr party_;
    CollectTab tab_ = CollectTab::upi;
    // The confirmed payment of this sheet: confirming again after a lost answer sends it again,
    // once it is not found in the payments read then.
    std::shared_ptr<ChangeIntent> change_;
    // The payment as that confirmation made it (its time and all).
    PaymentPtr sent_;
    bool busy_ = false;

    PartyCard* partyCard_;
    AppTextField* amount_;
    AppIconButton* useBalance_;
    SegmentedTabs<CollectTab>* tabs_;
    QStackedLayout* cards_;
    QWidget* upiCard_;
    QStackedLayout* upiStack_;
    EmptyState* upiEmpty_;
    QWidget* upiContent_;
    UpiQrView* qr_;
    QLabel* upiLine_;
    AppIconButton* editUpi_;
    QLabel* amountLine_;
    AppButton* shareQr_;
    AppButton* copyLink_;
    QWidget* bankCard_;
    QStackedLayout* bankStack_;
    EmptyState* bankEmpty_;
    QWidget* bankContent_;
    AppIconButton* editBank_;
    QList<DetailRow*> bankRows_;
    AppButton* copyDetails_;
    AppButton* shareBank_;
    Tr* confirmHint_;
    AppTextField* payerUpi_;
    AppTextField* utr_;
    AppButton* mark_;
    QWidget* balanceBox_;
    Tr* balanceLabel_;
    MoneyText* balanceValue_;
};

}  // namespace payments
