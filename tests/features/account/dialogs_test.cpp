/*
 * Drives the language dialog and the legal document dialogs in a window against a fake service,
 * and compares what the user sees with what the service received. The fixture installs the overlay
 * layer the dialogs open in, and finds dialog, rows and toasts through the widget tree and the
 * toast list. A test sets the fake answers first, opens a dialog and keeps its task, activates a
 * row or button, then waits; the task becomes ready once the dialog has closed. A language choice
 * ends in the shared i18n object, so its code is checked together with the toasts.
 */
#include "signin_fixture.h"

#include "features/account/account.h"
#include "features/account/auth_steps.h"
#include "features/account/language_dialog.h"
#include "features/account/legal_documents.h"
#include "features/account/text_link.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/overlay_layer.h"
#include "ui/toast.h"
#include "ui/tr.h"
#include "support/detached_tasks.h"

using testing_support::FakeResponse;
using namespace std::chrono_literals;

namespace {

class DialogTest : public SigninFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the overlay layer goes onto the window it provides.
        SigninFixture::SetUp();
        OverlayLayer::install(window.get());
    }

    void TearDown() override
    {
        // The toast list is reached through static calls and belongs to no window, so a toast left
        // here would be counted by toasts() in the next test.
        for (const ToastData& toast : AppToast::items())
            AppToast::dismiss(toast.id);
        SigninFixture::TearDown();
    }

    // Null while nothing is open. The tests open one dialog at a time, so the first match is the
    // one meant.
    AppDialog* dialog() const { return window->findChild<AppDialog*>(); }
    bool dialogOpen() const { return OverlayLayer::of(window.get())->hasOpenRoute(); }

    // Compares the English source text of the labels, so the result is the same in whichever
    // language the dialog is shown. A match on any Tr label inside the dialog counts, not just its
    // heading.
    bool dialogTitled(const QString& english) const
    {
        if (!dialog())
            return false;
        for (const Tr* label : dialog()->findChildren<Tr*>())
            if (label->english() == english)
                return true;
        return false;
    }

    QStringList rowCodes() const
    {
        QStringList codes;
        // The prefix "language-" is nine characters long, so mid(9) turns "language-hi" into "hi".
        // A dialog must be open, since dialog() is used here without a null check.
        for (const QWidget* row : dialog()->findChildren<QWidget*>())
            if (row->objectName().startsWith(QStringLiteral("language-")))
                codes.append(row->objectName().mid(9));
        return codes;
    }

    // Null when the dialog has no row for the code.
    account::LanguageRow* row(const QString& code) const
    {
        return dialog()->findChild<account::LanguageRow*>(QStringLiteral("language-") + code);
    }

    // Empty when no row is marked, which differs from each real code.
    QString currentRow() const
    {
        for (const QString& code : rowCodes())
            if (row(code)->isCurrent())
                return code;
        return {};
    }

    static QList<ToastData> toasts(ToastTone tone)
    {
        QList<ToastData> found;
        for (const ToastData& toast : AppToast::items())
            if (toast.tone == tone)
                found.append(toast);
        return found;
    }
};

}  // namespace

