/*
 * Signs a person in and out against the service and keeps the account's profile, preferences and
 * tickets for its listeners. A new sign-in goes from sendOtp() or register_() to verify(), which
 * saves the tokens and loads the profile; restoreSession() starts from saved tokens instead. Both
 * then start loadAccount() detached. m_epoch ties a load to one sign-in: verify() and
 * signOutCleanup() raise it, and the profile and account loads compare it after waiting, so an
 * answer for an earlier account is not taken for the current one.
 */
#include "state/account_store.h"

#include "api/api_client.h"
#include "core/detached_task.h"
#include "core/stall_watch.h"
#include "core/state_error.h"
#include "platform/secure_storage.h"
#include "state/app_session.h"
#include "state/demo_store.h"
#include "state/json_text.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcAccount, "mintora.account")

namespace {

const QString kPlatform = QStringLiteral("desktop");
const QString kDeviceName = QStringLiteral("Mintora panel");

// Returns a reference to the pointer itself, so setInstance() can replace the store through it. An
// empty slot is filled on access: after setInstance(nullptr) the next instance() makes a fresh
// store.
std::shared_ptr<AccountStore>& storeSlot()
{
    static std::shared_ptr<AccountStore> store;
    if (!store)
        store = AccountStore::create();
    return store;
}

// Both otpBody() and verifyBody() take the purpose from here, so sendOtp() and verify() must be
// given the same registration flag for a code to be requested and checked under one purpose.
QString purposeFor(bool registration)
{
    return registration ? QStringLiteral("verify_phone") : QStringLiteral("login");
}

// Request bodies are built outside the coroutines: g++ 12 cannot compile braced initializer
// lists inside a coroutine body.
QJsonObject otpBody(const QString& phone, bool registration)
{
    return {{QStringLiteral("phone"), phone}, {QStringLiteral("purpose"), purposeFor(registration)}};
}

QJsonObject registerBody(const QString& businessName, const QString& ownerName, const QString& phone)
{
    return {{QStringLiteral("phone"), phone},
            {QStringLiteral("name"), ownerName},
            {QStringLiteral("businessName"), businessName},
            {QStringLiteral("platform"), kPlatform},
            {QStringLiteral("deviceName"), kDeviceName}};
}

QJsonObject verifyBody(const QString& phone, const QString& code, bool registration)
{
    return {{QStringLiteral("phone"), phone},
            {QStringLiteral("otp"), code},
            {QStringLiteral("purpose"), purposeFor(registration)},
            {QStringLiteral("platform"), kPlatform},
            {QStringLiteral("deviceName"), kDeviceName}};
}

QJsonObject oneKey(const QString& key, const QJsonValue& value)
{
    QJsonObject body;
    body.insert(key, value);
    return body;
}

// Holds only the preferences that were given, so the others are not overwritten. When none was
// given the object is empty, which setPrefs() reads as nothing to send.
QJsonObject preferencesBody(const AccountStore::Prefs& prefs)
{
    QJsonObject changes;
    if (prefs.paymentReminders)
        changes.insert(QStringLiteral("paymentReminders"), *prefs.paymentReminders);
    if (prefs.defaulterAlerts)
        changes.insert(QStringLiteral("defaulterAlerts"), *prefs.defaulterAlerts);
    if (prefs.weeklyReport)
        changes.insert(QStringLiteral("weeklyReport"), *prefs.weeklyReport);
    return changes;
}

QJsonObject businessBody(const BusinessProfile& edited, bool withAddress)
{
    QJsonObject business{
        {QStringLiteral("name"), edited.businessName},
        {QStringLiteral("type"), edited.businessType},
        {QStringLiteral("phone"), edited.phone},
        {QStringLiteral("email"), edited.email},
        {QStringLiteral("upiId"), edited.upiId},
        {QStringLiteral("bankDetails"),
         QJsonObject{{QStringLiteral("accountHolderName"), edited.accountHolderName},
                     {QStringLiteral("accountNumber"), edited.accountNumber},
                     {QStringLiteral("ifsc"), edited.ifsc},
                     {QStringLiteral("bankName"), edited.bankName}}},
    };
    // Only one address line is sent, so saveProfile() asks for it just when the text was edited;
    // an untouched address is left out of the request.
    if (withAddress)
        business.insert(QStringLiteral("address"), oneKey(QStringLiteral("line1"), edited.address));
    return business;
}

QJsonObject gstBody(const BusinessProfile& edited)
{
    return {{QStringLiteral("enabled"), edited.gstEnabled},
            {QStringLiteral("gstin"), edited.gstin},
            {QStringLiteral("defaultRate"), edited.defaultGstRate}};
}

// Compares exactly the fields that gstBody() sends. A field added there must be added here too, or
// a change to it alone would never be sent.
bool sameGst(const BusinessProfile& a, const BusinessProfile& b)
{
    return a.gstEnabled == b.gstEnabled && a.gstin == b.gstin && a.defaultGstRate == b.defaultGstRate;
}

// The sign-in steps are changes too (a code is sent, or spent): one whose answer was lost is not
// repeated by itself, and the texts say what the person can do about it.
QCoro::Task<QJsonValue> codeStep(QCoro::Task<QJsonValue> request, bool verifying)
{
    try {
        co_return co_await std::move(request);
    } catch (const ApiException& failure) {
        // When the outcome is known, the failure already says what happened and passes through
        // unchanged. Only a lost answer gets a new text.
        if (!failure.outcomeUnknown())
            throw;
        if (verifying)
            throw ApiException(
                QStringLiteral("No answer came for this code. If it is not accepted now, request a new OTP."), 0);
        throw ApiException(QStringLiteral("No answer came from Mintora. If no OTP arrives, try again."), 0);
    }
}

// Why a saved sign-in could not be read; none when the machine has no keyring at all (nothing can
// have been saved there).
std::optional<QString> unreadableText(platform::SecureStorageTrouble trouble)
{
    switch (trouble) {
    case platform::SecureStorageTrouble::locked:
        return QStringLiteral(
            "The keyring stayed locked, so your saved sign-in could not be read. Sign in to continue.");
    case platform::SecureStorageTrouble::noAnswer:
        return QStringLiteral(
            "The keyring did not answer, so your saved sign-in could not be read. Sign in to continue.");
    // No default case, so a compiler that checks enum switches can point out a newly added kind of
    // trouble here.
    case platform::SecureStorageTrouble::unavailable: break;
    }
    return std::nullopt;
}

// Why this sign-in will not be remembered, in words a shopkeeper understands.
QString notRememberedText(platform::SecureStorageTrouble trouble)
{
    switch (trouble) {
    case platform::SecureStorageTrouble::locked:
        return QStringLiteral("The keyring stayed locked, so this sign-in will not be remembered. You will need to "
                              "sign in again the next time you open Mintora.");
    case platform::SecureStorageTrouble::noAnswer:
        return QStringLiteral("The keyring did not answer, so this sign-in will not be remembered. You will need to "
                              "sign in again the next time you open Mintora.");
    case platform::SecureStorageTrouble::unavailable: break;
    }
    return QStringLiteral("This computer has no keyring to keep your sign-in safe, so you will need to sign in again "
                          "the next time you open Mintora.");
}

// On unless exactly false / on only when exactly true.
bool unlessFalse(const QJsonValue& value)
{
    // A missing value, null or the text "false" differs from the boolean false, so each of them
    // leaves the preference on.
    return value != QJsonValue(false);
}
bool onlyTrue(const QJsonValue& value)
{
    // A missing value, the number 1 or the text "true" is not the boolean true, so each of them
    // leaves the preference off.
    return value == QJsonValue(true);
}

}  // namespace

