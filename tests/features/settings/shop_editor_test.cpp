// "Edit Shop Details" against the scripted service: what is sent for each change, the logo, and
// what the sheet does on failure and when it is closed mid-save.
#include "settings_fixture.h"

#include "support/detached_tasks.h"
#include "support/fake_hold.h"

#include "features/settings/settings.h"
#include "features/settings/shop_editor.h"
#include "features/settings/shop_logo.h"
#include "ui/app_switch.h"
#include "ui/fields/app_text_field.h"

#include <QTest>

using testing_support::FakeResponse;
using testing_support::ScriptedFile;
using namespace std::chrono_literals;
using testing_support::spin;

namespace {

const QJsonObject kBusiness{
    {"name", "Asha Stores"},
    {"type", "retail"},
    {"phone", "9876543210"},
    {"upiId", "asha@upi"},
    {"address", QJsonObject{{"line1", "Shop 4, Main Road"}}},
    {"gst", QJsonObject{{"enabled", true}, {"gstin", "27AAPFS1234K1Z5"}, {"defaultRate", 18}}},
};

class ShopEditorTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        loadProfile({}, kBusiness);
        for (const char* path : {"/profile", "/profile/business", "/profile/business/gst"})
            server.on("PUT", api(QString::fromLatin1(path)), FakeResponse::ok(QJsonObject{}));
        server.on("POST", api("/profile/business/logo"), FakeResponse::ok(QJsonObject{{"logo", "https://cdn/l.png"}}));
    }

    // Opens the sheet over the window and returns its form.
    settings::ShopEditForm* open()
    {
        closed = false;
        QCoro::connect(showEditShopSheet(&w.widget), &w.widget, [this] { closed = true; });
        OverlayRoute* route = topRoute();
        return route ? route->findChild<settings::ShopEditForm*>() : nullptr;
    }

    AppButton* submit() const { return topRoute() ? topRoute()->findChild<AppButton*>("formSheetSubmit") : nullptr; }

    void save()
    {
        ASSERT_TRUE(waitFor([&] { return submit() && submit()->isActionable(); }));
        submit()->activate();
    }

    static void type(AppTextField* field, const QString& text)
    {
        field->editor()->setFocus();
        QTest::keyClick(field->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field->editor(), Qt::Key_Delete);
        QTest::keyClicks(field->editor(), text);
    }

    QJsonObject bodyOf(const QString& method, const QString& path) const
    {
        for (const testing_support::FakeRequest& request : server.requests())
            if (request.method == method.toLatin1() && request.path == api(path))
                return request.json();
        return {};
    }

    bool closed = false;
};

}  // namespace

TEST_F(ShopEditorTest, TheRequestsFollowWhatChanged)
{
    struct Case {
        const char* name;
        const char* field;
        const char* text;
        QStringList requests;
    } cases[] = {
        {"only the UPI id", "upiId", "asha.new@upi", {"PUT /profile", "PUT /profile/business", "GET /profile"}},
        {"the rate",
         "gstRate",
         "12",
         {"PUT /profile", "PUT /profile/business", "PUT /profile/business/gst", "GET /profile"}},
        {"the address", "address", "12 Market Road, Pune", {"PUT /profile", "PUT /profile/business", "GET /profile"}},
    };
    for (const Case& c : cases) {
        settings::ShopEditForm* form = open();
        ASSERT_NE(form, nullptr) << c.name;
        type(form->field(QString::fromLatin1(c.field)), QString::fromUtf8(c.text));
        save();
        ASSERT_TRUE(waitFor([&] { return closed; })) << c.name;
        EXPECT_EQ(sent(), c.requests) << c.name;

        const QJsonObject business = bodyOf("PUT", "/profile/business");
        EXPECT_EQ(bodyOf("PUT", "/profile"), (QJsonObject{{"name", "Asha"}})) << c.name;
        EXPECT_EQ(business.value("upiId").toString(),
                  QString::fromLatin1(QByteArray(c.field) == "upiId" ? c.text : "asha@upi"))
            << c.name;
        if (QByteArray(c.field) == "address") {
            EXPECT_EQ(business.value("address").toObject(), (QJsonObject{{"line1", "12 Market Road, Pune"}}));
        } else {
            EXPECT_FALSE(business.contains("address")) << c.name;
        }
        if (QByteArray(c.field) == "gstRate") {
            EXPECT_EQ(bodyOf("PUT", "/profile/business/gst"),
                      (QJsonObject{{"enabled", true}, {"gstin", "27AAPFS1234K1Z5"}, {"defaultRate", 12}}));
        }
        EXPECT_EQ(toasts(ToastTone::success), QStringList{"Shop details updated"}) << c.name;
        EXPECT_TRUE(toasts(ToastTone::error).isEmpty()) << c.name;
        closeOverlays();
        for (const ToastData& toast : AppToast::items())
            AppToast::dismiss(toast.id);
        server.clearRequests();
    }
}

