#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>

class AppButton;
class AvatarInitials;
class QLabel;

namespace settings {

class LinkRow;

// "Account": links to other sections and the legal documents, the invite message, the session
// with "Manage devices" and "Logout", and the danger zone with "Delete Account".
class AccountTab : public QWidget {
    Q_OBJECT
public:
    explicit AccountTab(std::function<void(const QString& slug)> open, QWidget* parent = nullptr);

    // The row with that English label.
    LinkRow* linkRow(const QString& label) const;
    QLabel* ownerName() const { return ownerName_; }
    QLabel* signedInWith() const { return signedInWith_; }
    AppButton* manageDevicesButton() const { return manageDevices_; }
    AppButton* logoutButton() const { return logout_; }
    AppButton* deleteButton() const { return delete_; }

    // "Refer to Friends": the invite message goes on the clipboard.
    void copyInvite();

private:
    QWidget* buildMore(const std::function<void(const QString&)>& open);
    QWidget* buildSupport(const std::function<void(const QString&)>& open);
    QWidget* buildSession();
    QWidget* buildDangerZone();
    static QCoro::Task<> logout(QWidget* tab);
    void refresh();

    AvatarInitials* avatar_ = nullptr;
    QLabel* ownerName_ = nullptr;
    QLabel* signedInWith_ = nullptr;
    AppButton* manageDevices_ = nullptr;
    AppButton* logout_ = nullptr;
    AppButton* delete_ = nullptr;
};

}  // namespace settings
