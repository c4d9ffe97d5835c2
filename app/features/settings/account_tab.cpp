/*
 * Builds the account tab as two columns of panels, links on the left and the session and danger
 * zone on the right, and fills the session panel from the account store. The buttons and several
 * rows start coroutines that run detached, so a press returns while its sheet or dialog is still
 * open. refresh() is what puts the owner and phone into the labels, and it needs the panels to
 * exist, so the constructor hooks it up after building them.
 */
#include "features/settings/account_tab.h"

#include "core/detached_task.h"
#include "features/account/account.h"
#include "features/settings/delete_account.h"
#include "features/settings/link_row.h"
#include "features/settings/page_parts.h"
#include "features/settings/sessions_panel.h"
#include "features/settings/shop_texts.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/account_store.h"
#include "ui/app_button.h"
#include "ui/app_panel.h"
#include "ui/avatar_initials.h"
#include "ui/dialog.h"
#include "ui/side_sheet.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace settings {

namespace {

// Used both for the avatar itself and for the fixed size of its widget, so the two stay equal.
constexpr int kAvatarSize = 38;
// The version the page shows: a fixed text of the page.
const QString kAppVersion = QStringLiteral("1.0.1");

// Turns the sheet's typed task into a plain one that runDetached() can take. The sheet's int
// result is dropped, as nothing here depends on how it was closed.
QCoro::Task<> manageDevices(QWidget* tab)
{
    auto shown = showSideSheet<int>(
        tab, [](QWidget* sheet) { return new SessionsPanel(sheet); }, UiText(u"Active sessions"), AppSizes::sheet560);
    co_await std::move(shown);
}

}  // namespace

AccountTab::AccountTab(std::function<void(const QString&)> open, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsAccountTab"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s20);

    // columnBody() fills in this pointer while it makes the column's widget, so it may be used
    // only after that call.
    QVBoxLayout* left = nullptr;
    QWidget* leftColumn = columnBody(this, left, AppSpacing::s20);
    left->addWidget(buildMore(open));
    left->addWidget(buildSupport(open));
    // Both columns have stretch 1 and so share the width equally. The top alignment keeps the
    // shorter column at its own height instead of stretching its panels.
    row->addWidget(leftColumn, 1, Qt::AlignTop);

    QVBoxLayout* right = nullptr;
    QWidget* rightColumn = columnBody(this, right, AppSpacing::s20);
    right->addWidget(buildSession());
    right->addWidget(buildDangerZone());
    row->addWidget(rightColumn, 1, Qt::AlignTop);

    connect(&AccountStore::instance(), &AccountStore::changed, this, &AccountTab::refresh);
    // The phone line is a translated text with a number put into it, so it has to be composed
    // again by refresh() and cannot be left as a fixed label.
    retranslate(this, [this] { refresh(); });
}

// The rows capture open by value, because they are pressed long after the constructor's argument
// is gone. It is called without a check, so the tab must be given a function that is set.
QWidget* AccountTab::buildMore(const std::function<void(const QString&)>& open)
{
    QVBoxLayout* layout = nullptr;
    QWidget* body = columnBody(this, layout, AppSpacing::s2);
    layout->addWidget(new LinkRow(
        AppIcon("bar_chart"), trKey(QStringLiteral("Reports")), [open] { open(QStringLiteral("reports")); }, {}, body));
    layout->addWidget(new LinkRow(AppIcon("card_giftcard"), trKey(QStringLiteral("Refer to Friends")),
                                  UiGuard(this).bind([](AccountTab& tab) { tab.copyInvite(); }), {}, body));
    return new AppPanel(u"More", body, this);
}

QWidget* AccountTab::buildSupport(const std::function<void(const QString&)>& open)
{
    QVBoxLayout* layout = nullptr;
    QWidget* body = columnBody(this, layout, AppSpacing::s2);
    // One maker serves both legal rows: true opens the privacy policy, false the terms. The flag
    // is captured by value, since this local lambda ends with the method while the rows keep what
    // it returned.
    auto legal = [this](bool privacyPolicy) {
        return UiGuard(this).bind([privacyPolicy](AccountTab& tab) {
            runDetached(showLegalDialog(&tab, privacyPolicy), QStringLiteral("Showing a legal document"));
        });
    };
    layout->addWidget(new LinkRow(
        AppIcon("help_outline"), trKey(QStringLiteral("Help & Support")), [open] { open(QStringLiteral("help")); }, {},
        body));
    layout->addWidget(
        new LinkRow(AppIcon("privacy_tip"), trKey(QStringLiteral("Privacy Policy")), legal(true), {}, body));
    layout->addWidget(
        new LinkRow(AppIcon("article"), trKey(QStringLiteral("Terms of Service")), legal(false), {}, body));
    // Unlike the rows above, this one gets an empty action and a value, the version text.
    layout->addWidget(new LinkRow(AppIcon("info"), trKey(QStringLiteral("App Version")), {}, kAppVersion, body));
    return new AppPanel(u"Support & Legal", body, this);
}

