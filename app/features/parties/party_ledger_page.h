#pragma once

#include "features/parties/parties.h"
#include "ui/segmented_tabs.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class AppIconButton;
class AvatarInitials;
class DemoStore;
class EmptyState;
class PageHeader;
class QBoxLayout;
class QStackedWidget;

namespace parties {

class BalanceCard;
class DetailsCard;
class PartyBillsSection;
class PartyRemindersSection;

// One party's account page: the header with its actions and menu, the balance and details cards
// and the tabs. It follows the store while shown and reads every value afresh at each change;
// a party id that names no party shows "Account not found".
class PartyLedgerPage : public QWidget {
    Q_OBJECT
public:
    enum class Tab { transactions, bills, reminders };
    // From this page width on, the two cards stand side by side.
    static constexpr int twoColumnWidth = 900;

    PartyLedgerPage(std::shared_ptr<DemoStore> store, QString partyId, std::function<void()> onBack,
                    PartyOpeners openers, QWidget* parent = nullptr);

    const QString& partyId() const { return partyId_; }
    // Another party in the same page: the open tab stays.
    void setPartyId(const QString& partyId);

    QList<Tab> offeredTabs() const;
    Tab tab() const { return tab_; }
    void chooseTab(Tab tab);

    // Runs a menu entry by its value, as choosing it in the menu does.
    void runMenu(const QString& value);
    // The menu entries the page offers now.
    QStringList menuValues() const;

    QWidget* notFoundView() const { return notFound_; }
    PageHeader* header() const { return header_; }
    AppIconButton* moreButton() const { return more_; }
    BalanceCard* balanceCard() const { return balance_; }
    DetailsCard* detailsCard() const { return details_; }
    SegmentedTabs<Tab>* tabs() const { return tabs_; }
    PartyBillsSection* billsSection() const { return bills_; }
    PartyRemindersSection* remindersSection() const { return reminders_; }
    bool cardsSideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void renewTransactionsTab();
    void buildKindParts(PartyKind kind);
    void keepTabOrder();
    void placeCards();
    void openMenu();
    void open(const std::function<QCoro::Task<>(QWidget*, PartyPtr)>& opener);
    QCoro::Task<> removeDefaulterFlag();
    QCoro::Task<> deleteParty();

    std::shared_ptr<DemoStore> store_;
    QString partyId_;
    std::function<void()> onBack_;
    PartyOpeners openers_;
    PartyPtr party_;
    std::optional<PartyKind> builtKind_;
    Tab tab_ = Tab::bills;

    QStackedWidget* views_;
    QWidget* notFound_;
    QWidget* content_;
    PageHeader* header_;
    AvatarInitials* avatar_;
    AppIconButton* back_;
    AppIconButton* more_ = nullptr;
    QBoxLayout* cards_;
    BalanceCard* balance_;
    DetailsCard* details_;
    SegmentedTabs<Tab>* tabs_;
    QStackedWidget* tabBodies_;
    QWidget* transactions_ = nullptr;
    PartyBillsSection* bills_;
    PartyRemindersSection* reminders_;
};

}  // namespace parties
