/*
 * Signs people in with a one-time code for their phone, then lets them manage their sessions,
 * profile and shop settings. Both registering and asking for a code end in issueOtp, which paces
 * the phone and stores the code; verify-otp spends that code and opens a session, whose token pair
 * refresh-token later replaces. tokensFor makes the pair in either case. The settings handlers
 * load the stored user or shop, change the fields that were sent and save the whole body back, so
 * a check that throws before the save leaves the stored settings as they were.
 */
#include "checks.h"
#include "domain.h"
#include "fields.h"
#include "service.h"

namespace svc {

namespace {

// Counted from the moment the code is stored, 300 seconds.
constexpr std::int64_t kOtpLifetimeSeconds = 5 * 60;
// Each new pair starts these 30 days again, so a session lapses 30 days after its last refresh,
// not after sign-in.
constexpr std::int64_t kRefreshLifetimeSeconds = 30 * 24 * 3600;

// Requests for a phone's code are paced, so that nobody can try codes faster than a person requests
// them, nor ask about numbers faster: codes sent and asks for a number without an account are
// counted each on their own, so a person told to register first is not kept waiting.
void pace(const Options& options, std::int64_t now, std::optional<std::int64_t> last, std::int64_t inWindow)
{
    // With an interval of 30 seconds and the last event 12 seconds ago, 12 < 30 refuses and the
    // message says 18 more seconds. At exactly 30 the request passes. No earlier event means no
    // wait.
    if (last && now - *last < options.otpIntervalSeconds) {
        throw ApiError(429,
                       "Please wait " + std::to_string(options.otpIntervalSeconds - (now - *last)) +
                           " seconds before requesting another code.",
                       "OTP_TOO_SOON");
    }
    // The count holds events before this one, so >= lets exactly otpPerHour through: with a limit
    // of 5, the fifth request sees 4 and passes, the sixth sees 5 and is refused.
    if (inWindow >= options.otpPerHour) {
        throw ApiError(429, "Too many codes were requested for this number. Please try again in an hour.", "OTP_LIMIT");
    }
}

// Paces a phone that has an account, using the "sent" events in the store. Numbers without an
// account are paced from unknownNumbers_ in the send-otp handler instead.
void paceOtp(Ctx& ctx, const std::string& phone)
{
    // One reading of the clock serves both limits, so the interval and the window are measured
    // from the same moment.
    const std::int64_t now = nowSeconds();
    pace(ctx.service.options(), now, ctx.store.lastOtpEvent(phone, "sent"),
         ctx.store.otpEventsSince(phone, "sent", now - kOtpWindowSeconds));
    // Logged only once pace has let the request through: a refused request neither restarts the
    // interval nor uses up the hourly count.
    ctx.store.logOtpEvent(phone, "sent");
}

// Shared by send-otp and register, so both draw on the same limits for a phone. Throws 429 when
// pacing refuses, before a new code is stored.
void issueOtp(Ctx& ctx, const std::string& phone)
{
    const Options& options = ctx.service.options();
    paceOtp(ctx, phone);
    const auto& fixed = options.fixedOtp;
    // A configured fixed code replaces the random one. verify-otp accepts only six digits, so a
    // fixed code of another shape could not be entered.
    std::string code = fixed.empty() ? randomDigits(6) : fixed;
    ctx.store.putOtp(phone, code, nowSeconds() + kOtpLifetimeSeconds);
    ctx.service.print("One-time code for " + phone + ": " + code);
}

// Makes a fresh access and refresh token, then either opens a session with them (create) or puts
// them in place of the pair of the session sessionId. The user is read only when creating, so it
// must not be null then; the rotating callers pass nullptr and empty names. previousUntil is the
// time until which the replaced refresh token is still taken, and 0 gives it no grace.
json tokensFor(Ctx& ctx, const std::string& sessionId, bool create, const UserRow* user, const std::string& deviceName,
               const std::string& platform, std::int64_t previousUntil = 0)
{
    std::string access = randomHex(32);
    std::string refresh = randomHex(32);
    std::int64_t now = nowSeconds();
    std::int64_t accessExpires = now + ctx.service.options().accessTtlSeconds;
    std::string id = sessionId;
    // When creating, the store picks the session id and the sessionId argument is not used.
    if (create) {
        id = ctx.store.createSession(*user, deviceName, platform, access, accessExpires, refresh,
                                     now + kRefreshLifetimeSeconds);
    } else {
        ctx.store.rotateTokens(id, access, accessExpires, refresh, now + kRefreshLifetimeSeconds, previousUntil);
    }
    // expiresIn is a length in seconds, not a time, so the client's clock need not agree with the
    // server's.
    return {{"accessToken", access},
            {"refreshToken", refresh},
            {"expiresIn", ctx.service.options().accessTtlSeconds},
            {"sessionId", id}};
}

// The user as clients see it. The id and phone are set after the body is copied, so the row's own
// values win over keys of the same name in the body.
json userJson(const UserRow& user)
{
    json out = user.body;
    out["_id"] = user.id;
    out["phone"] = user.phone;
    return out;
}

}  // namespace

// The shop is created first because the user row needs its id. The user starts unverified as far
// as register is concerned until verify-otp calls setVerified.
UserRow createAccount(Storage& store, const std::string& phone, const std::string& name,
                      const std::string& businessName)
{
    std::string shop = store.createShop(defaultBusiness(businessName, phone));
    return store.createUser(phone, shop, defaultUserBody(name));
}

// Registers the sign-in, session, profile and shop routes. Public routes take the phone or token
// from the body; Token routes work on ctx.user and ctx.shop, never on an id of a user or shop sent
// by the client.
void Service::registerAuthRoutes()
{
    route("POST", "/auth/send-otp", Access::Public, [this](Ctx& ctx) -> json {
        std::string phone = requirePhone(ctx.body);
        // The purpose is only checked for a known value; both purposes take the same path below.
        expectOneOf(ctx.body, "purpose", {"login", "verify_phone"});
        const std::int64_t now = nowSeconds();
        if (!ctx.store.userByPhone(phone)) {
            // Nothing is stored for a number without an account, so these asks are counted in the
            // service's unknownNumbers_. Being outside the store, the count does not depend on the
            // request's transaction, which matters because this branch always ends in a throw.
            pace(options_, now, unknownNumbers_.lastAsk(phone, now),
                 unknownNumbers_.asksSince(phone, now - kOtpWindowSeconds, now));
            // Recorded after pace, as in paceOtp, so a refused ask does not lengthen the wait.
            unknownNumbers_.ask(phone, now);
            throw ApiError(404, "No account is registered with this number. Please register first.", "NO_ACCOUNT");
        }
        issueOtp(ctx, phone);
        ctx.message = "A one-time code was sent to your phone.";
        return nullptr;
    });

    // Creates the account at once but leaves it unverified; the code that follows proves the
    // phone. Until then the same number may register again, which replaces the names instead of
    // failing.
    route("POST", "/auth/register", Access::Public, [](Ctx& ctx) -> json {
        std::string phone = requirePhone(ctx.body);
        std::string name = requireText(ctx.body, "name", "Enter your full name.");
        std::string business = requireText(ctx.body, "businessName", "Enter your business name.");
        checkFields(ctx.body);
        auto existing = ctx.store.userByPhone(phone);
        // Only a verified account blocks the number. A mistyped or abandoned registration
        // therefore does not keep the phone's owner out.
        if (existing && existing->verified) {
            throw ApiError(409, "An account with this number already exists. Please sign in.", "ACCOUNT_EXISTS");
        }
        if (existing) {
            // Registered before but never verified: take the new names.
            existing->body["name"] = name;
            ctx.store.saveUser(*existing);
            // The existing shop is kept and only its name changes; the default business stands in
            // if the shop has no stored body.
            auto shop = ctx.store.shop(existing->shop).value_or(defaultBusiness(business, phone));
            shop["name"] = business;
            ctx.store.saveShop(existing->shop, shop);
        } else {
            createAccount(ctx.store, phone, name, business);
        }
        // Both branches meet here, so registering again is paced like any other request for a code
        // and can still end in 429.
        issueOtp(ctx, phone);
        ctx.message = "Account created. A one-time code was sent to your phone.";
        return nullptr;
    });

    // Turns a code into a session. The order matters: a repeated request is answered first, then
    // the hourly lock is checked, and only then is the code itself tried, since trying it changes
    // its state.
    route("POST", "/auth/verify-otp", Access::Public, [this](Ctx& ctx) -> json {
        std::string phone = requirePhone(ctx.body);
        std::string otp = textOf(ctx.body, "otp");
        // A malformed code is refused before checkOtp and is not logged as "wrong", so a slip such
        // as five digits costs no attempt.
        if (otp.size() != 6 || !isDigits(otp)) {
            throw ApiError(400, "Enter the 6-digit code.", "INVALID_OTP");
        }
        expectText(ctx.body, "deviceName");
        expectText(ctx.body, "platform");
        checkField("deviceName", ctx.body.value("deviceName", json()));
        checkField("platform", ctx.body.value("platform", json()));
        // Sent again under its key after the answer was lost: the code is spent, but the session
        // it made is answered once more, with a new pair (the lost one is void).
        const std::string key =
            ctx.req.has_header("Idempotency-Key") ? ctx.req.get_header_value("Idempotency-Key") : std::string();
        // A key that is not valid is ignored rather than refused: the sign-in goes on without
        // being remembered.
        const bool keyed = validIdempotencyKey(key);
        // Blocked phones skip the repeat, so blocking one also stops it from getting new tokens
        // this way; it goes on to the ordinary checks below.
        if (keyed && !options_.blockedPhones.count(phone)) {
            // The code is part of the lookup along with the phone and key, so the key alone does
            // not bring back a session.
            auto made = signInRepeats_.sessionOf(phone, key, otp, nowSeconds());
            // A session signed out since then is not revived: user stays empty and the request
            // falls through to the normal check of the code.
            auto user = made && ctx.store.sessionLive(*made) ? ctx.store.userByPhone(phone) : std::nullopt;
            if (user) {
                // Rotates the session already made, so the retry does not add a second device to
                // the session list. previousUntil stays 0, which voids the lost pair at once.
                json data = tokensFor(ctx, *made, false, nullptr, {}, {});
                data["user"] = userJson(*user);
                ctx.message = "Signed in.";
                return data;
            }
        }
        // Wrong codes count per phone across codes: a new code does not start the count again.
        if (ctx.store.otpEventsSince(phone, "wrong", nowSeconds() - kOtpWindowSeconds) >= options_.otpWrongPerHour) {
            // This comes before checkOtp, so while the phone is locked even the right code is
            // refused and no attempt is used on it.
            throw ApiError(429, "Too many incorrect codes for this number. Please try again in an hour.", "OTP_LOCKED");
        }
        auto check = ctx.store.checkOtp(phone, otp);
        // An attempt on a code that has run out of tries counts as wrong too. Expired and missing
        // codes do not, since they say nothing about guessing.
        if (check == Storage::OtpCheck::Wrong || check == Storage::OtpCheck::TooManyAttempts) {
            ctx.store.logOtpEvent(phone, "wrong");
        }
        switch (check) {
        case Storage::OtpCheck::Ok: break;
        case Storage::OtpCheck::Wrong:
            // The attempt counters must survive the refusal.
            ctx.store.db().exec("COMMIT");
            // COMMIT keeps the attempt count and the "wrong" event, which the throw would
            // otherwise lose. A new transaction is opened at once so that the handler leaves with
            // one open, as it found it. The other refusals below do the same.
            ctx.store.db().exec("BEGIN IMMEDIATE");
            throw ApiError(400, "Incorrect code. Please try again.", "WRONG_OTP");
        case Storage::OtpCheck::TooManyAttempts:
            ctx.store.db().exec("COMMIT");
            ctx.store.db().exec("BEGIN IMMEDIATE");
            throw ApiError(429, "Too many incorrect codes. Request a new code.", "OTP_ATTEMPTS");
        case Storage::OtpCheck::Expired:
        case Storage::OtpCheck::Missing:
            ctx.store.db().exec("COMMIT");
            ctx.store.db().exec("BEGIN IMMEDIATE");
            throw ApiError(400, "This code has expired. Request a new code.", "OTP_EXPIRED");
        }
        auto user = ctx.store.userByPhone(phone);
        if (!user) {
            throw ApiError(404, "No account is registered with this number. Please register first.", "NO_ACCOUNT");
        }
        // Checked after the code, so the answer that an account is blocked goes only to someone
        // who entered the right code.
        if (options_.blockedPhones.count(phone)) {
            throw ApiError(403, "This account has been blocked. Please contact support.", "BLOCKED");
        }
        // From here on register answers 409 for this phone instead of taking new names.
        ctx.store.setVerified(user->id);
        std::string device = textOf(ctx.body, "deviceName");
        std::string platform = textOf(ctx.body, "platform");
        // The session list shows deviceName, so a client that names no device is listed under its
        // platform.
        json data = tokensFor(ctx, {}, true, &*user, device.empty() ? platform : device, platform);
        if (keyed) {
            // Remembered last, once the session exists, so a repeat under the same key, phone and
            // code finds a session to rotate.
            signInRepeats_.remember(phone, key, otp, data["sessionId"].get<std::string>(), nowSeconds());
        }
        data["user"] = userJson(*user);
        ctx.message = "Signed in.";
        return data;
    });

    // Swaps a refresh token for a new pair on the same session. It is public because the access
    // token has usually expired by the time it is called.
    route("POST", "/auth/refresh-token", Access::Public, [](Ctx& ctx) -> json {
        std::string token = textOf(ctx.body, "refreshToken");
        auto match = token.empty() ? std::nullopt : ctx.store.sessionByRefresh(token);
        if (!match) {
            throw ApiError(401, "Your session has expired. Please sign in again.", "INVALID_REFRESH_TOKEN");
        }
        // A client whose answer was lost sends the token it had once more: within the grace period
        // it gets a new pair (the lost one is replaced) and the token is taken no more. An older
        // token is refused, but not taken as theft: windows on one keyring share a session.
        const int grace = ctx.service.options().refreshGraceSeconds;
        // With a grace of 60, a current token used at 1000 stays usable until 1060. If the token
        // sent is itself the previous one, the result is 0, so the grace is granted once and
        // cannot be chained. A grace of 0 or less turns it off.
        std::int64_t previousUntil = match->previous || grace <= 0 ? 0 : nowSeconds() + grace;
        return tokensFor(ctx, match->session.id, false, nullptr, {}, {}, previousUntil);
    });

    route("POST", "/auth/logout", Access::Token, [](Ctx& ctx) -> json {
        // Ends only the session that sent the request; the user's other devices stay signed in.
        ctx.store.revokeSession(ctx.user.id, ctx.sessionId);
        // Announced after the revoke, so an open notification stream that wakes and checks its
        // session finds it ended.
        ctx.announceSessionsEnded();
        ctx.message = "Signed out.";
        return nullptr;
    });

    route("GET", "/auth/sessions", Access::Token, [](Ctx& ctx) -> json {
        json list = json::array();
        for (const auto& s : ctx.store.sessions(ctx.user.id)) {
            list.push_back({{"id", s.id},
                            {"deviceName", s.deviceName},
                            {"platform", s.platform},
                            {"current", s.id == ctx.sessionId},
                            {"createdAt", s.createdAt},
                            {"lastUsedAt", s.lastUsedAt}});
        }
        return list;
    });

    route("DELETE", R"(/auth/sessions/([^/]+))", Access::Token, [](Ctx& ctx) -> json {
        // The user's id goes along with the id from the path, so a session of another user is
        // answered as not found. The current session may be named too, which works like logout.
        if (!ctx.store.revokeSession(ctx.user.id, ctx.match(1))) {
            throw ApiError(404, "This device is no longer signed in.", "NOT_FOUND");
        }
        ctx.announceSessionsEnded();
        ctx.message = "Device signed out.";
        return nullptr;
    });

    route("GET", "/profile", Access::Token, [](Ctx& ctx) -> json {
        return {{"user", userJson(ctx.user)}, {"business", ctx.store.shop(ctx.shop).value_or(json::object())}};
    });

    route("PUT", "/profile", Access::Token, [](Ctx& ctx) -> json {
        expectText(ctx.body, "name");
        expectText(ctx.body, "email");
        expectOneOf(ctx.body, "language", {"en", "hi", "mr"});
        checkFields(ctx.body, &ctx.user.body);
        // A name may be left out but not emptied: once the key is present, requireText demands a
        // value.
        if (ctx.body.contains("name")) {
            ctx.user.body["name"] = requireText(ctx.body, "name", "Enter your name.");
        }
        for (const char* key : {"email", "language"}) {
            // Only strings are copied, so a null leaves the stored value alone, while an empty
            // string can clear it.
            if (ctx.body.contains(key) && ctx.body[key].is_string()) {
                ctx.user.body[key] = ctx.body[key];
            }
        }
        ctx.store.saveUser(ctx.user);
        return {{"user", userJson(ctx.user)}};
    });

    // Deletes the account only when the caller repeats its phone number exactly as stored, apart
    // from spaces around it.
    route("DELETE", "/profile", Access::Token, [](Ctx& ctx) -> json {
        if (trim(textOf(ctx.body, "phoneConfirmation")) != ctx.user.phone) {
            throw ApiError(400, "The phone number does not match this account.", "PHONE_MISMATCH");
        }
        ctx.store.deleteAccount(ctx.user);
        // Sent after the deletion, so open streams wake and find their sessions gone.
        ctx.announceSessionsEnded();
        ctx.message = "Your account has been deleted.";
        return nullptr;
    });

    route("PUT", "/profile/business", Access::Token, [](Ctx& ctx) -> json {
        for (const char* key : {"name", "type", "phone", "email", "upiId", "termsAndConditions"}) {
            expectText(ctx.body, key);
        }
        expectObject(ctx.body, "bankDetails");
        expectObject(ctx.body, "address");
        // Starts from the stored shop, so keys not handled here, such as gst and logo, survive the
        // save.
        json business = ctx.store.shop(ctx.shop).value_or(json::object());
        checkFields(ctx.body, &business);
        if (ctx.body.contains("name")) {
            business["name"] = requireText(ctx.body, "name", "Enter your business name.");
        }
        for (const char* key : {"type", "phone", "email", "termsAndConditions"}) {
            if (ctx.body.contains(key) && ctx.body[key].is_string()) {
                business[key] = trim(ctx.body[key].get<std::string>());
            }
        }
        // Unlike the fields above, upiId is written whenever its key is present, whatever its
        // type, so it can be cleared without sending an empty string.
        if (ctx.body.contains("upiId")) {
            business["upiId"] = trim(textOf(ctx.body, "upiId"));
        }
        if (ctx.body.contains("bankDetails")) {
            // Built anew rather than merged: the four keys replace the whole stored object, so a
            // client must send all the details it wants kept. Anything but an object, such as
            // null, sets all four to empty texts.
            json bank = json::object();
            const json& given = ctx.body["bankDetails"];
            for (const char* key : {"accountHolderName", "accountNumber", "ifsc", "bankName"}) {
                if (given.is_object()) {
                    expectText(given, key);
                }
                bank[key] = given.is_object() ? trim(textOf(given, key)) : std::string();
            }
            business["bankDetails"] = bank;
        }
        if (ctx.body.contains("address")) {
            const json& given = ctx.body["address"];
            if (given.is_object()) {
                for (const char* key : {"line1", "line2", "city", "state", "pincode"}) {
                    expectText(given, key);
                }
                // Decides between two ways of sending an address. If any part besides line1 has
                // text, the parts are stored as given; line1 alone is taken as a whole address in
                // one text and split by parseShopAddress. So a line1 of "12 Hill Road, Pune" is
                // parsed, but with "city": "Pune" beside it, it is stored unchanged.
                bool structured = false;
                for (const char* key : {"line2", "city", "state", "pincode"}) {
                    structured = structured || !textOf(given, key).empty();
                }
                if (structured) {
                    json address = json::object();
                    for (const char* key : {"line1", "line2", "city", "state", "pincode"}) {
                        address[key] = trim(textOf(given, key));
                    }
                    business["address"] = address;
                } else {
                    business["address"] = parseShopAddress(textOf(given, "line1"));
                }
            } else {
                // A null address is a request to clear it; parsing an empty text keeps the stored
                // shape the same as for a parsed one.
                business["address"] = parseShopAddress("");
            }
        }
        ctx.store.saveShop(ctx.shop, business);
        return {{"business", business}};
    });

    // Changes the GST settings that were sent and keeps the rest. Turning GST on does not require
    // a GSTIN here.
    route("PUT", "/profile/business/gst", Access::Token, [](Ctx& ctx) -> json {
        expectBool(ctx.body, "enabled");
        expectText(ctx.body, "gstin");
        expectNumber(ctx.body, "defaultRate");
        json business = ctx.store.shop(ctx.shop).value_or(json::object());
        json gst = business.value("gst", json::object());
        // The shop may hold something other than an object under "gst", such as null, and setting
        // keys on that could throw.
        if (!gst.is_object()) {
            gst = json::object();
        }
        if (ctx.body.contains("enabled") && ctx.body["enabled"].is_boolean()) {
            gst["enabled"] = ctx.body["enabled"];
        }
        if (ctx.body.contains("gstin")) {
            std::string gstin = trim(textOf(ctx.body, "gstin"));
            for (auto& c : gstin) {
                // Capitals are made before the check and the save, so a GSTIN typed in small
                // letters is accepted. The cast is needed because toupper is undefined for
                // negative char values.
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            // Checks length and characters only, not the state code or check digit. An empty text
            // is valid and clears the stored GSTIN.
            bool valid = gstin.empty() || (gstin.size() == 15 && std::all_of(gstin.begin(), gstin.end(), [](char c) {
                                               return std::isalnum(static_cast<unsigned char>(c));
                                           }));
            if (!valid) {
                throw ApiError(400, "Enter a valid 15-character GSTIN.", "INVALID_GSTIN");
            }
            gst["gstin"] = gstin;
        }
        if (ctx.body.contains("defaultRate") && ctx.body["defaultRate"].is_number()) {
            double rate = ctx.body["defaultRate"].get<double>();
            // Both ends are allowed, so 0 and 100 pass.
            if (rate < 0 || rate > 100) {
                throw ApiError(400, "The GST rate must be between 0 and 100.", "INVALID_RATE");
            }
            // The JSON number is stored as it came, not the double, so 18 stays 18 and does not
            // become 18.0.
            gst["defaultRate"] = ctx.body["defaultRate"];
        }
        business["gst"] = gst;
        ctx.store.saveShop(ctx.shop, business);
        return {{"business", business}};
    });

    route("POST", "/profile/business/logo", Access::Token, [](Ctx& ctx) -> json {
        // Browsers send an empty filename when a file field was left blank, so the part being
        // there is not enough.
        if (!ctx.multipart() || !ctx.req.has_file("logo") || ctx.req.get_file_value("logo").filename.empty()) {
            throw ApiError(400, "Choose a logo image to upload.", "NO_FILE");
        }
        std::string url = ctx.storeUpload(ctx.req.get_file_value("logo"), false);
        json business = ctx.store.shop(ctx.shop).value_or(json::object());
        business["logo"] = url;
        ctx.store.saveShop(ctx.shop, business);
        return {{"logo", url}};
    });

    route("PUT", "/profile/notification-preferences", Access::Token, [](Ctx& ctx) -> json {
        json prefs = ctx.user.body.value("notificationPreferences", json::object());
        // Preferences not sent keep their stored value. A wrong type throws before saveUser, so no
        // part of the change is kept.
        for (const char* key : {"paymentReminders", "defaulterAlerts", "weeklyReport"}) {
            expectBool(ctx.body, key);
            if (ctx.body.contains(key) && ctx.body[key].is_boolean()) {
                prefs[key] = ctx.body[key];
            }
        }
        ctx.user.body["notificationPreferences"] = prefs;
        ctx.store.saveUser(ctx.user);
        return {{"notificationPreferences", prefs}};
    });
}

}  // namespace svc