std::shared_ptr<AccountStore> AccountStore::create()
{
    // The store must be owned by a shared_ptr from the beginning: its coroutines call
    // shared_from_this(), which throws std::bad_weak_ptr on an object without an owner.
    return std::shared_ptr<AccountStore>(new AccountStore);
}

AccountStore& AccountStore::instance()
{
    return *storeSlot();
}
std::shared_ptr<AccountStore> AccountStore::instanceHandle()
{
    return storeSlot();
}
void AccountStore::setInstance(std::shared_ptr<AccountStore> store)
{
    // A handle taken earlier keeps the replaced store alive, but a plain reference from instance()
    // does not.
    storeSlot() = std::move(store);
}

AppLanguageOption AccountStore::language() const
{
    return appLanguageOption(I18n::instance().code());
}
QString AccountStore::languageCode() const
{
    return I18n::instance().code();
}

// Links a workspace's store to the account and fills it at once; loadProfile() refreshes it later.
// The link is weak, so the account does not keep the store alive, and signOutCleanup() cuts it.
// The argument is handed back so that the call can stand inside an expression.
std::shared_ptr<DemoStore> AccountStore::seed(std::shared_ptr<DemoStore> store)
{
    m_store = store;
    copyIntoStore();
    return store;
}

void AccountStore::copyIntoStore()
{
    if (const auto store = m_store.lock()) {
        store->setBusinessName(m_profile.businessName);
        store->setOwnerName(m_profile.ownerName);
        store->setPhone(m_profile.phone);
    }
}