TEST_F(ShopEditorTest, TheBreakdownFollowsTheRateWhileTyping)
{
    settings::ShopEditForm* form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->field("gstRate")->text(), QStringLiteral("18"));
    EXPECT_EQ(form->rateCaption()->english(), QStringLiteral("GST (9% CGST + 9% SGST)"));
    type(form->field("gstRate"), QStringLiteral("12"));
    EXPECT_EQ(form->rateCaption()->english(), QStringLiteral("GST (6% CGST + 6% SGST)"));
    type(form->field("gstRate"), QStringLiteral("0"));
    EXPECT_TRUE(form->rateCaption()->isHidden());
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing is sent before Save Changes";
}

TEST_F(ShopEditorTest, InvalidFieldsShowTheirMessagesAndSendNothing)
{
    settings::ShopEditForm* form = open();
    ASSERT_NE(form, nullptr);
    type(form->field("shopName"), QStringLiteral("   "));
    type(form->field("email"), QStringLiteral("asha@shop"));
    type(form->field("gstin"), QStringLiteral("27AAPFS1234K1"));
    type(form->field("gstRate"), QStringLiteral("100.5"));
    EXPECT_FALSE(form->field("shopName")->errorText()) << "no checks while typing";
    const int running = detachedTasksRunning();
    save();
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_EQ(form->field("shopName")->errorText(), QStringLiteral("Required"));
    EXPECT_EQ(form->field("email")->errorText(), QStringLiteral("Enter a valid email address"));
    EXPECT_EQ(form->field("gstin")->errorText(), QStringLiteral("GSTIN must be 15 characters"));
    EXPECT_EQ(form->field("gstRate")->errorText(), QStringLiteral("Enter a rate between 0 and 100"));
    EXPECT_FALSE(form->field("ownerName")->errorText());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(closed);
}

TEST_F(ShopEditorTest, GstSwitchedOffStillSavesATenCharacterGstinUpperCased)
{
    settings::ShopEditForm* form = open();
    ASSERT_NE(form, nullptr);
    type(form->field("gstin"), QStringLiteral("27aapfs123"));
    type(form->field("gstRate"), QStringLiteral("nan"));
    form->gstSwitch()->activate();
    EXPECT_FALSE(form->gstSwitch()->value());
    EXPECT_TRUE(form->gstFields()->isHidden());
    save();
    ASSERT_TRUE(waitFor([&] { return closed; }));
    // Off, neither field is checked; the unreadable rate goes as 18, never as "nan".
    EXPECT_EQ(bodyOf("PUT", "/profile/business/gst"),
              (QJsonObject{{"enabled", false}, {"gstin", "27AAPFS123"}, {"defaultRate", 18}}));
}

