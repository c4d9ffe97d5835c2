/*
 * Shows the account's notification switches, the chosen language and the compact workspace switch
 * in two equally wide columns. A press on a notification switch goes to save(), which sends that
 * single preference through AccountStore. The way back is separate: the store's changed signal
 * runs refresh(), which copies the stored values into the rows. The compact switch bypasses the
 * store and reports to the callback given to the constructor. The build methods must run before
 * refresh(), because it uses the rows and the language label they create.
 */
#include "features/settings/prefs_tab.h"

#include "core/detached_task.h"
#include "core/state_error.h"
#include "features/account/account.h"
#include "features/settings/page_parts.h"
#include "i18n/i18n.h"
#include "state/account_store.h"
#include "ui/app_button.h"
#include "ui/app_panel.h"
#include "ui/fields/glyph.h"
#include "ui/overlay_chrome.h"
#include "ui/toast.h"
#include "ui/toggle_row.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace settings {

namespace {

bool storedValue(Preference preference)
{
    const AccountStore& store = AccountStore::instance();
    switch (preference) {
    case Preference::paymentReminders: return store.paymentReminders();
    case Preference::defaulterAlerts: return store.defaulterAlerts();
    case Preference::weeklyReport: return store.weeklyReport();
    }
    // Reached only by a value outside the enumeration; the switch above has a case for each
    // enumerator.
    return false;
}

// Sets one field and leaves the others as default-constructed. For weeklyReport and true, only
// prefs.weeklyReport is assigned, so save() does not copy the other two switches into its request.
AccountStore::Prefs onePreference(Preference preference, bool on)
{
    AccountStore::Prefs prefs;
    switch (preference) {
    case Preference::paymentReminders: prefs.paymentReminders = on; break;
    case Preference::defaulterAlerts: prefs.defaulterAlerts = on; break;
    case Preference::weeklyReport: prefs.weeklyReport = on; break;
    }
    return prefs;
}

}  // namespace

PrefsTab::PrefsTab(bool compactWorkspace, std::function<void(bool)> setCompactWorkspace, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsPrefsTab"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s20);
    // Both columns have stretch 1 and so share the width evenly; the top alignment keeps the
    // shorter one from being stretched to the height of the other.
    row->addWidget(buildAlerts(), 1, Qt::AlignTop);

    QVBoxLayout* right = nullptr;
    QWidget* rightColumn = columnBody(this, right, AppSpacing::s20);
    right->addWidget(buildPreferences());
    right->addWidget(buildDisplay(compactWorkspace, std::move(setCompactWorkspace)));
    row->addWidget(rightColumn, 1, Qt::AlignTop);

    // Connected after the rows are built, since refresh() uses their pointers without a null
    // check.
    connect(&AccountStore::instance(), &AccountStore::changed, this, &PrefsTab::refresh);
    connect(&I18n::instance(), &I18n::codeChanged, this, &PrefsTab::refresh);
    // The first call fills the language label, which is created empty.
    refresh();
}

ToggleRow* PrefsTab::addPreference(Preference preference, const QString& title, const QString& subtitle)
{
    // The row starts from the stored value and hands each requested value to save(). The
    // preference is captured by value, and UiGuard supplies the tab, so the callback holds no raw
    // pointer to it.
    return new ToggleRow(UiText(title), UiText(subtitle), storedValue(preference),
                         UiGuard(this).bind([preference](PrefsTab& tab, bool on) { tab.save(preference, on); }), this);
}

QWidget* PrefsTab::buildAlerts()
{
    QVBoxLayout* layout = nullptr;
    QWidget* body = columnBody(this, layout, AppSpacing::s12);
    paymentReminders_ = addPreference(Preference::paymentReminders, trKey(QStringLiteral("Payment Reminders")),
                                      trKey(QStringLiteral("Auto-send reminders when a payment falls due")));
    defaulterAlerts_ = addPreference(Preference::defaulterAlerts, trKey(QStringLiteral("Defaulter Alerts")),
                                     trKey(QStringLiteral("Get notified when a customer becomes a defaulter")));
    weeklyReport_ = addPreference(Preference::weeklyReport, trKey(QStringLiteral("Weekly Report")),
                                  trKey(QStringLiteral("Summary of transactions every Sunday")));
    paymentReminders_->setObjectName(QStringLiteral("prefPaymentReminders"));
    defaulterAlerts_->setObjectName(QStringLiteral("prefDefaulterAlerts"));
    weeklyReport_->setObjectName(QStringLiteral("prefWeeklyReport"));
    layout->addWidget(paymentReminders_);
    layout->addWidget(overlay_chrome::divider());
    layout->addWidget(defaulterAlerts_);
    layout->addWidget(overlay_chrome::divider());
    layout->addWidget(weeklyReport_);
    auto* note = new Tr(u"Preferences are saved to your Mintora account.", AppText::caption(), body);
    note->setWordWrap(true);
    layout->addSpacing(AppSpacing::s4);
    layout->addWidget(note);
    return new AppPanel(u"Reminders & Alerts", body, this);
}