// Reads the saved tokens, drops a saved demo session, and signs the application in once the
// profile has loaded. Failures do not leave the coroutine: an unreadable keyring becomes
// m_keyringNotice and the rest becomes m_error, so m_busy is cleared at the end either way.
QCoro::Task<> AccountStore::restoreSession()
{
    // The caller may let go of the store while this is suspended; the handle in the coroutine
    // frame keeps it alive to the last statement. The other coroutines that touch members after
    // waiting do the same.
    const auto self = shared_from_this();
    m_busy = true;
    m_error.reset();
    m_keyringNotice.reset();
    emit changed();

    ApiClient& client = ApiClient::instance();
    try {
        bool readable = true;
        try {
            // A keyring that takes longer than it normally does is waiting for its password: the
            // page says so instead of staying blank.
            co_await whileKeyringWaits(client.restoreTokens(), &AccountStore::m_keyringWaiting);
        } catch (const platform::SecureStorageError& failure) {
            // A locked or silent keyring: start as if nothing were stored, delete nothing, and say
            // why the saved sign-in is not used.
            qCWarning(lcAccount).noquote() << "could not read the saved session:" << failure.what();
            // Keeps both steps below from running, so neither the demo clean-up nor the profile
            // load acts on a session that could not be read.
            readable = false;
            m_keyringNotice = unreadableText(failure.trouble());
        }
        if (readable && client.hasSession() && client.isDemo())
            co_await signOutCleanup();
        // The session is asked for again because the demo clean-up above may just have ended it.
        if (readable && client.hasSession()) {
            co_await loadProfile();
            // loadProfile() also returns normally when it drops an outdated answer, and the
            // session can end while it waits, so its return alone does not prove that an account
            // is loaded.
            if (client.hasSession() && m_phone) {
                AppSession::instance().signIn();
                // Detached, so the sign-in does not wait for the tickets and a failure to load
                // them does not undo it.
                runDetached(loadAccount(), QStringLiteral("Loading the account"));
            }
        }
    } catch (const std::exception& failure) {
        m_error = failureText(failure);
    }
    m_keyringWaiting = false;
    m_busy = false;
    emit changed();
}

// Changes no member of the store: neither m_busy nor m_error is touched, and a failure reaches the
// caller as an exception. register_() works the same way.
QCoro::Task<> AccountStore::sendOtp(QString phone, bool registration)
{
    auto sending =
        ApiClient::instance().post(QStringLiteral("/auth/send-otp"), otpBody(phone, registration), ChangeTags::none());
    co_await codeStep(std::move(sending), false);
}

QCoro::Task<> AccountStore::register_(QString businessName, QString ownerName, QString phone)
{
    auto sending = ApiClient::instance().post(QStringLiteral("/auth/register"),
                                              registerBody(businessName, ownerName, phone), ChangeTags::none());
    co_await codeStep(std::move(sending), false);
}

