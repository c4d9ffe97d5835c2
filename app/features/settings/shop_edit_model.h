#pragma once

#include "api/api_upload.h"
#include "i18n/ui_text.h"
#include "state/business_profile.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The shop editor's working copy: its texts, checks and the profile a save sends. Nothing here
// reaches the service; the sheet hands the result to the account store.
namespace settings {

// The largest logo a shop may pick (5 MB; a file of exactly this size is accepted).
inline constexpr qint64 kMaxLogoBytes = 5'242'880;

// The editor's fields, filled from a profile.
struct ShopDraft {
    QString shopName;
    QString ownerName;
    QString mobile;
    QString email;
    QString address;
    QString gstin;
    QString gstRate;
    QString upiId;
    QString accountHolderName;
    QString accountNumber;
    QString ifsc;
    QString bankName;
    QString businessType;
    bool gstEnabled = false;
    std::optional<QString> logoUrl;

    // The rate without decimals when it is whole, else with two (18 gives "18", 12.5 "12.50").
    static ShopDraft from(const BusinessProfile& profile);
};

// The checks "Save Changes" runs, each on the trimmed text: the message, none when valid.
std::optional<UiText> checkRequired(const QString& text);
std::optional<UiText> checkEmail(const QString& text);
std::optional<UiText> checkGstin(const QString& text);
std::optional<UiText> checkGstRate(const QString& text);

// Field name -> message for every field on screen that fails (the GST fields count only with GST
// billing on). Field names are the ShopDraft member names.
QList<QPair<QString, QString>> draftProblems(const ShopDraft& draft);

// The trimmed text as a finite number; none when it is empty, unreadable or not finite.
std::optional<double> readRate(const QString& text);
// The rate a save sends: 18 when the text is empty, unreadable or not finite (JSON cannot carry
// "nan" or "inf", and the rate prefills every new bill item).
double rateToSave(const QString& text);
// "GST (9% CGST + 9% SGST)" while the text reads as a rate above 0; none otherwise.
std::optional<QString> rateCaption(const QString& text);

// The profile a save sends: `base` with the draft's trimmed texts, the GSTIN and IFSC upper-cased,
// the rate from rateToSave and the logo URL of `base`.
BusinessProfile profileToSave(const ShopDraft& draft, const BusinessProfile& base);

// The working copy of one open sheet. It lives exactly as long as the sheet: dispose() when the
// sheet has closed, after which it notifies no one (a save still running then stays silent).
class EditModel : public QObject {
    Q_OBJECT
public:
    explicit EditModel(BusinessProfile profile, QObject* parent = nullptr);

    const BusinessProfile& profile() const { return profile_; }
    const ShopDraft& draft() const { return draft_; }
    const std::optional<ApiUpload>& pendingLogo() const { return pendingLogo_; }
    bool isDisposed() const { return disposed_; }

    // Applies one change and notifies.
    void update(const std::function<void(ShopDraft&)>& change);
    void setPendingLogo(ApiUpload logo);
    void dispose();

    // "Add logo", "Change logo", or the pending logo's file name.
    UiText logoButtonLabel() const;

signals:
    void changed();

private:
    void notify();

    BusinessProfile profile_;
    ShopDraft draft_;
    std::optional<ApiUpload> pendingLogo_;
    bool disposed_ = false;
};

}  // namespace settings