QWidget* PrefsTab::buildPreferences()
{
    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s12);
    row->addWidget(new Glyph(AppIcon("language"), 20, AppColors::muted, body));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::s2);
    texts->addWidget(new Tr(u"Language", AppText::bodyStrong(), body));
    // A plain label and not a Tr: the names come from the store's language option, and refresh()
    // writes them.
    languageName_ = plainLabel(QString(), AppText::caption(), body);
    languageName_->setObjectName(QStringLiteral("settingsLanguage"));
    texts->addWidget(languageName_);
    row->addLayout(texts, 1);
    auto* change = new AppButton(u"Change", AppButtonVariant::secondary, AppButtonSize::sm, body);
    change->setObjectName(QStringLiteral("settingsChangeLanguage"));
    // A press handler cannot wait for a coroutine, so the dialog's task runs detached, with a
    // description of what it was doing.
    change->setOnPressed(UiGuard(this).bind(
        [](PrefsTab& tab) { runDetached(showLanguageDialog(&tab), QStringLiteral("Choosing the language")); }));
    row->addWidget(change, 0, Qt::AlignVCenter);
    return new AppPanel(u"Preferences", body, this);
}

QWidget* PrefsTab::buildDisplay(bool compactWorkspace, std::function<void(bool)> setCompactWorkspace)
{
    compact_ = new ToggleRow(
        u"Compact workspace", u"Use a narrower sidebar and less space around content.", compactWorkspace,
        [set = std::move(setCompactWorkspace)](bool on) {
            // Kept by the workspace only: nothing is sent and nothing stored.
            if (set)
                set(on);
        },
        this);
    compact_->setObjectName(QStringLiteral("prefCompactWorkspace"));
    return new AppPanel(u"Display", compact_, this);
}

// Maps a preference to the row made in buildAlerts(); a value outside the enumeration gives a null
// pointer.
ToggleRow* PrefsTab::preferenceRow(Preference preference) const
{
    switch (preference) {
    case Preference::paymentReminders: return paymentReminders_;
    case Preference::defaulterAlerts: return defaulterAlerts_;
    case Preference::weeklyReport: return weeklyReport_;
    }
    return nullptr;
}

void PrefsTab::setCompactWorkspace(bool compact)
{
    compact_->setValue(compact);
}

// Sends one preference and turns the store's kept error into an exception. Without that conversion
// runUiAction would see a normal end and the success toast would appear after a failed save.
void PrefsTab::save(Preference preference, bool on)
{
    // The task captures this shared handle, so the store outlives the request even if the tab is
    // closed first.
    std::shared_ptr<AccountStore> store = AccountStore::instanceHandle();
    UiActionOptions options;
    // Each switch sends its own request and tells its own outcome.
    options.exclusive = false;
    options.onSuccess = [this] { AppToast::success(this, u"Preference saved"); };
    runUiAction(
        this,
        [store, prefs = onePreference(preference, on)]() -> QCoro::Task<> {
            co_await store->setPrefs(prefs);
            // The store never fails; it keeps the failure's text, also for the page's notice.
            if (const std::optional<QString> error = store->error())
                throw StateError(*error);
        },
        std::move(options));
}

// Makes the account store the source of what the switches show; it runs at construction, after
// each store change and after a language change. It writes all three rows whichever one changed,
// so no caller has to say what is new.
void PrefsTab::refresh()
{
    paymentReminders_->setValue(storedValue(Preference::paymentReminders));
    defaulterAlerts_->setValue(storedValue(Preference::defaulterAlerts));
    weeklyReport_->setValue(storedValue(Preference::weeklyReport));
    const AppLanguageOption language = AccountStore::instance().language();
    // With the native name "Deutsch" and the English name "German" the label reads "Deutsch ·
    // German".
    languageName_->setText(language.nativeName + QStringLiteral(" · ") + language.englishName);
}

}  // namespace settings
