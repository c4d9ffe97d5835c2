#pragma once

#include "api/api_upload.h"
#include "i18n/i18n.h"
#include "state/business_profile.h"
#include "state/support_ticket.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ChangeIntent;
class DemoStore;
class QTimer;

// The signed-in account: restores a saved session at start-up, signs in with a one-time code,
// loads and saves the shop profile and preferences, keeps the support tickets and cleans up at
// sign-out. Switching `AppSession` is the callers' business, except after a restore.
//
// Work that outlives a call holds the store alive (shared ownership); results that belong to an
// earlier sign-in are dropped by the epoch, which every new sign-in and every clean-up raises.
class AccountStore : public QObject, public std::enable_shared_from_this<AccountStore> {
    Q_OBJECT
public:
    static std::shared_ptr<AccountStore> create();
    static AccountStore& instance();
    static std::shared_ptr<AccountStore> instanceHandle();
    static void setInstance(std::shared_ptr<AccountStore> store);  // tests

    // State read by the screens.
    const std::optional<QString>& phone() const { return m_phone; }  // none: no account loaded
    bool busy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }
    // True while the start-up read of the saved session waits for the keyring (its password
    // prompt), longer than a keyring normally takes.
    bool keyringWaiting() const { return m_keyringWaiting; }
    // True while a sign-in's tokens wait for the keyring to be stored (its prompt to create or
    // unlock a keyring is open), longer than a keyring normally takes.
    bool keyringSaving() const { return m_keyringSaving; }
    // What the page says about the keyring, once: the saved sign-in could not be read, or this
    // sign-in will not be remembered. Set by the restore and by a sign-in, cleared by the next.
    const std::optional<QString>& keyringNotice() const { return m_keyringNotice; }
    const BusinessProfile& profile() const { return m_profile; }
    bool paymentReminders() const { return m_paymentReminders; }
    bool defaulterAlerts() const { return m_defaulterAlerts; }
    bool weeklyReport() const { return m_weeklyReport; }
    const QList<std::shared_ptr<SupportTicket>>& tickets() const { return m_tickets; }
    int epoch() const { return m_epoch; }
    AppLanguageOption language() const;
    QString languageCode() const;

    // Keeps (without owning) the workspace's store and copies the shop's names and phone into it.
    std::shared_ptr<DemoStore> seed(std::shared_ptr<DemoStore> store);
    // Keeps (without owning) the store that later profile loads copy the shop's names and phone
    // into; copies nothing now.
    void setBusinessStore(std::shared_ptr<DemoStore> store) { m_store = std::move(store); }

    // Start-up restore; never fails (the failure's text goes to error()).
    QCoro::Task<> restoreSession();
    QCoro::Task<> sendOtp(QString phone, bool registration = false);
    QCoro::Task<> register_(QString businessName, QString ownerName, QString phone);
    QCoro::Task<> verify(QString phone, QString code, bool registration);
    // Calls back with 44, 43, ... 0, one tick apart, then stops. Destroying the timer cancels it.
    static std::unique_ptr<QTimer> countdown(std::function<void(int secondsLeft)> onTick,
                                             std::chrono::milliseconds tick = std::chrono::seconds(1));
    QCoro::Task<> loadProfile();
    // Loads the tickets; never fails (the failure's text goes to error()).
    QCoro::Task<> loadAccount();
    // The full sign-out: tells the service, forgets the account and the tokens; never fails. A
    // second call while one runs returns at once.
    QCoro::Task<> signOut();
    // Forgets the account and deletes the saved session, without asking the service.
    QCoro::Task<> signOutCleanup();

    struct Prefs {
        std::optional<QString> languageCode;
        std::optional<bool> paymentReminders;
        std::optional<bool> defaulterAlerts;
        std::optional<bool> weeklyReport;
    };
    // Never fails (the failure's text goes to error()).
    QCoro::Task<> setPrefs(Prefs prefs);
    QCoro::Task<> saveProfile(BusinessProfile edited);
    // The new logo URL.
    QCoro::Task<QString> uploadLogo(ApiUpload file);
    QCoro::Task<> deleteAccount(QString phoneConfirmation);

    // Support tickets.
    // `intent`: the new ticket's, kept by the form. A press after a lost answer first looks for
    // the ticket in the reloaded list (found: that one, nothing sent), else sends it again under
    // its key.
    QCoro::Task<std::shared_ptr<SupportTicket>> createTicket(QList<ApiUpload> files, QString categoryLabel,
                                                             QString message, QString subject,
                                                             std::shared_ptr<ChangeIntent> intent);
    // `intent`: the reply's, kept by the screen, so a press after a lost answer is the same reply.
    QCoro::Task<> replyToTicket(std::shared_ptr<SupportTicket> ticket, QString message,
                                std::shared_ptr<ChangeIntent> intent);
    QCoro::Task<> closeTicket(std::shared_ptr<SupportTicket> ticket);

signals:
    void changed();

private:
    AccountStore() = default;

    void copyIntoStore();
    // Runs `work` on the keyring; once it takes longer than a keyring answering by itself, sets
    // `flag` and notifies until it ends.
    QCoro::Task<> whileKeyringWaits(QCoro::Task<> work, bool AccountStore::*flag);
    QCoro::Task<> loadTickets();
    QString serviceIdOf(const SupportTicket& ticket) const;
    void rememberTicket(const SupportTicket& ticket);
    template <typename Change>
    void changeTicket(const std::shared_ptr<SupportTicket>& ticket, Change change);

    std::weak_ptr<DemoStore> m_store;  // the workspace owns it
    int m_epoch = 0;
    std::optional<QString> m_phone;
    bool m_busy = true;
    std::optional<QString> m_error;
    BusinessProfile m_profile;
    bool m_paymentReminders = true;
    bool m_defaulterAlerts = true;
    bool m_weeklyReport = false;
    QList<std::shared_ptr<SupportTicket>> m_tickets;
    QHash<QString, QString> m_ticketIds;  // display id -> the service's "_id"
    bool m_signingOut = false;
    bool m_keyringWaiting = false;
    bool m_keyringSaving = false;
    // The key the last verify was sent under, kept for a repeat of the same phone and code.
    struct VerifyKey {
        QString phone;
        QString code;
        QString key;
    };
    std::optional<VerifyKey> m_verifyKey;
    std::optional<QString> m_keyringNotice;
};
