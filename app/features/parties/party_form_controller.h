#pragma once

#include "api/api_upload.h"
#include "i18n/ui_text.h"
#include "state/records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ChangeIntent;
class DemoStore;

namespace parties {

// The fields of the party form as typed.
struct PartyFields {
    QString name;
    QString phone;
    QString aadhaar;
    QString email;
    QString address;
    QString gstin;
    QString contactPerson;
    QString altPhone;
    QString notes;
    QString opening;
    QString openingType;  // "credit" or "debit"
    std::optional<QString> category;  // supplier
    std::optional<QString> terms;  // supplier
    bool autoReminder = true;
    QString remindEvery = QStringLiteral("7 days");
};

// The choices the form offers.
QStringList supplierCategories();
QStringList paymentTermsOptions();
QStringList reminderIntervals();
// The opening types in the order offered: the kind's default first.
QStringList openingTypesFor(PartyKind kind);
UiText openingTypeChoice(PartyKind kind, const QString& openingType);

// An opening amount as the field shows it: a whole number without decimals, any other in its
// shortest decimal form; empty for 0 or less.
QString openingFieldText(double opening);

// Days until the first reminder: a customer's interval ("15 days" -> 15, 7 without digits); a
// supplier's terms (none 30, "Immediate..." 1, else their digits, 30 without).
int reminderDays(PartyKind kind, const QString& remindEvery, const std::optional<QString>& terms);
// Local midnight of the calendar day `days` days after `now` (calendar days, so a clock change
// in between does not move the day).
QDateTime reminderDate(const QDateTime& now, int days);

// The largest photo accepted, in bytes.
inline constexpr qint64 kMaxPhotoBytes = 5'242'880;

// The form's model: every field, the checks, and the save with its photo and first reminder.
// Held by shared_ptr: the sheet and a running submit both keep it; once disposed it notifies no one.
class PartyFormController : public QObject, public std::enable_shared_from_this<PartyFormController> {
    Q_OBJECT
public:
    PartyFormController(std::shared_ptr<DemoStore> store, PartyKind kind, PartyPtr existing);

    PartyKind kind() const { return kind_; }
    bool adding() const { return !existing_; }
    const PartyPtr& existing() const { return existing_; }
    const PartyFields& fields() const { return fields_; }

    bool showErrors() const { return showErrors_; }
    bool saving() const { return saving_; }
    bool disposed() const { return disposed_; }
    bool completed() const { return completed_; }
    const PartyPtr& saved() const { return saved_; }
    const std::optional<ApiUpload>& photo() const { return photo_; }

    // Changes fields, then notifies.
    void update(const std::function<void(PartyFields&)>& change);

    // The party of the same kind, other than the one being edited or already saved by this form,
    // whose phone's last ten digits are the typed ten digits.
    PartyPtr duplicate() const;
    // The shop's active reports whose party has the typed ten digits.
    QList<DefaulterPtr> defaulterHits() const;

    // Each field's message, none when valid.
    std::optional<UiText> nameError() const;
    std::optional<UiText> phoneError() const;
    std::optional<UiText> aadhaarError() const;
    std::optional<UiText> emailError() const;
    std::optional<UiText> altPhoneError() const;
    std::optional<UiText> gstinError() const;
    std::optional<UiText> openingError() const;
    // Every check of the fields this kind's form shows.
    bool valid() const;

    // The party a submit saves (see the fields' rules).
    PartyPtr buildParty();
    // The new party whose answer was lost, found in the reloaded list by its typed name and phone:
    // a service that keeps no keys would make it a second time. Null when not found.
    PartyPtr sentPartyIn() const;

    // Asks for a photo and keeps it; a file above the limit is refused before it is read.
    // Nothing happens when the picker was cancelled or the form went away meanwhile.
    QCoro::Task<> choosePhoto();

    // Validates, saves the party, uploads a chosen photo and, when adding, schedules the first
    // reminder. Null when a submit runs or the fields are not valid; a failure passes on and keeps
    // `saved` and the photo, so a retry updates the same party.
    QCoro::Task<PartyPtr> submit();

    // Released: no more notifications.
    void dispose();

signals:
    void changed();

private:
    static QCoro::Task<PartyPtr> runSubmit(std::shared_ptr<PartyFormController> self);
    void notify();

    std::shared_ptr<DemoStore> store_;
    PartyKind kind_;
    PartyPtr existing_;
    PartyFields fields_;
    bool showErrors_ = false;
    bool saving_ = false;
    bool disposed_ = false;
    bool completed_ = false;
    PartyPtr saved_;
    std::optional<ApiUpload> photo_;
    // One change each for the party, its photo and its first reminder: a press after a lost
    // answer sends the same one again.
    std::shared_ptr<ChangeIntent> partyChange_;
    std::shared_ptr<ChangeIntent> photoChange_;
    std::shared_ptr<ChangeIntent> reminderChange_;
};

}  // namespace parties