TEST_F(ShopEditorTest, ALogoUpToFiveMegabytesIsPickedAndUploadedLast)
{
    settings::ShopEditForm* form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->logoButton()->label(), QStringLiteral("Add logo"));

    doubles.files->answer({ScriptedFile{"huge.png", "x", 5'242'881}});
    form->logoButton()->activate();
    ASSERT_TRUE(waitFor([&] { return !toasts(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toasts(ToastTone::error), QStringList{"Choose an image up to 5 MB."});
    EXPECT_EQ(form->logoButton()->label(), QStringLiteral("Add logo"));
    EXPECT_EQ(doubles.files->reads, 0) << "a file that is too large is never read";
    EXPECT_EQ(doubles.files->requests.last().extensions, (QStringList{"jpg", "jpeg", "png", "webp"}));

    doubles.files->answer({ScriptedFile{"shop.png", "png-bytes", 5'242'880}});
    form->logoButton()->activate();
    ASSERT_TRUE(waitFor([&] { return form->logoButton()->label() == QStringLiteral("shop.png"); }));
    EXPECT_EQ(toasts(ToastTone::success), QStringList{"Logo selected. Save changes to upload."});
    EXPECT_FALSE(form->logo()->showsPicture()) << "the preview waits for the upload";

    save();
    ASSERT_TRUE(waitFor([&] { return closed; }));
    EXPECT_EQ(sent(),
              (QStringList{"PUT /profile", "PUT /profile/business", "GET /profile", "POST /profile/business/logo"}));
    const auto parts = server.requests().last().parts;
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].name, QStringLiteral("logo"));
    EXPECT_EQ(parts[0].fileName, QStringLiteral("shop.png"));
    EXPECT_EQ(parts[0].bytes, QByteArray("png-bytes"));
    EXPECT_EQ(store->profile().logo, QStringLiteral("https://cdn/l.png"));
}

TEST_F(ShopEditorTest, AFailureKeepsTheSheetAndEverythingTyped)
{
    server.on("PUT", api("/profile/business"), FakeResponse::refuse(400, "Enter your business name."));
    settings::ShopEditForm* form = open();
    ASSERT_NE(form, nullptr);
    type(form->field("ownerName"), QStringLiteral("Asha Rao"));
    type(form->field("upiId"), QStringLiteral("rao@upi"));
    save();
    ASSERT_TRUE(waitFor([&] { return !toasts(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toasts(ToastTone::error), QStringList{"Enter your business name."});
    EXPECT_TRUE(toasts(ToastTone::success).isEmpty());
    EXPECT_FALSE(closed);
    EXPECT_EQ(form->field("ownerName")->text(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(form->field("upiId")->text(), QStringLiteral("rao@upi"));
    EXPECT_EQ(sent(), (QStringList{"PUT /profile", "PUT /profile/business"}));

    // Pressing again repeats every request.
    server.on("PUT", api("/profile/business"), FakeResponse::ok(QJsonObject{}));
    server.clearRequests();
    save();
    ASSERT_TRUE(waitFor([&] { return closed; }));
    EXPECT_EQ(sent(), (QStringList{"PUT /profile", "PUT /profile/business", "GET /profile"}));
}

TEST_F(ShopEditorTest, ClosingDuringASaveShowsNothing)
{
    struct Case {
        const char* name;
        FakeResponse answer;
    } cases[] = {
        {"a save that succeeds", FakeResponse::ok(QJsonObject{})},
        {"a save that fails", FakeResponse::refuse(400, "Enter your name.")},
    };
    for (Case& c : cases) {
        server.on("PUT", api("/profile"), c.answer);
        const auto hold = std::make_shared<testing_support::FakeHold>();
        testing_support::holdAnswers(server, "PUT", api("/profile"), hold);
        settings::ShopEditForm* form = open();
        ASSERT_NE(form, nullptr) << c.name;
        type(form->field("upiId"), QStringLiteral("later@upi"));
        const int running = detachedTasksRunning();
        save();
        ASSERT_TRUE(waitFor([&] { return server.countOf("PUT", api("/profile")) == 1; })) << c.name;
        topRoute()->findChild<AppButton*>("formSheetCancel")->activate();
        ASSERT_TRUE(waitFor([&] { return closed; })) << c.name;
        hold->release();  // the answer comes after the close
        // The save still runs to its end at the service.
        const int expected = QByteArray(c.name) == "a save that succeeds" ? 3 : 1;
        ASSERT_TRUE(waitFor([&] { return server.requests().size() == expected; })) << c.name;
        EXPECT_TRUE(testing_support::detachedTasksBackTo(running)) << c.name;  // the save has ended
        EXPECT_TRUE(AppToast::items().isEmpty()) << c.name;
        closeOverlays();
        server.clearRequests();
    }
}
