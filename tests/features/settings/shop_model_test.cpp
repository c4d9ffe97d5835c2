// What the settings page and the shop editor make of a profile, without widgets.
#include "features/settings/shop_edit_model.h"
#include "features/settings/shop_texts.h"
#include "support/gtest_printers.h"
#include "support/shown_text.h"

#include <gtest/gtest.h>

using namespace settings;

namespace {

std::optional<QString> none()
{
    return std::nullopt;
}
std::optional<QString> says(const char* message)
{
    return QString::fromUtf8(message);
}

}  // namespace

TEST(ShopEditorChecks, TheValidationTable)
{
    struct Case {
        std::optional<UiText> (*check)(const QString&);
        const char* text;
        std::optional<QString> expected;
    } cases[] = {
        {checkRequired, "Asha Stores", none()},
        {checkRequired, "", says("Required")},
        {checkRequired, "   ", says("Required")},
        {checkEmail, "", none()},
        {checkEmail, "  ", none()},
        {checkEmail, " asha@shop.in ", none()},
        {checkEmail, "asha@shop", says("Enter a valid email address")},
        {checkEmail, "asha shop@x.in", says("Enter a valid email address")},
        {checkEmail, "a@b@c.in", says("Enter a valid email address")},
        {checkGstin, "", none()},
        {checkGstin, "27AAPFS1234K1Z5", none()},
        {checkGstin, " 27AAPFS1234K1Z5 ", none()},
        {checkGstin, "27AAPFS1234K1Z", says("GSTIN must be 15 characters")},
        {checkGstin, "27AAPFS1234K1Z55", says("GSTIN must be 15 characters")},
        {checkGstRate, "", none()},
        {checkGstRate, "0", none()},
        {checkGstRate, "100", none()},
        {checkGstRate, "12.5", none()},
        {checkGstRate, "100.5", says("Enter a rate between 0 and 100")},
        {checkGstRate, "-1", says("Enter a rate between 0 and 100")},
        {checkGstRate, "abc", says("Enter a rate between 0 and 100")},
        {checkGstRate, "nan", says("Enter a rate between 0 and 100")},
        {checkGstRate, "inf", says("Enter a rate between 0 and 100")},
        {checkGstRate, "1e400", says("Enter a rate between 0 and 100")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testing_support::shown(c.check(QString::fromUtf8(c.text))), c.expected) << c.text;
}

TEST(ShopEditorChecks, GstFieldsCountOnlyWhileGstBillingIsOn)
{
    ShopDraft draft;
    draft.shopName = QStringLiteral("  ");
    draft.ownerName = QStringLiteral("Asha");
    draft.email = QStringLiteral("asha@shop");
    draft.gstin = QStringLiteral("27AAPFS123");
    draft.gstRate = QStringLiteral("nan");
    draft.gstEnabled = false;
    using Problems = QList<QPair<QString, QString>>;
    EXPECT_EQ(draftProblems(draft), (Problems{{"shopName", "Required"}, {"email", "Enter a valid email address"}}));
    draft.gstEnabled = true;
    EXPECT_EQ(draftProblems(draft),
              (Problems{{"shopName", "Required"},
                        {"email", "Enter a valid email address"},
                        {"gstin", "GSTIN must be 15 characters"},
                        {"gstRate", "Enter a rate between 0 and 100"}}));
}

TEST(ShopEditorSave, TheRateSavedIs18WhenTheTextIsNoFiniteNumber)
{
    struct Case {
        const char* text;
        double saved;
    } cases[] = {
        {"", 18},     {"   ", 18},   {"abc", 18}, {"nan", 18}, {"NaN", 18},      {"inf", 18},
        {"-inf", 18}, {"1e400", 18}, {"1,8", 18}, {"12", 12},  {" 12.5 ", 12.5}, {"0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rateToSave(QString::fromUtf8(c.text)), c.saved) << c.text;
}

TEST(ShopEditorSave, TheProfileSentTrimsUpperCasesAndKeepsTheLogo)
{
    BusinessProfile base;
    base.logo = QStringLiteral("https://cdn/logo.png");
    base.defaultGstRate = 12;
    ShopDraft draft = ShopDraft::from(base);
    draft.shopName = QStringLiteral(" Asha Stores ");
    draft.ownerName = QStringLiteral(" Asha ");
    draft.address = QStringLiteral(" 12 Market Road ");
    draft.gstin = QStringLiteral(" 27aapfs123 ");  // ten characters, with GST billing off
    draft.ifsc = QStringLiteral("sbin0001234");
    draft.gstRate = QStringLiteral("inf");
    draft.businessType = QStringLiteral("kirana");
    draft.gstEnabled = false;

    const BusinessProfile saved = profileToSave(draft, base);
    EXPECT_EQ(saved.businessName, QStringLiteral("Asha Stores"));
    EXPECT_EQ(saved.ownerName, QStringLiteral("Asha"));
    EXPECT_EQ(saved.address, QStringLiteral("12 Market Road"));
    EXPECT_EQ(saved.gstin, QStringLiteral("27AAPFS123"));
    EXPECT_EQ(saved.ifsc, QStringLiteral("SBIN0001234"));
    EXPECT_FALSE(saved.gstEnabled);
    EXPECT_EQ(saved.defaultGstRate, 18);
    EXPECT_EQ(saved.businessType, QStringLiteral("kirana"));
    EXPECT_EQ(saved.logo, base.logo);
}

TEST(ShopEditorModel, TheRateTextAndItsCaption)
{
    BusinessProfile profile;
    for (const auto& [rate, text] : {std::pair{18.0, "18"}, {12.5, "12.50"}, {0.25, "0.25"}, {0.0, "0"}}) {
        profile.defaultGstRate = rate;
        EXPECT_EQ(ShopDraft::from(profile).gstRate, QString::fromUtf8(text)) << rate;
    }
    EXPECT_EQ(rateCaption(QStringLiteral("18")), QStringLiteral("GST (9% CGST + 9% SGST)"));
    EXPECT_EQ(rateCaption(QStringLiteral("12")), QStringLiteral("GST (6% CGST + 6% SGST)"));
    EXPECT_EQ(rateCaption(QStringLiteral("5")), QStringLiteral("GST (2.50% CGST + 2.50% SGST)"));
    EXPECT_EQ(rateCaption(QStringLiteral("0")), std::nullopt);
    EXPECT_EQ(rateCaption(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(rateCaption(QStringLiteral("inf")), std::nullopt);
}

TEST(ShopEditorModel, TheLogoButtonFollowsThePendingLogoAndADisposedModelIsSilent)
{
    BusinessProfile profile;
    EditModel model(profile);
    EXPECT_EQ(model.logoButtonLabel(), UiText(u"Add logo"));
    profile.logo = QStringLiteral("");
    EXPECT_EQ(EditModel(profile).logoButtonLabel(), UiText(u"Add logo"));
    profile.logo = QStringLiteral("https://cdn/l.png");
    EditModel withLogo(profile);
    EXPECT_EQ(withLogo.logoButtonLabel(), UiText(u"Change logo"));

    int notices = 0;
    QObject::connect(&withLogo, &EditModel::changed, [&] { ++notices; });
    withLogo.setPendingLogo(ApiUpload{QStringLiteral("shop.png"), "png"});
    EXPECT_EQ(withLogo.logoButtonLabel(), UiText::asIs(QStringLiteral("shop.png")));
    EXPECT_EQ(notices, 1);
    withLogo.dispose();
    withLogo.update([](ShopDraft& draft) { draft.shopName = QStringLiteral("Later"); });
    EXPECT_EQ(notices, 1);
}

TEST(SettingsTexts, NotSetAgainstNotAdded)
{
    EXPECT_EQ(shopNameOrNotSet(QString()), QStringLiteral("Not set"));
    EXPECT_EQ(shopNameOrNotSet(QStringLiteral("  ")), QStringLiteral("  ")) << "the shop name alone is not trimmed";
    EXPECT_EQ(valueOrNotAdded(QString()), QStringLiteral("Not Added"));
    EXPECT_EQ(valueOrNotAdded(QStringLiteral("   ")), QStringLiteral("Not Added"));
    EXPECT_EQ(valueOrNotAdded(QStringLiteral(" asha@shop.in ")), QStringLiteral(" asha@shop.in "));
}

TEST(SettingsTexts, TheAccountNumberMask)
{
    struct Case {
        const char* number;
        const char* shown;
    } cases[] = {
        {"12345678", "••••5678"}, {"1234", "••••1234"}, {"12", "••••12"},
        {"", "Not Added"},        {"  ", "Not Added"},  {"000012345678901", "••••8901"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskedAccountNumber(QString::fromUtf8(c.number)), QString::fromUtf8(c.shown)) << c.number;
}

TEST(SettingsTexts, TheDefaultGstRowInShortestDecimals)
{
    EXPECT_EQ(defaultGstText(18), QStringLiteral("18%  (9% CGST + 9% SGST)"));
    EXPECT_EQ(defaultGstText(5), QStringLiteral("5%  (2.50% CGST + 2.50% SGST)"));
    EXPECT_EQ(defaultGstText(12), QStringLiteral("12%  (6% CGST + 6% SGST)"));
    EXPECT_EQ(defaultGstText(2.5), QStringLiteral("2.5%  (1.25% CGST + 1.25% SGST)"));
    EXPECT_EQ(defaultGstText(0.1 + 0.2), QStringLiteral("0.3%  (0.15% CGST + 0.15% SGST)"));
}

TEST(SettingsTexts, BusinessTypesShowTheirLabelsAndAnUnknownOneAsStored)
{
    EXPECT_EQ(businessTypeLabel(QStringLiteral("retail")).shown(), QStringLiteral("Retail"));
    EXPECT_EQ(businessTypeLabel(QStringLiteral("manufacturing")).shown(), QStringLiteral("Manufacturing"));
    EXPECT_EQ(businessTypeLabel(QStringLiteral("kirana")).shown(), QStringLiteral("kirana"));
}