// Trades the code for a session in a fixed order: get the answer, save the tokens, load the
// profile under them, then start the rest detached. A failure in any awaited step goes to the
// caller. AppSession is not told here, unlike in restoreSession().
QCoro::Task<> AccountStore::verify(QString phone, QString code, bool registration)
{
    const auto self = shared_from_this();
    ApiClient& client = ApiClient::instance();
    // A verify whose answer was lost is sent again under the same key: the service then answers
    // with the session the first one made, instead of refusing the spent code.
    if (!m_verifyKey || m_verifyKey->phone != phone || m_verifyKey->code != code)
        m_verifyKey = VerifyKey{phone, code, newIdempotencyKey()};
    // Named, not a temporary of the co_await expression: g++ 12 destroys such a temporary twice.
    ChangeTags tags(m_verifyKey->key);
    QCoro::Task<QJsonValue> sent =
        client.post(QStringLiteral("/auth/verify-otp"), verifyBody(phone, code, registration), std::move(tags));
    const QJsonValue data = co_await codeStep(std::move(sent), true);
    stall_watch::noteEvent("sign-in answer");
    // Reached only when an answer came. If the request throws, the key stays, and a second try
    // with the same phone and code reuses it; a changed digit gets a new one.
    m_verifyKey.reset();
    // Raised before loadProfile() takes its copy, so this sign-in's load counts as current while
    // one begun earlier is dropped.
    ++m_epoch;
    // A non-object answer has no tokens: saveTokens refuses it as an incomplete session. The
    // keyring may open a prompt to create or unlock a keyring: the page says what it waits for.
    co_await whileKeyringWaits(client.saveTokens(data.toObject()), &AccountStore::m_keyringSaving);
    // Asked after the save: trouble with the keyring costs only the remembering, so the sign-in
    // goes on and leaves a notice.
    if (const auto trouble = client.keyringTrouble())
        m_keyringNotice = notRememberedText(*trouble);
    else
        m_keyringNotice.reset();
    co_await loadProfile();
    runDetached(loadAccount(), QStringLiteral("Loading the account"));
}

