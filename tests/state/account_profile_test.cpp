// Profile loading and saving, preferences and the logo.
#include "support/account_fixture.h"

#include "core/state_error.h"
#include "state/demo_store.h"

using testing_support::apiFailureOf;
using testing_support::FakeResponse;
using testing_support::runSync;

TEST_F(AccountFixture, ProfileLoadReadsPhonePreferencesAndLanguage)
{
    // Signs in without loading a profile, so the values checked below come from the answers in the
    // table.
    signIn();
    struct Case {
        const char* name;
        QJsonObject user;
        std::optional<QString> phone;
        bool paymentReminders, defaulterAlerts, weeklyReport;
        QString language;
    };
    // The defaults differ by preference. Payment reminders and defaulter alerts stay on unless the
    // answer holds exactly false, so null and 0 both give true. The weekly report stays off unless
    // it is exactly true, so the text "true" gives false. A numeric phone such as 9876543210.0
    // must become plain digits, with no fraction or exponent.
    const Case cases[] = {
        {"no preferences, no language", QJsonObject{{"phone", 9876543210.0}}, QStringLiteral("9876543210"), true, true,
         false, QStringLiteral("en")},
        {"null and text values",
         QJsonObject{{"phone", "9000000001"},
                     {"language", "mr"},
                     {"notificationPreferences",
                      QJsonObject{{"paymentReminders", QJsonValue::Null},
                                  {"defaulterAlerts", false},
                                  {"weeklyReport", "true"}}}},
         QStringLiteral("9000000001"), true, false, false, QStringLiteral("mr")},
        {"weekly report on, no phone",
         QJsonObject{{"notificationPreferences", QJsonObject{{"weeklyReport", true}, {"paymentReminders", 0}}}},
         std::nullopt, true, true, true, QStringLiteral("en")},
    };
    // The rows share one store and run in order. The third has no language and must end at "en"
    // although the second set "mr", and no phone although one was known, so a load replaces old
    // values and does not merge into them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", api("/profile"), FakeResponse::ok(QJsonObject{{"user", c.user}}));
        runSync(store->loadProfile());
        EXPECT_EQ(store->phone(), c.phone);
        EXPECT_EQ(store->paymentReminders(), c.paymentReminders);
        EXPECT_EQ(store->defaulterAlerts(), c.defaulterAlerts);
        EXPECT_EQ(store->weeklyReport(), c.weeklyReport);
        EXPECT_EQ(i18n.code(), c.language);
        EXPECT_EQ(store->language().code, c.language);
    }
}

TEST_F(AccountFixture, AProfileWithoutAUserObjectFailsTheLoad)
{
    loadAccount();
    // Taken by value, so it keeps the state from before the failed loads and can be compared after
    // each one.
    const BusinessProfile before = store->profile();
    // Three shapes without a usable user: the key is missing, it holds text, or the whole data is
    // null. The first also carries a business named "X", which must not be taken over although
    // that part could be read.
    for (const QJsonValue& data : {QJsonValue(QJsonObject{{"business", QJsonObject{{"name", "X"}}}}),
                                   QJsonValue(QJsonObject{{"user", "Asha"}}), QJsonValue(QJsonValue::Null)}) {
        server.on("GET", api("/profile"), FakeResponse::ok(data));
        EXPECT_THROW(runSync(store->loadProfile()), StateError);
        EXPECT_EQ(store->profile(), before);
    }
}