TEST_F(DialogTest, SignedInAChoiceSendsTheLanguageClosesAndToasts)
{
    loadAccount();
    server.on("PUT", api("/profile"), FakeResponse::ok());
    // A QCoro task runs at once up to its first suspension, so the dialog can be looked up on the
    // next line without waiting.
    QCoro::Task<> shown = showLanguageDialog(window.get());
    ASSERT_TRUE(dialogTitled(QStringLiteral("Language")));
    EXPECT_EQ(rowCodes(), (QStringList{"en", "hi", "mr"}));
    EXPECT_EQ(currentRow(), QStringLiteral("en"));

    row(QStringLiteral("hi"))->activate();
    // The task gets ready only after the service has accepted the choice; the request, language
    // and toast below are therefore final.
    ASSERT_TRUE(waitFor([&] { return shown.isReady(); }));
    const QList<testing_support::FakeRequest> sent = server.requestsTo(api("/profile"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().json(), (QJsonObject{{QStringLiteral("language"), QStringLiteral("hi")}}));
    EXPECT_EQ(i18n.code(), QStringLiteral("hi"));
    const QList<ToastData> success = toasts(ToastTone::success);
    ASSERT_EQ(success.size(), 1);
    // The confirmation already reads in Hindi, the language just chosen, not in the one the dialog
    // was opened in.
    EXPECT_EQ(success.first().message.shown(), QStringLiteral("हिंदी आपकी भाषा के रूप में सहेजी गई"));
    EXPECT_TRUE(toasts(ToastTone::error).isEmpty());
}

TEST_F(DialogTest, AnUnreachableServiceKeepsTheDialogAndTheOldChoice)
{
    loadAccount();
    server.on("PUT", api("/profile"), FakeResponse::drop());
    QCoro::Task<> shown = showLanguageDialog(window.get());
    ASSERT_NE(dialog(), nullptr);

    // Taken before the choice so that the wait below can tell when the save started by the row is
    // over.
    const int running = detachedTasksRunning();
    row(QStringLiteral("mr"))->activate();
    ASSERT_TRUE(waitFor([&] { return !toasts(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toasts(ToastTone::error).first().message.shown(), store->error().value_or(QString()));
    // Without this, an empty toast and a store without an error would satisfy the comparison
    // above, as value_or turns the missing error into an empty string.
    EXPECT_FALSE(toasts(ToastTone::error).first().message.shown().isEmpty());
    EXPECT_TRUE(toasts(ToastTone::success).isEmpty());
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the choice's save has ended
    EXPECT_TRUE(dialogOpen());
    EXPECT_FALSE(shown.isReady());
    EXPECT_EQ(i18n.code(), QStringLiteral("en"));
    EXPECT_EQ(currentRow(), QStringLiteral("en"));

    // The user can choose again once the service answers.
    server.on("PUT", api("/profile"), FakeResponse::ok());
    // The same dialog and the same pending task are used again; the failed attempt must not have
    // finished or disabled them.
    row(QStringLiteral("mr"))->activate();
    ASSERT_TRUE(waitFor([&] { return shown.isReady(); }));
    EXPECT_EQ(i18n.code(), QStringLiteral("mr"));
}

TEST_F(DialogTest, SignedOutAChoiceIsLocalAndSucceedsDespiteALeftoverError)
{
    // A restore that failed earlier left its error text in the store.
    storeTokens();
    // Dropping the answer makes the restore fail with tokens still stored, which leaves the error
    // the choice must not mistake for its own.
    server.on("GET", api("/profile"), FakeResponse::drop());
    testing_support::runSync(store->restoreSession());
    ASSERT_TRUE(store->error().has_value());
    // Forgets the restore's own request, so that the empty list expected later speaks for the
    // language choice alone.
    server.clearRequests();

    AppButton* button = account::makeLanguageButton(window.get());
    EXPECT_EQ(button->label(), QStringLiteral("Language: English"));
    QCoro::Task<> shown = showLanguageDialog(window.get());
    ASSERT_NE(dialog(), nullptr);
    row(QStringLiteral("mr"))->activate();
    ASSERT_TRUE(waitFor([&] { return shown.isReady(); }));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(i18n.code(), QStringLiteral("mr"));
    EXPECT_EQ(toasts(ToastTone::success).size(), 1);
    EXPECT_TRUE(toasts(ToastTone::error).isEmpty());
    // The button was made before the choice, so its label has to follow the change. The word
    // "Language" is translated while the language's name stays in English.
    EXPECT_EQ(button->label(), trText(QStringLiteral("Language")) + QStringLiteral(": Marathi"));
}

TEST_F(DialogTest, LegalDialogShowsTheDocumentAndCloses)
{
    server.on("GET", api("/legal/terms_of_service"),
              FakeResponse::ok(QJsonObject{{QStringLiteral("document"), QJsonObject{}}}));
    // False asks for the terms of service; the content widget reports the same choice through
    // privacyPolicy().
    QCoro::Task<> shown = showLegalDialog(window.get(), false);
    ASSERT_TRUE(dialogTitled(QStringLiteral("Terms of Service")));
    auto* content = dialog()->findChild<PublishedLegalContent*>();
    ASSERT_NE(content, nullptr);
    EXPECT_FALSE(content->privacyPolicy());
    EXPECT_EQ(dialog()->width(), 720);
    // An empty document object is enough to reach the loaded state.
    ASSERT_TRUE(waitFor([&] { return content->state() == PublishedLegalContent::State::loaded; }));

    dialog()->findChild<AppButton*>(QStringLiteral("legalClose"))->activate();
    ASSERT_TRUE(waitFor([&] { return shown.isReady(); }));
    EXPECT_EQ(server.countOf("GET", api("/legal/terms_of_service")), 1);
}

TEST_F(DialogTest, LegalLinksOfTheSignInFooterOpenTheirDocuments)
{
    server.on("GET", api("/legal/privacy_policy"), FakeResponse::ok(QJsonObject{}));
    server.on("GET", api("/legal/terms_of_service"), FakeResponse::ok(QJsonObject{}));
    QWidget* footer = account::makeLegalFooter(QStringLiteral("By continuing you agree to our"), window.get());
    footer->show();
    struct Case {
        const char* link;
        const char* title;
        const char* path;
    };
    // Link text and dialog title are separate columns because they can differ: "Terms" opens
    // "Terms of Service".
    for (const Case& c : {Case{"Privacy Policy", "Privacy Policy", "/legal/privacy_policy"},
                          Case{"Terms", "Terms of Service", "/legal/terms_of_service"}}) {
        TextLink* link = nullptr;
        for (TextLink* candidate : footer->findChildren<TextLink*>())
            if (candidate->english() == QString::fromLatin1(c.link))
                link = candidate;
        ASSERT_NE(link, nullptr) << c.link;
        link->activate();
        ASSERT_TRUE(dialogTitled(QString::fromLatin1(c.title))) << c.link;
        // Waiting for the request before closing ties each document to its own link: one opening,
        // one request for that path.
        ASSERT_TRUE(waitFor([&] { return server.countOf("GET", api(QString::fromLatin1(c.path))) == 1; })) << c.link;
        dialog()->findChild<AppButton*>(QStringLiteral("legalClose"))->activate();
        // Both conditions matter: the route may be closed while the widget still exists, and
        // dialog() in the next round could then return the previous document's dialog.
        ASSERT_TRUE(waitFor([&] { return !dialogOpen() && dialog() == nullptr; })) << c.link;
    }
}
