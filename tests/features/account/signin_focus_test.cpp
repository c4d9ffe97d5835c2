// The sign-in page from the keyboard: the mobile field has the focus, and every Tab stop shows
// that it has it (a stop that looks the same focused is a place the keyboard vanishes into).
#include "signin_fixture.h"

#include "features/account/auth_flow.h"
#include "features/account/auth_steps.h"
#include "support/focus_look.h"
#include "ui/fields/app_text_field.h"

#include <QTest>

namespace {

using namespace std::chrono_literals;

class SigninFocus : public SigninFixture {
protected:
    void SetUp() override
    {
        SigninFixture::SetUp();
        testing_support::runSync(store->restoreSession());
        flow = new AccountAuthFlow(*session, window.get());
        flow->resize(1200, 800);
        flow->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    AccountAuthFlow* flow = nullptr;
};

TEST_F(SigninFocus, EveryTabStopOfTheSignInPageShowsItsFocus)
{
    auto* login = qobject_cast<account::LoginStep*>(flow->stepWidget());
    ASSERT_NE(login, nullptr);
    QWidget* mobile = login->mobileField()->editor();
    ASSERT_TRUE(waitFor([&] { return mobile->hasFocus(); })) << "the mobile field is focused when the step opens";
    const QList<QWidget*> stops = testing_support::tabWalk(mobile);
    ASSERT_GE(stops.size(), 3);
    EXPECT_EQ(testing_support::stopsWithoutFocusLook(stops, window.get()).join(", ").toStdString(), "");
}

}  // namespace