TEST_F(AccountFixture, ChoosingALanguageWhileSignedOutSendsNothingAndClearsALeftoverError)
{
    // A leftover failure from an earlier restore.
    storeTokens();
    server.on("GET", api("/profile"), FakeResponse::drop());
    runSync(store->restoreSession());
    ASSERT_TRUE(store->error().has_value());
    // Forgets the restore's own profile request, so the last check counts what setPrefs sends and
    // nothing else.
    server.clearRequests();

    // With nobody signed in, the language is switched locally and there is no account to save it
    // to. The call still clears the old error.
    runSync(store->setPrefs({.languageCode = QStringLiteral("hi")}));
    EXPECT_EQ(i18n.code(), QStringLiteral("hi"));
    EXPECT_FALSE(store->error().has_value());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AccountFixture, PreferencesAreSentAndTakenOverOnlyAfterSuccess)
{
    loadAccount();
    server.on("PUT", api("/profile"), FakeResponse::ok());
    server.on("PUT", api("/profile/notification-preferences"), FakeResponse::ok());

    // A preference that is not set here is left out of the request, so the body has two keys and
    // payment reminders keep their value.
    runSync(store->setPrefs({.defaulterAlerts = false, .weeklyReport = true}));
    EXPECT_EQ(server.requestsTo(api("/profile/notification-preferences")).first().json(),
              (QJsonObject{{"defaulterAlerts", false}, {"weeklyReport", true}}));
    // Without a language there is no request to the profile path; the two kinds of setting travel
    // separately.
    EXPECT_EQ(server.countOf("PUT", api("/profile")), 0);
    EXPECT_TRUE(store->paymentReminders());
    EXPECT_FALSE(store->defaulterAlerts());
    EXPECT_TRUE(store->weeklyReport());

    runSync(store->setPrefs({.languageCode = QStringLiteral("mr")}));
    EXPECT_EQ(server.requestsTo(api("/profile")).first().json(), (QJsonObject{{"language", "mr"}}));
    EXPECT_EQ(i18n.code(), QStringLiteral("mr"));
    EXPECT_FALSE(store->error().has_value());

    // A refused language request skips the preferences and changes nothing.
    server.clearRequests();
    server.on("PUT", api("/profile"), FakeResponse::refuse(500, QStringLiteral("Try later")));
    // The language goes first and the preferences follow if it succeeded. The 500 therefore leaves
    // "mr" in place, keeps reminders on and means the second request is not sent.
    runSync(store->setPrefs({.languageCode = QStringLiteral("hi"), .paymentReminders = false}));
    EXPECT_EQ(store->error(), QStringLiteral("Try later"));
    EXPECT_EQ(i18n.code(), QStringLiteral("mr"));
    EXPECT_TRUE(store->paymentReminders());
    EXPECT_EQ(server.countOf("PUT", api("/profile/notification-preferences")), 0);

    // A failed preference request keeps the old values.
    server.on("PUT", api("/profile/notification-preferences"), FakeResponse::drop());
    // The weekly report was turned on earlier in this test. It has to stay on when the request
    // gets no answer, since the new value is taken over after success.
    runSync(store->setPrefs({.weeklyReport = false}));
    EXPECT_TRUE(store->weeklyReport());
    EXPECT_TRUE(store->error().has_value());
}

TEST_F(AccountFixture, SaveProfileSendsOnlyWhatTheSectionsNeed)
{
    loadAccount();
    server.on("PUT", api("/profile"), FakeResponse::ok());
    server.on("PUT", api("/profile/business"), FakeResponse::ok());
    server.on("PUT", api("/profile/business/gst"), FakeResponse::ok());

    BusinessProfile edited = store->profile().copy();
    // One change for the user's section and one for the business section, with GST left alone.
    // This shows which requests a save leaves out.
    edited.ownerName = QStringLiteral("Asha Rao");
    edited.upiId = QStringLiteral("asha@upi");
    runSync(store->saveProfile(edited));
    EXPECT_EQ(server.requestsTo(api("/profile")).first().json(), (QJsonObject{{"name", "Asha Rao"}}));
    // The business section is sent whole, with empty texts for fields that have no value, although
    // just the UPI id changed. The address is the exception: while it is empty the key is missing
    // from the body.
    EXPECT_EQ(
        server.requestsTo(api("/profile/business")).first().json(),
        (QJsonObject{{"name", "Asha Stores"},
                     {"type", "retail"},
                     {"phone", "9876543210"},
                     {"email", ""},
                     {"upiId", "asha@upi"},
                     {"bankDetails",
                      QJsonObject{{"accountHolderName", ""}, {"accountNumber", ""}, {"ifsc", ""}, {"bankName", ""}}}}));
    EXPECT_EQ(server.countOf("PUT", api("/profile/business/gst")), 0);
    // The count covers the reload at the end of the save; the load made by loadAccount is not in
    // it.
    EXPECT_EQ(server.countOf("GET", api("/profile")), 1);  // reloaded

    server.clearRequests();
    edited.address = QStringLiteral("12 MG Road, Pune");
    edited.defaultGstRate = 12;
    runSync(store->saveProfile(edited));
    // The address is edited as one text and goes out as line1 unsplit: "12 MG Road, Pune" is not
    // taken apart into street and city.
    EXPECT_EQ(server.requestsTo(api("/profile/business")).first().json().value("address"),
              QJsonValue(QJsonObject{{"line1", "12 MG Road, Pune"}}));
    // A new rate alone is enough to send the GST section, and then all three of its fields go
    // along.
    EXPECT_EQ(server.requestsTo(api("/profile/business/gst")).first().json(),
              (QJsonObject{{"enabled", false}, {"gstin", ""}, {"defaultRate", 12}}));

    // A failure stops the sequence where it happens.
    server.clearRequests();
    server.on("PUT", api("/profile/business"), FakeResponse::refuse(422, QStringLiteral("Invalid GSTIN")));
    // The order is user, business, GST, then the reload. A refusal at the business step must leave
    // the last two unsent. Unlike setPrefs, saveProfile throws, so the caller gets the service's
    // message from the exception.
    EXPECT_EQ(apiFailureOf(store->saveProfile(edited)).message(), QStringLiteral("Invalid GSTIN"));
    EXPECT_EQ(server.countOf("PUT", api("/profile/business/gst")), 0);
    EXPECT_EQ(server.countOf("GET", api("/profile")), 0);
}