// Awaits the work and raises the given flag only if it lasts longer than
// platform::keyringPromptAfter. The flag is a member pointer, so one routine serves both reading
// (m_keyringWaiting) and saving (m_keyringSaving). The work's exception is passed on after the
// tidying.
QCoro::Task<> AccountStore::whileKeyringWaits(QCoro::Task<> work, bool AccountStore::*flag)
{
    const auto self = shared_from_this();
    QTimer waiting;
    waiting.setSingleShot(true);
    connect(&waiting, &QTimer::timeout, this, [this, flag] {
        this->*flag = true;
        emit changed();
    });
    waiting.start(platform::keyringPromptAfter);
    // The exception is held back so that stopping the timer and lowering the flag happen on
    // success and failure alike.
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    waiting.stop();
    // The flag is up only if the timer fired, so quick work causes no changed() signal at all.
    if (this->*flag) {
        this->*flag = false;
        emit changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Calls onTick with 44 after the first interval, then 43 and so on down to 0, where the timer
// stops. The starting 45 is never reported, so the caller shows it itself. With a tick of 1000 ms
// the run takes 45 seconds. The caller owns the timer, and destroying it ends the countdown early.
std::unique_ptr<QTimer> AccountStore::countdown(std::function<void(int)> onTick, std::chrono::milliseconds tick)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(tick);
    QTimer* raw = timer.get();
    // The lambda is not mutable, so the count lives behind a pointer that it can change through.
    auto left = std::make_shared<int>(45);
    QObject::connect(raw, &QTimer::timeout, raw, [raw, left, onTick = std::move(onTick)] {
        --*left;
        if (*left < 1)
            raw->stop();
        onTick(*left);  // last: the callback may destroy the timer
    });
    timer->start();
    return timer;
}

// Fetches the profile and replaces the account's local values with it. It throws when the request
// fails or the answer has no user object, and returns silently when the account changed meanwhile.
QCoro::Task<> AccountStore::loadProfile()
{
    const auto self = shared_from_this();
    const int epoch = m_epoch;
    const QJsonValue data = co_await ApiClient::instance().get(QStringLiteral("/profile"));
    // A sign-out or another sign-in happened during the request, so this answer belongs to an
    // account that is no longer current.
    if (epoch != m_epoch)
        co_return;

    const QJsonObject root = data.toObject();
    const QJsonValue userValue = root.value(QLatin1String("user"));
    // Checked before the first assignment, so an invalid answer leaves the previous profile whole.
    // A missing business object is tolerated and read as an empty one.
    if (!userValue.isObject())
        throw StateError(QStringLiteral("The server returned an invalid response."));
    const QJsonObject user = userValue.toObject();
    const QJsonObject business = root.value(QLatin1String("business")).toObject();

    // Also serves as the sign of a loaded account: restoreSession() and setPrefs() test whether it
    // is set.
    m_phone = json_text::text(user.value(QLatin1String("phone")));
    m_profile = BusinessProfile::fromJson(user, business);
    const QString language = json_text::textOr(user.value(QLatin1String("language")), QStringLiteral("en"));
    runDetached(I18n::instance().set(language), QStringLiteral("Storing the language"));

    const QJsonObject prefs = user.value(QLatin1String("notificationPreferences")).toObject();
    m_paymentReminders = unlessFalse(prefs.value(QLatin1String("paymentReminders")));
    m_defaulterAlerts = unlessFalse(prefs.value(QLatin1String("defaulterAlerts")));
    m_weeklyReport = onlyTrue(prefs.value(QLatin1String("weeklyReport")));

    // Comes after m_profile is replaced, since it copies from there into the linked store.
    copyIntoStore();
    emit changed();
}

// Runs detached, with no caller to catch a failure, so the failure is kept in m_error for the
// page.
QCoro::Task<> AccountStore::loadAccount()
{
    const auto self = shared_from_this();
    const int epoch = m_epoch;
    m_error.reset();
    try {
        co_await loadTickets();
    } catch (const std::exception& failure) {
        // A failure that arrives after the account changed is not shown to the next one.
        if (epoch == m_epoch)
            m_error = failureText(failure);
    }
    emit changed();
}

// Ends the session even when the service or the keyring fails: both failures are caught, and the
// flags are cleared afterwards. A second call during a running sign-out returns at once without
// waiting for the first.
QCoro::Task<> AccountStore::signOut()
{
    if (m_signingOut)
        co_return;
    const auto self = shared_from_this();
    m_signingOut = true;
    m_busy = true;
    emit changed();

    try {
        // Comes before the clean-up, while the client still holds the session that is to be ended.
        co_await ApiClient::instance().logout();
    } catch (...) {
        // The service may be gone; the local clean-up below runs regardless.
    }
    try {
        co_await signOutCleanup();
    } catch (const std::exception& failure) {
        qCWarning(lcAccount).noquote() << "sign-out could not delete the saved session:" << failure.what();
    }
    m_busy = false;
    m_signingOut = false;
    // The clean-up has already emitted changed(), but with m_busy still set; this signal reports
    // that the sign-out is finished.
    emit changed();
}

// Shared by signOut(), deleteAccount() and the demo case of restoreSession(). The members are
// emptied before the first wait, so listeners cannot read the old account while the keyring is
// still at work.
QCoro::Task<> AccountStore::signOutCleanup()
{
    const auto self = shared_from_this();
    // Raised first, so loads still under way find a different number and drop their answers
    // instead of refilling the emptied members.
    ++m_epoch;
    m_phone.reset();
    m_error.reset();
    m_store.reset();
    m_tickets.clear();
    m_ticketIds.clear();
    m_profile = BusinessProfile();

    // The account is forgotten whatever the keyring does; its failure still reaches the caller.
    std::exception_ptr storageFailure;
    try {
        co_await ApiClient::instance().clearSession();
    } catch (...) {
        storageFailure = std::current_exception();
    }
    // Emitted before the rethrow, so listeners learn of the sign-out even if the saved session
    // could not be deleted.
    emit changed();
    if (storageFailure)
        std::rethrow_exception(storageFailure);
}

// Applies only the preferences that are set in the argument. A failure is kept in m_error rather
// than thrown, so callers look there for the result.
QCoro::Task<> AccountStore::setPrefs(Prefs prefs)
{
    const auto self = shared_from_this();
    if (prefs.languageCode && !m_phone) {
        // Nothing is sent while signed out. The error goes too, as after a signed-in change, so
        // a leftover failure is not mistaken for this choice's.
        m_error.reset();
        runDetached(I18n::instance().set(*prefs.languageCode), QStringLiteral("Storing the language"));
        emit changed();
        co_return;
    }

    ApiClient& client = ApiClient::instance();
    try {
        // Each sets values: sent twice, it changes nothing more.
        if (prefs.languageCode) {
            auto putting = client.put(QStringLiteral("/profile"),
                                      oneKey(QStringLiteral("language"), *prefs.languageCode), ChangeTags::none());
            co_await std::move(putting);
        }
        const QJsonObject changes = preferencesBody(prefs);
        if (!changes.isEmpty()) {
            auto putting = client.put(QStringLiteral("/profile/notification-preferences"), changes, ChangeTags::none());
            co_await std::move(putting);
        }

        // Reached only when the requests above succeeded, so a refused change leaves the local
        // values as they were. A preference that was not given keeps its value.
        m_paymentReminders = prefs.paymentReminders.value_or(m_paymentReminders);
        m_defaulterAlerts = prefs.defaulterAlerts.value_or(m_defaulterAlerts);
        m_weeklyReport = prefs.weeklyReport.value_or(m_weeklyReport);
        runDetached(I18n::instance().set(prefs.languageCode.value_or(I18n::instance().code())),
                    QStringLiteral("Storing the language"));
        m_error.reset();
    } catch (const std::exception& failure) {
        m_error = failureText(failure);
    }
    emit changed();
}

// Sends the edited profile in up to three requests, one after another. A failure goes to the
// caller and stops the rest, while the parts already accepted stay stored at the service.
// m_profile is not touched until the final load, so the comparisons for address and GST are
// against the last loaded values.
QCoro::Task<> AccountStore::saveProfile(BusinessProfile edited)
{
    const auto self = shared_from_this();
    ApiClient& client = ApiClient::instance();
    // Each sets values: sent twice, it changes nothing more.
    auto name =
        client.put(QStringLiteral("/profile"), oneKey(QStringLiteral("name"), edited.ownerName), ChangeTags::none());
    co_await std::move(name);
    auto business = client.put(QStringLiteral("/profile/business"),
                               businessBody(edited, edited.address != m_profile.address), ChangeTags::none());
    co_await std::move(business);
    if (!sameGst(edited, m_profile)) {
        auto gst = client.put(QStringLiteral("/profile/business/gst"), gstBody(edited), ChangeTags::none());
        co_await std::move(gst);
    }
    // Reads the profile back instead of copying the edited values, so the pages show what the
    // service stored.
    co_await loadProfile();
}

QCoro::Task<QString> AccountStore::uploadLogo(ApiUpload file)
{
    const auto self = shared_from_this();
    // A new logo replaces the old one: sent twice, it changes nothing more.
    MultipartOptions options{.tags = ChangeTags::none(), .field = QStringLiteral("logo")};
    QList<ApiUpload> files;
    files.append(std::move(file));
    const QJsonValue data =
        co_await ApiClient::instance().multipart(QStringLiteral("/profile/business/logo"), files, options);
    // An answer without a logo text empties the stored logo, and listeners are told of that before
    // the error is thrown below.
    m_profile.logo = json_text::text(data.toObject().value(QLatin1String("logo")));
    emit changed();
    if (!m_profile.logo)
        throw StateError(QStringLiteral("The server returned an invalid response."));
    // A copy: QCoro moves from an lvalue handed to co_return.
    const QString url = *m_profile.logo;
    co_return url;
}

QCoro::Task<> AccountStore::deleteAccount(QString phoneConfirmation)
{
    const auto self = shared_from_this();
    co_await ApiClient::instance().delete_(QStringLiteral("/profile"),
                                           oneKey(QStringLiteral("phoneConfirmation"), phoneConfirmation));
    // Runs only after the service accepted the deletion; a refused confirmation throws above and
    // leaves the person signed in. A keyring failure in here still reaches the caller, although
    // the account is already deleted.
    co_await signOutCleanup();
}
