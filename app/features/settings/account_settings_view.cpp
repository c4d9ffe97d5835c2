/*
 * Lays out the settings page as a column of notice, header, tab control and one tab body, and
 * replaces that body whenever another tab is chosen. selectTab() is the single place where bodies
 * are made, so the page itself holds what a new body needs: the compact flag and the callbacks.
 * Errors take a separate path, from the account store's change signal through refreshNotice() to
 * the notice.
 */
#include "features/settings/account_settings_view.h"

#include "core/detached_task.h"
#include "features/settings/account_tab.h"
#include "features/settings/prefs_tab.h"
#include "features/settings/settings.h"
#include "features/settings/shop_tab.h"
#include "i18n/i18n.h"
#include "state/account_store.h"
#include "ui/app_button.h"
#include "ui/focus_rule.h"
#include "ui/inline_notice.h"
#include "ui/page_header.h"
#include "ui/segmented_tabs.h"
#include "ui/tokens/app_spacing.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace settings {

namespace {

// The header button and the shop tab share this action. It is bound to the page, not to the tab,
// because selectTab() deletes the tab's widget while the page stays.
std::function<void()> editShopAction(QWidget* page)
{
    return UiGuard<QWidget>(page).bind(
        [](QWidget& context) { runDetached(showEditShopSheet(&context), QStringLiteral("Editing the shop details")); });
}

}  // namespace

AccountSettingsView::AccountSettingsView(std::shared_ptr<DemoStore> store, bool compactWorkspace,
                                         std::function<void(bool)> setCompactWorkspace,
                                         std::function<void(const QString&)> openSectionSlug, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      compact_(compactWorkspace),
      setCompact_(std::move(setCompactWorkspace)),
      openSectionSlug_(std::move(openSectionSlug)),
      notice_(new InlineNotice(UiText(), BadgeTone::danger, this)),
      tabs_(new SegmentedTabs<Tab>(
          {{Tab::shop, u"Shop profile", AppIcon("storefront")},
           {Tab::prefs, u"Preferences", AppIcon("tune")},
           {Tab::account, u"Account", AppIcon("manage_accounts")}},
          Tab::shop, [this](Tab tab) { selectTab(tab); }, this)),
      tabHost_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("accountSettings"));
    // Later profile loads copy the shop's names and phone into the store the workspace shows.
    AccountStore::instance().setBusinessStore(store_);

    notice_->setObjectName(QStringLiteral("settingsNotice"));
    tabs_->setObjectName(QStringLiteral("settingsTabs"));

    auto* header = new PageHeader(u"Settings", this);
    auto* edit = new AppButton(u"Edit shop details", AppButtonVariant::primary, AppButtonSize::md);
    edit->setObjectName(QStringLiteral("settingsEditShop"));
    edit->setIcon(AppIcon("edit"));
    edit->setOnPressed(editShopAction(this));
    header->setActions({edit});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s20);
    column->addWidget(notice_);
    column->addWidget(header);
    auto* tabRow = new QHBoxLayout;
    tabRow->addWidget(tabs_);
    tabRow->addStretch(1);
    column->addLayout(tabRow);
    tabHost_->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the tab body the height that the notice, header and tabs leave over.
    // Adding the layout here also gives it an owner, as it was made without a parent.
    column->addLayout(tabHost_, 1);

    // The tabs were made before the header above them.
    focus_rule::chainInOrder({header, tabs_});

    // The signal tells only of later changes, so refreshNotice() is also called once by hand to
    // show an error the store already holds.
    connect(&AccountStore::instance(), &AccountStore::changed, this, &AccountSettingsView::refreshNotice);
    refreshNotice();
    selectTab(Tab::shop);
}

void AccountSettingsView::refreshNotice()
{
    const std::optional<QString>& error = AccountStore::instance().error();
    // Without an error the text is emptied as well as hidden, so an old message does not stay in
    // the notice.
    notice_->setMessage(UiText(error.value_or(QString())));
    notice_->setVisible(error.has_value());
}

// The callback may be empty, and calling an empty std::function throws.
void AccountSettingsView::open(const QString& slug)
{
    if (openSectionSlug_)
        openSectionSlug_(slug);
}

// The flag is kept even when another tab is shown. If it becomes true while "Account" is open, the
// cast gives null and nothing else happens now, but the next preferences tab is made with true.
void AccountSettingsView::setCompactWorkspace(bool compact)
{
    compact_ = compact;
    if (auto* prefs = qobject_cast<PrefsTab*>(current_))
        prefs->setCompactWorkspace(compact);
}

void AccountSettingsView::selectTab(Tab tab)
{
    // The test for a current widget matters on the first call: tab_ already starts as shop, so
    // comparing the tabs alone would return from the constructor's call without making a body.
    if (current_ && tab == tab_)
        return;
    tab_ = tab;
    tabs_->setValue(tab);
    if (current_) {
        // The old widget lives on until the event loop deletes it, so it leaves the layout and is
        // hidden at once. Otherwise it would share the space with the new one.
        tabHost_->removeWidget(current_);
        current_->hide();
        // Later: the press that switched the tab may still be running on it.
        current_->deleteLater();
    }
    switch (tab) {
    case Tab::shop: current_ = new ShopTab(editShopAction(this), this); break;
    case Tab::prefs: current_ = new PrefsTab(compact_, setCompact_, this); break;
    case Tab::account:
        // Slugs go through open(), which copes with a missing callback, so the tab can be given a
        // function that is always set.
        current_ = new AccountTab(
            UiGuard(this).bind([](AccountSettingsView& page, const QString& slug) { page.open(slug); }), this);
        break;
    }
    tabHost_->addWidget(current_);
    // A tab made while the page is shown comes right after the tabs, not last in the window.
    focus_rule::chainInOrder({tabs_, current_});
}

}  // namespace settings