TEST_F(AccountFixture, UploadLogoTakesTheNewUrlOrFails)
{
    loadAccount();
    server.on("POST", api("/profile/business/logo"), FakeResponse::ok(QJsonObject{{"logo", "https://cdn/l.png"}}));
    // An extension in capitals is accepted. The returned URL is also put into the profile, so no
    // reload is needed to show the new logo.
    EXPECT_EQ(runSync(store->uploadLogo({QStringLiteral("shop.PNG"), "png-bytes"})),
              QStringLiteral("https://cdn/l.png"));
    const auto sent = server.requestsTo(api("/profile/business/logo")).first();
    ASSERT_EQ(sent.parts.size(), 1);
    EXPECT_EQ(sent.parts[0].name, QStringLiteral("logo"));
    EXPECT_EQ(sent.parts[0].bytes, QByteArray("png-bytes"));
    EXPECT_EQ(store->profile().logo, QStringLiteral("https://cdn/l.png"));

    // An answer that succeeds but names no logo is treated as a failure. The profile has already
    // followed the answer by then, so the URL from the first upload is gone.
    server.on("POST", api("/profile/business/logo"), FakeResponse::ok(QJsonObject{}));
    EXPECT_THROW(runSync(store->uploadLogo({QStringLiteral("shop.png"), "x"})), StateError);
    EXPECT_FALSE(store->profile().logo.has_value());
}

TEST_F(AccountFixture, TheSeededStoreGetsTheShopsNamesAndPhoneUntilTheCleanUp)
{
    loadAccount();
    auto shop = DemoStore::create();
    // seed hands back the store it was given and copies the current names and phone into it at
    // once.
    EXPECT_EQ(store->seed(shop), shop);
    EXPECT_EQ(shop->businessName(), QStringLiteral("Asha Stores"));
    EXPECT_EQ(shop->ownerName(), QStringLiteral("Asha"));
    EXPECT_EQ(shop->phone(), QStringLiteral("9876543210"));

    // A profile load copies the new values over.
    server.on("GET", api("/profile"),
              FakeResponse::ok(profileAnswer(QJsonObject{{"name", "Asha Rao"}}, QJsonObject{{"name", "Rao Traders"}})));
    runSync(store->loadProfile());
    EXPECT_EQ(shop->businessName(), QStringLiteral("Rao Traders"));
    EXPECT_EQ(shop->ownerName(), QStringLiteral("Asha Rao"));

    // After the clean-up the store is forgotten: a later account does not write into it.
    runSync(store->signOutCleanup());
    loadAccount();
    EXPECT_EQ(shop->businessName(), QStringLiteral("Rao Traders"));

    // The account store never keeps the workspace's store alive.
    std::weak_ptr<DemoStore> watch = shop;
    store->seed(shop);
    shop.reset();
    EXPECT_TRUE(watch.expired());
    // The load still tries to pass the profile on, and must cope with a business store that is
    // gone.
    runSync(store->loadProfile());
}

TEST_F(AccountFixture, ThePlainSetterCopiesNothingNowAndHoldsTheStoreWeakly)
{
    loadAccount();
    auto shop = DemoStore::create();
    store->setBusinessStore(shop);
    EXPECT_TRUE(shop->businessName().isEmpty()) << "unlike seed, setting the store copies nothing";

    // The user part is left at its defaults and just the shop's name differs. The phone still
    // reaches the business store, so a load copies all the values and not merely the changed one.
    server.on("GET", api("/profile"), FakeResponse::ok(profileAnswer({}, QJsonObject{{"name", "Rao Traders"}})));
    runSync(store->loadProfile());
    EXPECT_EQ(shop->businessName(), QStringLiteral("Rao Traders"));
    EXPECT_EQ(shop->phone(), QStringLiteral("9876543210"));

    std::weak_ptr<DemoStore> watch = shop;
    shop.reset();
    EXPECT_TRUE(watch.expired());
    // This load runs after the business store was destroyed and has to finish without touching it.
    runSync(store->loadProfile());
}
