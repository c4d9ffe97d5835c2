#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class DemoStore;
class InlineNotice;
class PageHeader;
class QVBoxLayout;
template <typename T>
class SegmentedTabs;

namespace settings {

enum class Tab { shop, prefs, account };

class PrefsTab;

// The settings page: the account store's error notice, the header with "Edit shop details", and
// the tabs "Shop profile", "Preferences" and "Account". Everything it shows comes from the one
// account store and follows it; it keeps nothing of the shop itself. Only the chosen tab exists:
// a result that arrives after its tab was left is not shown.
class AccountSettingsView : public QWidget {
    Q_OBJECT
public:
    AccountSettingsView(std::shared_ptr<DemoStore> store, bool compactWorkspace,
                        std::function<void(bool)> setCompactWorkspace,
                        std::function<void(const QString& slug)> openSectionSlug, QWidget* parent = nullptr);

    void setCompactWorkspace(bool compact);

    Tab tab() const { return tab_; }
    void selectTab(Tab tab);
    // The widget of the chosen tab.
    QWidget* currentTab() const { return current_; }
    InlineNotice* notice() const { return notice_; }
    SegmentedTabs<Tab>* tabs() const { return tabs_; }

private:
    void refreshNotice();
    void open(const QString& slug);

    std::shared_ptr<DemoStore> store_;
    bool compact_;
    std::function<void(bool)> setCompact_;
    std::function<void(const QString&)> openSectionSlug_;
    Tab tab_ = Tab::shop;
    InlineNotice* notice_;
    SegmentedTabs<Tab>* tabs_;
    QVBoxLayout* tabHost_;
    QWidget* current_ = nullptr;
};

}  // namespace settings
