/*
 * Turns a stored business profile into editable text and back. ShopDraft::from copies the profile
 * into strings, the check functions judge those strings, and profileToSave trims them and lays
 * them over a copy of a base profile. EditModel holds the profile, the draft and a picked logo for
 * one sheet. Its profile stays as given, so it can be the base of a save, while edits go to the
 * draft and are announced by one signal until dispose().
 */
#include "features/settings/shop_edit_model.h"

#include "i18n/i18n.h"
#include "ui/tokens/format.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace settings {

ShopDraft ShopDraft::from(const BusinessProfile& profile)
{
    ShopDraft draft;
    draft.shopName = profile.businessName;
    draft.ownerName = profile.ownerName;
    draft.mobile = profile.phone;
    draft.email = profile.email;
    draft.address = profile.address;
    draft.gstin = profile.gstin;
    // The rate is edited as text, so half-typed input can stay in the draft; rateToSave turns it
    // back into a number.
    draft.gstRate = plainAmount(profile.defaultGstRate);
    draft.upiId = profile.upiId;
    draft.accountHolderName = profile.accountHolderName;
    draft.accountNumber = profile.accountNumber;
    draft.ifsc = profile.ifsc;
    draft.bankName = profile.bankName;
    draft.businessType = profile.businessType;
    draft.gstEnabled = profile.gstEnabled;
    draft.logoUrl = profile.logo;
    return draft;
}

std::optional<UiText> checkRequired(const QString& text)
{
    if (text.trimmed().isEmpty())
        return u"Required";
    return std::nullopt;
}

std::optional<UiText> checkEmail(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || pattern.match(trimmed).hasMatch())
        return std::nullopt;
    return u"Enter a valid email address";
}

std::optional<UiText> checkGstin(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() == 15)
        return std::nullopt;
    return u"GSTIN must be 15 characters";
}

std::optional<UiText> checkGstRate(const QString& text)
{
    // Blank passes because rateToSave puts 18 in its place.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> rate = readRate(text);
    // Both ends count: "0" and "100" pass, "100.5" and "-1" fail, as does text readRate cannot
    // read.
    if (rate && *rate >= 0 && *rate <= 100)
        return std::nullopt;
    return u"Enter a rate between 0 and 100";
}

QList<QPair<QString, QString>> draftProblems(const ShopDraft& draft)
{
    QList<QPair<QString, QString>> problems;
    auto add = [&problems](const char* field, const std::optional<UiText>& message) {
        if (message)
            problems.append({QString::fromLatin1(field), message->source()});
    };
    add("shopName", checkRequired(draft.shopName));
    add("ownerName", checkRequired(draft.ownerName));
    add("email", checkEmail(draft.email));
    if (draft.gstEnabled) {
        add("gstin", checkGstin(draft.gstin));
        add("gstRate", checkGstRate(draft.gstRate));
    }
    return problems;
}

std::optional<double> readRate(const QString& text)
{
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::RejectGroupSeparator);  // "1,8" is no rate
    bool ok = false;
    const double value = plain.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double rateToSave(const QString& text)
{
    return readRate(text).value_or(18);
}

std::optional<QString> rateCaption(const QString& text)
{
    const std::optional<double> rate = readRate(text);
    // A rate of 0 is valid but has no split to show.
    if (!rate || *rate <= 0)
        return std::nullopt;
    return QStringLiteral("GST (") + gstRateBreakdown(*rate) + QLatin1Char(')');
}

BusinessProfile profileToSave(const ShopDraft& draft, const BusinessProfile& base)
{
    // Starting from a copy keeps what the editor does not write, such as the logo URL.
    BusinessProfile profile = base.copy();
    profile.businessName = draft.shopName.trimmed();
    profile.ownerName = draft.ownerName.trimmed();
    profile.phone = draft.mobile.trimmed();
    profile.email = draft.email.trimmed();
    profile.address = draft.address.trimmed();
    profile.upiId = draft.upiId.trimmed();
    profile.accountHolderName = draft.accountHolderName.trimmed();
    profile.accountNumber = draft.accountNumber.trimmed();
    profile.bankName = draft.bankName.trimmed();
    profile.gstin = draft.gstin.trimmed().toUpper();
    profile.ifsc = draft.ifsc.trimmed().toUpper();
    profile.businessType = draft.businessType;
    profile.gstEnabled = draft.gstEnabled;
    // The rate is sent with GST billing off too. It goes unchecked then, so "abc" is saved as 18.
    profile.defaultGstRate = rateToSave(draft.gstRate);
    return profile;
}

// profile_ is declared before draft_, so it is ready when the draft is built from it; the
// parameter has been moved from by then.
EditModel::EditModel(BusinessProfile profile, QObject* parent)
    : QObject(parent), profile_(std::move(profile)), draft_(ShopDraft::from(profile_))
{}

void EditModel::update(const std::function<void(ShopDraft&)>& change)
{
    change(draft_);
    notify();
}

void EditModel::setPendingLogo(ApiUpload logo)
{
    pendingLogo_ = std::move(logo);
    notify();
}

void EditModel::dispose()
{
    disposed_ = true;
}

UiText EditModel::logoButtonLabel() const
{
    if (pendingLogo_)
        return UiText::asIs(pendingLogo_->fileName);
    // A missing URL and an empty one both count as no logo.
    const bool hasLogo = profile_.logo && !profile_.logo->isEmpty();
    return hasLogo ? UiText(u"Change logo") : UiText(u"Add logo");
}

void EditModel::notify()
{
    if (!disposed_)
        emit changed();
}

}  // namespace settings
