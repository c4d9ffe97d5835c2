#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class DemoStore;

namespace settings {
class AccountSettingsView;
}

// The settings section's page, as the navigation table builds it from the workspace: the store,
// the compact-layout flag with its setter, and the section opener. It shows the account settings
// page built from the same values and has no behaviour of its own.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(std::shared_ptr<DemoStore> store, bool compactWorkspace, std::function<void(bool)> setCompactWorkspace,
                 std::function<void(const QString& slug)> openSectionSlug, QWidget* parent = nullptr);

    // The workspace laid itself out again with this flag.
    void setCompactWorkspace(bool compact);

    settings::AccountSettingsView* page() const { return page_; }

private:
    settings::AccountSettingsView* page_;
};

// "Edit Shop Details": the shop profile in a side sheet over the screen of `context`, saved
// through the account store; returns when the sheet has closed.
QCoro::Task<> showEditShopSheet(QWidget* context);