// The avatar and both labels start empty and stay so until refresh() runs. That method uses them
// without a null check, so this one has to come first.
QWidget* AccountTab::buildSession()
{
    QVBoxLayout* layout = nullptr;
    QWidget* body = columnBody(this, layout, AppSpacing::s14);
    auto* who = new QHBoxLayout;
    who->setSpacing(AppSpacing::s12);
    avatar_ = new AvatarInitials(QString(), kAvatarSize, body);
    avatar_->setFixedSize(kAvatarSize, kAvatarSize);
    who->addWidget(avatar_);
    auto* names = new QVBoxLayout;
    names->setSpacing(AppSpacing::s2);
    ownerName_ = plainLabel(QString(), AppText::bodyStrong(), body);
    ownerName_->setObjectName(QStringLiteral("sessionOwner"));
    names->addWidget(ownerName_);
    signedInWith_ = plainLabel(QString(), AppText::caption(), body);
    signedInWith_->setObjectName(QStringLiteral("sessionPhone"));
    names->addWidget(signedInWith_);
    // The stretch gives the names all the width beside the avatar, which keeps its fixed size at
    // the left.
    who->addLayout(names, 1);
    layout->addLayout(who);

    manageDevices_ = new AppButton(u"Manage devices", AppButtonVariant::secondary, AppButtonSize::md, body);
    manageDevices_->setObjectName(QStringLiteral("manageDevices"));
    manageDevices_->setIcon(AppIcon("devices"));
    manageDevices_->setFullWidth(true);
    manageDevices_->setOnPressed(UiGuard(this).bind(
        [](AccountTab& tab) { runDetached(manageDevices(&tab), QStringLiteral("Managing the signed-in devices")); }));
    logout_ = new AppButton(u"Logout", AppButtonVariant::secondary, AppButtonSize::md, body);
    logout_->setObjectName(QStringLiteral("settingsLogout"));
    logout_->setIcon(AppIcon("logout"));
    logout_->setFullWidth(true);
    // logout() gets the tab as an argument and is static, so the detached coroutine holds no
    // hidden pointer to this object.
    logout_->setOnPressed(
        UiGuard(this).bind([](AccountTab& tab) { runDetached(logout(&tab), QStringLiteral("Logging out")); }));
    layout->addWidget(manageDevices_);
    layout->addWidget(logout_);
    return new AppPanel(u"Session", body, this);
}

QWidget* AccountTab::buildDangerZone()
{
    QVBoxLayout* layout = nullptr;
    QWidget* body = columnBody(this, layout, AppSpacing::s14);
    auto* text = new Tr(u"Deleting your account permanently removes your shop data. This cannot be undone.",
                        AppText::body(), body);
    text->setWordWrap(true);
    layout->addWidget(text);
    delete_ = new AppButton(u"Delete Account", AppButtonVariant::danger, AppButtonSize::md, body);
    delete_->setObjectName(QStringLiteral("settingsDeleteAccount"));
    delete_->setIcon(AppIcon("delete_forever"));
    delete_->setOnPressed(UiGuard(this).bind(
        [](AccountTab& tab) { runDetached(showDeleteDialog(&tab), QStringLiteral("Deleting the account")); }));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(delete_);
    // The stretch keeps the delete button at its own width, whereas the session buttons fill the
    // panel.
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    return new AppPanel(u"Danger zone", body, this);
}

// Compares the English text exactly, so a row is found by the same label whatever language is
// shown. The search goes through nested children, as the rows sit inside panels; the first match
// wins, and an unknown label gives null.
LinkRow* AccountTab::linkRow(const QString& label) const
{
    for (LinkRow* row : findChildren<LinkRow*>())
        if (row->label()->english() == label)
            return row;
    return nullptr;
}

// The message is asked for at each press and replaces what the clipboard held.
void AccountTab::copyInvite()
{
    platform::clipboard().setText(inviteMessage());
    AppToast::success(this, u"Invite message copied. Paste it into WhatsApp or SMS to share.", u"Copied");
}

// The tab can be deleted while the dialog waits for an answer, for instance when the page switches
// tabs. The guard is therefore made before the wait and tested after it. The request lives in the
// coroutine's frame, so it lasts as long as the dialog needs it.
QCoro::Task<> AccountTab::logout(QWidget* tab)
{
    UiGuard<QWidget> guard(tab);
    ConfirmDialogRequest request;
    request.title = UiText(u"Logout");
    request.message = UiText(u"Are you sure you want to logout?");
    request.confirmLabel = u"Logout";
    const bool confirmed = co_await showConfirmDialog(tab, request);
    // Both conditions are needed: a refusal stops here, and so does a "yes" that arrives after the
    // tab is gone.
    if (confirmed && guard)
        co_await accountSignOut();
}

void AccountTab::refresh()
{
    const AccountStore& store = AccountStore::instance();
    const BusinessProfile& profile = store.profile();
    avatar_->setName(profile.ownerName);
    ownerName_->setText(profile.ownerName);
    // The store's own phone comes first and the profile's is used only when the store has none.
    // With no phone in the store and "12345" in the profile, the label reads "Signed in with +91
    // 12345". A phone that is present but empty still counts as a value, so the profile is not
    // consulted then.
    const QString phone = store.phone().value_or(profile.phone);
    // The number goes in after the translation, so every translated text must keep the %1 mark.
    signedInWith_->setText(trText(QStringLiteral("Signed in with +91 %1")).arg(phone));
}

}  // namespace settings
