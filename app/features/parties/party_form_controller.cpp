/*
 * Holds the state of one customer or supplier form and turns it into a saved party. Edits enter
 * fields_ through update(), the error methods and valid() read them there, and buildParty() makes
 * a trimmed record of them. runSubmit() goes in order: re-read the lists for a new party, look for
 * an earlier send whose answer was lost, check, save the party, upload the photo, schedule the
 * reminder. saved_ and the three ChangeIntent objects pass from a failed press to the next, so a
 * retry goes on with the same party. Once disposed_ is set, running work finishes without
 * signalling.
 */
#include "features/parties/party_form_controller.h"

#include "api/api_client.h"
#include "api/api_paths.h"
#include "core/state_error.h"
#include "i18n/i18n.h"
#include "platform/file_picker.h"
#include "platform/services.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "state/party_rules.h"
#include "state/quiet_reload.h"
#include "state/record_version.h"
#include "state/resend_lookup.h"
#include "ui/fields/money_field.h"

#include <QPointer>
#include <QRegularExpression>

#include <cmath>

namespace parties {
namespace {

// Takes the first run of digits and ignores the rest: "Net 15 days" gives 15. Text without digits,
// or a number too large for int, gives nullopt, so the caller's fallback applies.
std::optional<int> firstNumber(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch match = digits.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = match.captured(0).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A rule's English message as a text.
std::optional<UiText> asText(const std::optional<QString>& message)
{
    if (message)
        return UiText(*message);
    return std::nullopt;
}

double openingAmount(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

}  // namespace

QStringList supplierCategories()
{
    return {trKey(QStringLiteral("Wholesale")), trKey(QStringLiteral("Manufacturer")),
            trKey(QStringLiteral("Distributor")), trKey(QStringLiteral("Retailer")),
            trKey(QStringLiteral("Service Provider"))};
}

// The chosen text itself is stored as the party's terms and read by reminderDays(): "Net 15 days"
// gives 15, "Immediate" gives 1. A new option needs a number in its text or a case there,
// otherwise it counts as 30 days.
QStringList paymentTermsOptions()
{
    return {trKey(QStringLiteral("Net 7 days")), trKey(QStringLiteral("Net 15 days")),
            trKey(QStringLiteral("Net 30 days")), trKey(QStringLiteral("Net 60 days")),
            trKey(QStringLiteral("Immediate"))};
}

QStringList reminderIntervals()
{
    return {trKey(QStringLiteral("5 days")), trKey(QStringLiteral("7 days")), trKey(QStringLiteral("10 days")),
            trKey(QStringLiteral("15 days")), trKey(QStringLiteral("30 days"))};
}

QStringList openingTypesFor(PartyKind kind)
{
    if (kind == PartyKind::customer)
        return {QStringLiteral("credit"), QStringLiteral("debit")};
    return {QStringLiteral("debit"), QStringLiteral("credit")};
}

// "credit" means that the party owes the user, for either kind; the kind changes just the noun.
// Any value other than "credit" is worded as a debit.
UiText openingTypeChoice(PartyKind kind, const QString& openingType)
{
    const bool gave = openingType == QLatin1String("credit");
    if (kind == PartyKind::customer)
        return gave ? UiText(u"You gave (customer owes you)") : UiText(u"You got (you owe customer)");
    return gave ? UiText(u"You gave (supplier owes you)") : UiText(u"You got (you owe supplier)");
}

QString openingFieldText(double opening)
{
    // Written as a negated comparison so that NaN, which is not greater than anything, gives an
    // empty field too.
    if (!(opening > 0) || !std::isfinite(opening))
        return {};
    // The bound keeps the cast inside qint64 and inside the range where a double holds whole
    // numbers exactly. 1250.0 gives "1250"; 1250.5 goes on to the last line and gives "1250.5",
    // without an exponent.
    if (opening == std::floor(opening) && opening < 1e15)
        return QString::number(qint64(opening));
    return QString::number(opening, 'f', QLocale::FloatingPointShortest);
}

int reminderDays(PartyKind kind, const QString& remindEvery, const std::optional<QString>& terms)
{
    if (kind == PartyKind::customer)
        return firstNumber(remindEvery).value_or(7);
    if (!terms)
        return 30;
    // Tested before digits are looked for: "Immediate" has none and would end up with the 30-day
    // fallback.
    if (terms->startsWith(QLatin1String("Immediate")))
        return 1;
    return firstNumber(*terms).value_or(30);
}

QDateTime reminderDate(const QDateTime& now, int days)
{
    return QDateTime(now.date().addDays(days), QTime(0, 0));
}

PartyFormController::PartyFormController(std::shared_ptr<DemoStore> store, PartyKind kind, PartyPtr existing)
    : store_(std::move(store)),
      kind_(kind),
      existing_(std::move(existing)),
      partyChange_(std::make_shared<ChangeIntent>()),
      photoChange_(std::make_shared<ChangeIntent>()),
      reminderChange_(std::make_shared<ChangeIntent>())
{
    if (existing_) {
        const Party& p = *existing_;
        fields_.name = p.name;
        // The field and its check work with ten digits, so a longer stored number is cut down
        // before it is shown.
        fields_.phone = lastTenDigits(p.phone);
        fields_.aadhaar = p.aadhaar;
        fields_.email = p.email;
        fields_.address = p.address;
        fields_.gstin = p.gstin;
        fields_.contactPerson = p.contactPerson;
        fields_.altPhone = p.altPhone;
        fields_.notes = p.notes;
        fields_.opening = openingFieldText(p.opening);
        fields_.openingType = p.openingType.isEmpty() ? Party::defaultOpeningType(kind_) : p.openingType;
        // Category and terms stay unset when the record has none, and buildParty() turns unset
        // back into an empty string. An edit that does not touch them therefore stores what was
        // there before.
        if (!p.businessCategory.isEmpty())
            fields_.category = p.businessCategory;
        if (!p.paymentTerms.isEmpty())
            fields_.terms = p.paymentTerms;
    } else {
        fields_.openingType = Party::defaultOpeningType(kind_);
    }
}

// Edits reach fields_ through here, so each one is followed by a signal. The callback gets the
// live fields, not a copy.
void PartyFormController::update(const std::function<void(PartyFields&)>& change)
{
    change(fields_);
    notify();
}

void PartyFormController::notify()
{
    if (!disposed_)
        emit changed();
}

void PartyFormController::dispose()
{
    disposed_ = true;
}

// Gives null until exactly ten characters are typed; phoneError() checks the format before it asks
// here. Parties of the other kind are passed over, so one number may belong to both a customer and
// a supplier. A stored number with fewer than ten digits cannot match.
PartyPtr PartyFormController::duplicate() const
{
    const QString typed = fields_.phone.trimmed();
    if (typed.size() != 10)
        return nullptr;
    // The party this form saved is the one being edited too: a retry must not find itself.
    const QString editedId = existing_ ? existing_->id : QString();
    const QString savedId = saved_ && json::isRemoteId(saved_->id) ? saved_->id : QString();
    // A new party whose answer was lost may stand in the reloaded list: that one is this form's own.
    const PartyPtr own = !existing_ && partyChange_->lost() ? sentPartyIn() : nullptr;
    for (const PartyPtr& party : store_->parties()) {
        if (party->kind != kind_ || party == own)
            continue;
        if ((!editedId.isEmpty() && party->id == editedId) || (!savedId.isEmpty() && party->id == savedId))
            continue;
        const QString digits = lastTenDigits(party->phone);
        if (digits.size() == 10 && digits == typed)
            return party;
    }
    return nullptr;
}

// Builds a throwaway party with just kind, name and phone to compare against. It searches the
// store's list as it is at the moment of the call, which is why runSubmit() re-reads the list
// first.
PartyPtr PartyFormController::sentPartyIn() const
{
    Party typed(kind_);
    typed.name = fields_.name;
    typed.phone = fields_.phone.trimmed();
    return resend::sentIn(*partyChange_, store_->parties(), resend::partyLike(typed));
}

// Goes from reports to parties, so two active reports on one party give two hits, and a report
// whose party the store does not find is skipped. The kind is not compared: a number typed into a
// customer's form also matches a report on a supplier.
QList<DefaulterPtr> PartyFormController::defaulterHits() const
{
    QList<DefaulterPtr> hits;
    const QString typed = fields_.phone.trimmed();
    if (typed.size() != 10)
        return hits;
    for (const DefaulterPtr& report : store_->defaulters()) {
        if (report->status != QLatin1String("Active"))
            continue;
        const PartyPtr party = store_->partyFor(report->partyId);
        if (party && lastTenDigits(party->phone) == typed)
            hits.append(report);
    }
    return hits;
}

// A name made of spaces counts as missing, since buildParty() would trim it to nothing.
std::optional<UiText> PartyFormController::nameError() const
{
    if (!fields_.name.trimmed().isEmpty())
        return std::nullopt;
    return kind_ == PartyKind::customer ? UiText(u"Customer name is required") : UiText(u"Supplier name is required");
}

std::optional<UiText> PartyFormController::phoneError() const
{
    if (auto message = validateTenDigitPhone(fields_.phone))
        return UiText(*message);
    if (const PartyPtr other = duplicate()) {
        return (kind_ == PartyKind::customer ? UiText(u"Already used by %1 in your customers")
                                             : UiText(u"Already used by %1 in your suppliers"))
            .arg(other->name);
    }
    return std::nullopt;
}

std::optional<UiText> PartyFormController::aadhaarError() const
{
    return asText(validateAadhaar(fields_.aadhaar));
}

std::optional<UiText> PartyFormController::emailError() const
{
    return asText(validateEmail(fields_.email));
}

// An optional field: blank passes, anything else must be ten characters long after trimming.
std::optional<UiText> PartyFormController::altPhoneError() const
{
    const QString alt = fields_.altPhone.trimmed();
    if (alt.isEmpty() || alt.size() == 10)
        return std::nullopt;
    return UiText(u"Alternate number must be 10 digits");
}

std::optional<UiText> PartyFormController::gstinError() const
{
    return asText(validateGstin(fields_.gstin));
}

// The first message wins: moneyFieldError() is asked only about text that has passed the plain
// amount check.
std::optional<UiText> PartyFormController::openingError() const
{
    if (std::optional<UiText> error = asText(validateAmountOrEmpty(fields_.opening)))
        return error;
    return moneyFieldError(fields_.opening);
}

// Checks differ by kind because a failed check needs a field where the user can correct it. A
// customer's record can carry a GSTIN, and an error on it here would block the save with nothing
// on the form to change.
bool PartyFormController::valid() const
{
    bool ok = !nameError() && !phoneError() && !emailError() && !openingError();
    if (kind_ == PartyKind::customer)
        ok = ok && !aadhaarError();
    else
        ok = ok && !altPhoneError() && !gstinError();
    return ok;
}

PartyPtr PartyFormController::buildParty()
{
    const bool customer = kind_ == PartyKind::customer;
    auto party = std::make_shared<Party>(kind_);
    // The record of an earlier press comes first, so that a retry goes on with that party; then
    // the one being edited. A fresh id is taken when there is neither.
    party->id = saved_ ? saved_->id : existing_ ? existing_->id : store_->nextId();
    party->name = fields_.name.trimmed();
    party->phone = fields_.phone.trimmed();
    party->notes = fields_.notes.trimmed();
    party->email = fields_.email.trimmed();
    party->address = fields_.address.trimmed();
    party->opening = openingAmount(fields_.opening);
    party->openingType = fields_.openingType;
    // A customer's form has no GSTIN field: the stored one goes back as it was.
    party->gstin = fields_.gstin.trimmed().toUpper();
    // Fields that belong to the other kind are saved empty; the GSTIN above is the exception.
    party->aadhaar = customer ? fields_.aadhaar.trimmed() : QString();
    party->contactPerson = customer ? QString() : fields_.contactPerson.trimmed();
    party->altPhone = customer ? QString() : fields_.altPhone.trimmed();
    party->businessCategory = customer ? QString() : fields_.category.value_or(QString());
    party->paymentTerms = customer ? QString() : fields_.terms.value_or(QString());
    party->createdAt = existing_ ? existing_->createdAt : platform::clock().now();
    // raw carries the record version that the photo upload reads through recordVersion(). Taking
    // it from saved_ first keeps the newest version after a press that failed halfway.
    party->raw = saved_ ? saved_->raw : existing_ ? existing_->raw : RecordJson();
    return party;
}

// Holds its own shared_ptr because the sheet can close while the picker is open. photo_ is
// replaced last, so a cancelled pick or a refused file leaves an earlier choice in place.
QCoro::Task<> PartyFormController::choosePhoto()
{
    auto self = shared_from_this();
    platform::FilePickRequest request{
        .extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp")}};
    const QList<platform::PickedFile> files = co_await platform::filePicker().pick(std::move(request));
    if (files.isEmpty() || self->disposed_)
        co_return;
    const platform::PickedFile& file = files.first();
    // Checked before reading: a huge file is never read into memory.
    if (file.size > kMaxPhotoBytes)
        throw StateError(trText(QStringLiteral("Choose an image smaller than 5 MB")));
    const QByteArray bytes = file.readBytes();
    if (bytes.isEmpty())
        throw StateError(trText(QStringLiteral("Unable to read the file")));
    // Checked again on what was read, since that can differ from the size the picker reported. The
    // limit itself is allowed: 5,242,880 bytes pass, one more is refused.
    if (bytes.size() > kMaxPhotoBytes)
        throw StateError(trText(QStringLiteral("Choose an image smaller than 5 MB")));
    self->photo_ = ApiUpload{file.name, bytes};
    self->notify();
}

// Takes shared_from_this() at the call and hands it to a static coroutine, whose frame then owns
// the controller until it ends. The controller must already be held by a shared_ptr, or this
// throws.
QCoro::Task<PartyPtr> PartyFormController::submit()
{
    return runSubmit(shared_from_this());
}

QCoro::Task<PartyPtr> PartyFormController::runSubmit(std::shared_ptr<PartyFormController> self)
{
    if (self->saving_)
        co_return PartyPtr();
    // After a lost answer the checks and the look-up below read the lists as they are now.
    if (!self->existing_) {
        // Set before the wait so that a second press returns null at the check above. It is
        // cleared afterwards so that a failed read or failed check leaves the form usable; nothing
        // is awaited between there and the point where it is set again, so no press slips in.
        self->saving_ = true;
        std::exception_ptr failure;
        try {
            auto reading = resend::readAfresh(self->store_, self->partyChange_);
            co_await std::move(reading);
        } catch (...) {
            failure = std::current_exception();
        }
        self->saving_ = false;
        if (failure)
            std::rethrow_exception(failure);
    }
    // The same fields as a new party whose answer was lost: the reload may hold it already. Found
    // there, it is the saved party and nothing is sent; otherwise the checks against the list
    // hold as for any press, and it is sent again under its key.
    const bool resending = !self->existing_ && self->saved_ && !json::isRemoteId(self->saved_->id) &&
        self->partyChange_->lost() && self->partyChange_->resends(partyBody(*self->buildParty()));
    PartyPtr found = resending ? self->sentPartyIn() : nullptr;
    if (!found && !self->valid()) {
        // Raised before the signal, because the sheet reads it while handling changed and then
        // starts checking as the user types.
        self->showErrors_ = true;
        self->notify();
        co_return PartyPtr();
    }
    // A found party is copied: raw may be rewritten below, and the record in the store's list must
    // not change with it.
    PartyPtr party = found ? std::make_shared<Party>(*found) : self->buildParty();
    if (found) {
        self->partyChange_->finish(nullptr);
        self->store_->changeFound();
    }
    // Kept before anything is sent, so a failure at a later step still leaves the id for the
    // retry. saved_ and party are one object, so a version written to party->raw further down
    // reaches the next buildParty() too.
    self->saved_ = party;
    self->saving_ = true;
    self->notify();
    std::shared_ptr<DemoStore> store = self->store_;
    try {
        if (!found && !self->existing_ && !json::isRemoteId(party->id))
            resend::pressRead(*store, *self->partyChange_, partyBody(*party), store->parties(),
                              resend::partyLike(*party));
        if (!found)
            co_await store->saveParty(party, self->partyChange_);
        // Comes after the party's save because the path needs the party's id and the request needs
        // its version.
        if (self->photo_) {
            const QString collection =
                party->kind == PartyKind::supplier ? QStringLiteral("/suppliers") : QStringLiteral("/customers");
            // Party, file name and byte count describe the upload to its intent; the file's
            // contents are not part of it.
            self->photoChange_->press(
                QJsonObject{{QStringLiteral("party"), party->id},
                            {QStringLiteral("file"), self->photo_->fileName},
                            {QStringLiteral("bytes"), QString::number(self->photo_->bytes.size())}});
            // Made from the version the party's save answered with: the two never conflict.
            MultipartOptions options{.tags = self->photoChange_->send(QJsonObject(), recordVersion(party->raw)).tags};
            options.field = QStringLiteral("avatar");
            options.fields = {{QStringLiteral("name"), party->name}, {QStringLiteral("phone"), party->phone}};
            options.method = QStringLiteral("PUT");
            // Named values: g++ 12 destroys a braced temporary inside a co_await expression twice.
            QList<ApiUpload> files{*self->photo_};
            // photo_ was copied into files, not moved: if the upload fails, the retry still needs
            // it.
            auto upload = ApiClient::instance().multipart(recordPath(collection, party->id), std::move(files),
                                                          std::move(options));
            auto change = awaitIntentChange(store, self->photoChange_, std::move(upload), collection, party->id);
            QJsonValue answer;
            std::exception_ptr failure;
            try {
                answer = co_await std::move(change);
            } catch (...) {
                failure = std::current_exception();
            }
            // The photo may have been stored: the retry's update is made from the version reloaded
            // since, so that it does not meet the photo's own.
            if (failure && answerLost(failure) && !store->versionOf(party->id).isEmpty())
                party->raw = withVersion(party->raw, store->versionOf(party->id));
            if (failure)
                std::rethrow_exception(failure);
            // The answer wraps the record under its kind, as in {"supplier": {...}}. An answer
            // without a version leaves the one in party->raw as it is.
            const QJsonObject saved = json::map(json::map(answer).value(
                party->kind == PartyKind::supplier ? QStringLiteral("supplier") : QStringLiteral("customer")));
            if (!recordVersion(saved).isEmpty())
                party->raw = withVersion(party->raw, recordVersion(saved));
            // Dropped right after the upload succeeds and before the next wait: if the refresh or
            // the reminder fails, a retry does not send the photo again.
            self->photo_.reset();
            co_await store->refresh();
        }
        // adding() stays true for the controller's whole life, so completed_ is what stops a
        // second reminder when submit() is called again after a success. A customer with "15 days"
        // saved on 3 March gets a reminder for 18 March at 00:00.
        if (self->adding() && self->fields_.autoReminder && !self->completed_) {
            const int days = reminderDays(self->kind_, self->fields_.remindEvery, self->fields_.terms);
            auto reminder = std::make_shared<DemoReminder>(reminderDate(platform::clock().now(), days), store->nextId(),
                                                           QStringLiteral("Payment reminder for ") + party->name,
                                                           party->id, std::fabs(store->balanceFor(party->id)));
            co_await store->saveReminder(reminder, self->reminderChange_);
        }
    } catch (...) {
        // Released before the signal, so listeners see a form that can be submitted again; the
        // same exception then goes on to the caller.
        self->saving_ = false;
        self->notify();
        throw;
    }
    self->completed_ = true;
    self->saving_ = false;
    self->notify();
    co_return party;
}

}  // namespace parties
