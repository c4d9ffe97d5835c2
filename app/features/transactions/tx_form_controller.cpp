/*
 * Holds the state of the form that adds or edits one ledger entry, and saves that entry to the
 * service. Setters keep typed text and choices and emit changed(); meta() turns them into a
 * TxMeta, buildEntry() makes the record from it, and runSubmit() sends the record, then the
 * pending files one by one, and sees that the store is reloaded. savedEntry_, savedInput_ and
 * pendingUploads_ survive a failed save, so the next submit() resumes where the last one stopped.
 * When a payment owns the entry, only its note, reference and files can be changed.
 */
#include "features/transactions/tx_form_controller.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "core/state_error.h"
#include "features/common/search_amount.h"
#include "i18n/i18n.h"
#include "platform/clock.h"
#include "platform/file_picker.h"
#include "platform/services.h"
#include "api/api_paths.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "state/party_store.h"
#include "state/quiet_reload.h"
#include "state/record_version.h"
#include "state/resend_lookup.h"
#include "state/tx_meta_store.h"
#include "ui/fields/money_field.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace transactions {
namespace {

constexpr int kReferenceLength = 60;
constexpr int kNoteLength = 300;
// Exclusive: amountError() refuses 1e10 itself.
constexpr double kAmountLimit = 1e10;

QStringList textsOf(const QJsonValue& value)
{
    // A value that is not an array gives an empty list, because toArray() then returns an empty
    // array.
    QStringList texts;
    for (const QJsonValue& item : value.toArray())
        texts.append(json::str(item));
    return texts;
}

// Why a save stopped: the service's bound on an entry's files in the program's language, with the
// number the service named; any other failure in its own words (the program's own translated).
UiText saveFailureText(const std::exception& failure)
{
    const auto* refused = dynamic_cast<const ApiException*>(&failure);
    // The same code for another list, or a message without a number, falls through to the general
    // text below.
    if (refused && refused->code() == QLatin1String("LIST_TOO_LONG") &&
        refused->message().contains(QLatin1String("\"attachments\""))) {
        static const QRegularExpression bound(QStringLiteral("at most (\\d+)"));
        const QRegularExpressionMatch match = bound.match(refused->message());
        if (match.hasMatch())
            return UiText(u"A transaction can hold at most %1 attached files").arg(match.captured(1).toLongLong());
    }
    return UiText(failureText(failure));
}

// The form's line for a save that stopped: the reason ends its own sentence when it already ends
// in a full stop or a question mark, in any of the languages; otherwise the line ends it.
UiText stoppedSaveText(const UiText& reason)
{
    // The translated text is examined, since the closing mark depends on the language; U+0964 is
    // the danda, the full stop of Hindi.
    const QString shown = reason.shown().trimmed();
    const bool ended = shown.endsWith(u'.') || shown.endsWith(u'?') || shown.endsWith(QChar(0x0964));
    return (ended ? UiText(u"Transaction could not be fully saved: %1 Retry to finish saving.")
                  : UiText(u"Transaction could not be fully saved: %1. Retry to finish saving."))
        .arg(reason);
}

}  // namespace

QString moneyInput(const QString& text)
{
    // Each part of the pattern is optional, so it matches any text, if only with an empty string:
    // "12.345" gives "12.34", "1,200" gives "1" and "abc" gives "".
    static const QRegularExpression pattern(QStringLiteral("^\\d*\\.?\\d{0,2}"));
    return pattern.match(text).captured(0);
}

QString plainNumber(double value)
{
    // Drops a bare ".0" so that a whole amount reads as it would be typed: "250.0" becomes "250",
    // while "250.5" stays.
    QString text = searchAmount(value);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<UiText> amountError(const QString& text)
{
    const std::optional<double> value = numberOf(text);
    // Infinity is caught here, so it gets this message and not the "too large" one.
    if (!value || !std::isfinite(*value) || !(*value > 0))
        return UiText(u"Enter an amount above zero");
    if (*value >= kAmountLimit)
        return UiText(u"Amount is too large");
    return moneyFieldError(text);
}

std::optional<UiText> dateError(const std::optional<QDateTime>& date, const QDateTime& now)
{
    // A date equal to `now` passes, so a new form, which starts at the clock's current time, is
    // valid at once.
    if (!date || !date->isValid())
        return UiText(u"Pick a date");
    if (*date > now)
        return UiText(u"Date cannot be in the future");
    return std::nullopt;
}

TxFormController::TxFormController(std::shared_ptr<DemoStore> store, TxCategory category, EntryPtr existing,
                                   std::optional<QString> partyId)
    : store_(std::move(store)), existing_(std::move(existing)), partyId_(std::move(partyId)), category_(category)
{
    // Looked up once, when the form opens; the setters for the party, category, direction, date,
    // mode, amounts and lines then do nothing.
    paymentsOwn_ = existing_ && PartyStore::paymentOfEntry(*store_, existing_->id);
    date_ = platform::clock().now();
    if (!existing_)
        return;
    // When editing, the stored entry decides: its party and category replace the ones passed in.
    const TxMeta meta = TxMetaStore::of(*store_, *existing_);
    partyId_ = existing_->partyId;
    category_ = meta.category;
    // The form's direction is the inverse of the record's `increases`; buildEntry() turns it back.
    got_ = !existing_->increases;
    date_ = existing_->date;
    // A mode outside the known list is shown as "Other", and a save then writes "Other".
    paymentMode_ = txPaymentModes().contains(meta.paymentMode) ? meta.paymentMode : QStringLiteral("Other");
    gstRate_ = meta.gstRate;
    lines_ = meta.lines;
    attachments_ = meta.attachments;
    // The amount field holds the subtotal, not the entry's total: meta() reads it back as the
    // subtotal, and the total is worked out from there.
    amountText_ = plainNumber(meta.subtotal);
    noteText_ = noteOf(*existing_);
    referenceText_ = meta.referenceNo;
    discountText_ = meta.discount > 0 ? plainNumber(meta.discount) : QString();
}

double TxFormController::amountValue() const
{
    // Text that is no number reads as 0, so a caller that must tell the two apart asks
    // amountError().
    return numberOf(amountText_).value_or(0);
}

double TxFormController::discountValue() const
{
    return numberOf(discountText_).value_or(0);
}

Money TxFormController::linesSubtotal() const
{
    // Adds up quantity times rate for each line, without the line's GST: 2 at 50 and 3 at 10 give
    // 130. No lines give zero.
    Money sum;
    for (const TxLine& line : lines_)
        sum += Money::times(line.quantity, line.rate);
    return sum;
}

bool TxFormController::supplier() const
{
    // Without a party, or with one the store does not hold, the form counts as not being for a
    // supplier.
    const PartyPtr party = partyId_ ? store_->partyFor(*partyId_) : nullptr;
    return party && party->kind == PartyKind::supplier;
}

TxMeta TxFormController::meta() const
{
    // What does not fit the category or mode is left out here, while the fields themselves keep
    // their content. A discount of 50 typed for an itemized entry is saved as 0 after a switch to
    // another category, and is back when the user returns.
    TxMeta meta;
    meta.category = category_;
    meta.paymentMode = paymentMode_;
    meta.referenceNo = paymentMode_ == QLatin1String("Cash") ? QString() : referenceText_.trimmed();
    meta.gstRate = category_ == TxCategory::gst ? gstRate_ : 0;
    meta.discount = category_ == TxCategory::itemized ? Money::fromRupees(discountValue()).rupees() : 0;
    meta.subtotal =
        category_ == TxCategory::itemized ? linesSubtotal().rupees() : Money::fromRupees(amountValue()).rupees();
    if (category_ == TxCategory::itemized)
        meta.lines = lines_;
    meta.attachments = attachments_;
    return meta;
}

std::optional<UiText> TxFormController::discountError(const QString& text) const
{
    const QString trimmed = text.trimmed();
    // Text that is no number counts as no discount, just as discountValue() reads it for the save.
    const double value = trimmed.isEmpty() ? 0 : numberOf(trimmed).value_or(0);
    if (value < 0)
        return UiText(u"Discount cannot be negative");
    // A discount equal to the subtotal is allowed: with items worth 130, 130 passes and 131 does
    // not.
    if (Money::fromRupees(value) > linesSubtotal())
        return UiText(u"Discount cannot exceed the items subtotal");
    return std::nullopt;
}

void TxFormController::setParty(const QString& partyId)
{
    // A payment's own entry follows its payment: what would part them is changed there.
    if (paymentsOwn_)
        return;
    partyId_ = partyId;
    partyError_.reset();
    notify();
}

void TxFormController::setCategory(TxCategory category)
{
    if (paymentsOwn_)
        return;
    // Only the messages are cleared; lines, amount and discount stay for a switch back.
    category_ = category;
    saveError_.reset();
    linesError_.reset();
    notify();
}

void TxFormController::setGot(bool got)
{
    if (paymentsOwn_)
        return;
    got_ = got;
    notify();
}

void TxFormController::setDate(const QDateTime& date)
{
    if (paymentsOwn_)
        return;
    date_ = date;
    notify();
}

void TxFormController::setPaymentMode(const QString& mode)
{
    if (paymentsOwn_)
        return;
    paymentMode_ = mode;
    notify();
}

void TxFormController::setGstRate(double rate)
{
    if (paymentsOwn_)
        return;
    gstRate_ = rate;
    notify();
}

void TxFormController::setAmountText(const QString& text)
{
    if (paymentsOwn_)
        return;
    amountText_ = text;
    notify();
}

void TxFormController::setNoteText(const QString& text)
{
    // Open even for a payment's own entry, like the reference. Longer text is cut, not refused;
    // the limit counts UTF-16 units.
    noteText_ = text.left(kNoteLength);
    notify();
}

void TxFormController::setReferenceText(const QString& text)
{
    referenceText_ = text.left(kReferenceLength);
    notify();
}

void TxFormController::setDiscountText(const QString& text)
{
    if (paymentsOwn_)
        return;
    discountText_ = text;
    notify();
}

void TxFormController::addLine(const TxLine& line)
{
    if (paymentsOwn_)
        return;
    lines_.append(line);
    linesError_.reset();
    notify();
}

void TxFormController::replaceLine(int index, const TxLine& line)
{
    if (paymentsOwn_)
        return;
    // An index outside the list is ignored, so a stale row cannot change another line.
    if (index < 0 || index >= lines_.size())
        return;
    lines_[index] = line;
    notify();
}

void TxFormController::removeLine(int index)
{
    if (paymentsOwn_)
        return;
    if (index < 0 || index >= lines_.size())
        return;
    lines_.removeAt(index);
    notify();
}

void TxFormController::removeAttachment(int index)
{
    if (index < 0 || index >= attachments_.size())
        return;
    // The stored entry changes only with the next submit(), which sends the shortened list through
    // meta().
    attachments_.removeAt(index);
    notify();
}

void TxFormController::removePendingUpload(int index)
{
    if (index < 0 || index >= pendingUploads_.size())
        return;
    pendingUploads_.removeAt(index);
    notify();
}

QCoro::Task<> TxFormController::attachFile()
{
    // Keeps the controller alive while the picker is open. The form may have been closed by the
    // time it answers, hence the check of disposed_ after the wait.
    auto self = shared_from_this();
    platform::FilePickRequest request{.extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                     QStringLiteral("png"), QStringLiteral("webp"),
                                                     QStringLiteral("pdf")}};
    const QList<platform::PickedFile> files = co_await platform::filePicker().pick(std::move(request));
    if (files.isEmpty() || self->disposed_)
        co_return;
    self->addPickedFile(files.first());
}

void TxFormController::addPickedFile(const platform::PickedFile& file)
{
    // The size is checked before the bytes are read: a huge file is never read into memory.
    if (file.size > kMaxAttachmentBytes)
        throw StateError(trText(QStringLiteral("Choose a file smaller than 5 MB")));
    const QByteArray bytes = file.readBytes();
    // An empty file and one that could not be read end up here alike. The StateError goes to the
    // caller, and the pending files stay as they were.
    if (bytes.isEmpty())
        throw StateError(trText(QStringLiteral("Unable to read the file")));
    // The size is checked again on the bytes themselves, since the file's stated size may differ
    // from what was read.
    if (bytes.size() > kMaxAttachmentBytes)
        throw StateError(trText(QStringLiteral("Choose a file smaller than 5 MB")));
    // Only kept in memory here; runSubmit() uploads it once the entry itself is stored.
    pendingUploads_.append(ApiUpload{file.name, bytes});
    notify();
}

bool TxFormController::fieldsValid() const
{
    // A validator that is set replaces the checks below entirely.
    if (fieldValidator_)
        return fieldValidator_();
    bool valid = !dateError(date_, platform::clock().now());
    // An itemized entry takes its subtotal from its lines, so its amount text is not checked; the
    // other categories skip the discount instead.
    if (category_ == TxCategory::itemized)
        valid = !discountError(discountText_) && valid;
    else
        valid = !amountError(amountText_) && valid;
    return valid;
}

QCoro::Task<bool> TxFormController::submit()
{
    // The shared pointer is copied into the coroutine, so the controller outlives the waits even
    // if the form lets go of it.
    return runSubmit(shared_from_this());
}

QCoro::Task<bool> TxFormController::runSubmit(std::shared_ptr<TxFormController> self)
{
    // A second press during a save changes nothing. saving_ is set before the first co_await, so
    // no other press can slip in between.
    if (self->saving_)
        co_return false;
    // A bad field does not return at once, so that a missing party is reported in the same press.
    bool valid = self->fieldsValid();
    self->linesError_.reset();
    if (!self->partyId_ || self->partyId_->isEmpty()) {
        self->partyError_ = UiText(u"No customer or supplier selected");
        valid = false;
    } else {
        self->partyError_.reset();
    }
    if (self->category_ == TxCategory::itemized) {
        if (self->lines_.isEmpty()) {
            self->linesError_ = UiText(u"Add at least one item");
            self->notify();
            co_return false;
        }
        // Checked here as well, because a fieldValidator_ may have taken the place of the discount
        // check in fieldsValid().
        if (Money::fromRupees(self->discountValue()) > self->linesSubtotal()) {
            self->notify();
            co_return false;
        }
    }
    if (!valid) {
        self->notify();
        co_return false;
    }

    // Taken once before the waits: savedTotal_ below then matches what was sent, even if a field
    // changes meanwhile.
    const TxMeta meta = self->meta();
    EntryPtr entry = self->buildEntry(meta);
    self->saving_ = true;
    self->notify();
    // Kept before anything is sent, so a retry builds on the same id and body. It is the same
    // object as `entry`: the id and raw written below are what the next buildEntry() starts from.
    self->savedEntry_ = entry;
    std::shared_ptr<DemoStore> store = self->store_;
    try {
        // An entry this form saved and whose fields did not change since is not sent again: after
        // a file's lost answer its version may be one the upload made.
        const QJsonObject input = inputOf(*entry);
        // An empty savedInput_ means this form has not stored the entry yet, so the first press on
        // an existing entry sends it even with nothing edited.
        const bool unchanged =
            json::isRemoteId(entry->id) && !self->savedInput_.isEmpty() && input == self->savedInput_;
        // Without files the store's reload after the save is the final one: a second would read
        // the whole shop again for nothing.
        const bool filesToUpload = !self->pendingUploads_.isEmpty();
        bool reloaded = false;
        // A new entry pressed again after a lost answer: found in the reloaded list, it is saved.
        EntryPtr found;
        if (!unchanged && !json::isRemoteId(entry->id)) {
            auto pressing =
                resend::press(store, self->entryChange_, input, &DemoStore::entries, resend::entryLike(*entry));
            found = co_await std::move(pressing);
        }
        if (found) {
            // From here on the uploads and any retry address the entry the service already holds,
            // instead of creating a second one.
            entry->id = found->id;
            entry->raw = found->raw;
            self->savedInput_ = input;
            reloaded = true;
        } else if (!unchanged) {
            co_await store->saveEntry(entry, self->entryChange_);
            // Noted before the reload's outcome is looked at: the entry is stored even if the
            // reload failed, and a retry must not send it again.
            self->savedInput_ = input;
            const std::exception_ptr reloadFailure = store->reloadAfterChangeFailure();
            // With files still to upload a failed reload is passed over, since refresh() runs
            // after them anyway.
            if (reloadFailure && !filesToUpload)
                std::rethrow_exception(reloadFailure);
            reloaded = !reloadFailure;
        }
        // One file at a time: each answer is the entry's new stored JSON, so a retry after a
        // failure sends the attachments already stored and uploads only what is left.
        while (!self->pendingUploads_.isEmpty()) {
            const ApiUpload& file = self->pendingUploads_.first();
            self->uploadChange_->press(QJsonObject{{QStringLiteral("entry"), entry->id},
                                                   {QStringLiteral("file"), file.fileName},
                                                   {QStringLiteral("bytes"), QString::number(file.bytes.size())}});
            // The version is read anew for each file, because the answer to the one before
            // replaced entry->raw.
            MultipartOptions options{.tags = self->uploadChange_->send(QJsonObject(), recordVersion(entry->raw)).tags};
            options.field = QStringLiteral("attachment");
            options.method = QStringLiteral("PUT");
            // A copy is sent; the file stays in pendingUploads_ until its answer has arrived.
            QList<ApiUpload> files{file};
            const QString collection = QStringLiteral("/transactions");
            auto upload = ApiClient::instance().multipart(recordPath(collection, entry->id), std::move(files),
                                                          std::move(options));
            auto change = awaitIntentChange(store, self->uploadChange_, std::move(upload), collection, entry->id);
            const QJsonValue data = co_await std::move(change);
            const QJsonObject saved = data.toObject().value(QLatin1String("transaction")).toObject();
            entry->raw = saved;
            self->attachments_ = textsOf(saved.value(QLatin1String("attachments")));
            // Keeps the noted input in step with the upload. Otherwise the next buildEntry(),
            // which takes its list from attachments_, would look like an edit and the entry would
            // be sent again.
            self->savedInput_.insert(QStringLiteral("attachments"), QJsonArray::fromStringList(self->attachments_));
            // Removed only after success: if the second of three files fails, the second and third
            // are left for the retry.
            self->pendingUploads_.removeFirst();
        }
        // A retry after a failed reload has nothing left to send but the reload.
        if (filesToUpload || !reloaded)
            co_await store->refresh();
    } catch (const std::exception& failure) {
        // savedEntry_, savedInput_ and the remaining files are left in place on purpose; the retry
        // depends on them.
        self->saveError_ = stoppedSaveText(saveFailureText(failure));
        self->saving_ = false;
        self->notify();
        co_return false;
    }
    self->saving_ = false;
    self->savedTotal_ = meta.total();
    self->saved_ = true;
    self->saveError_.reset();
    self->notify();
    co_return true;
}

QJsonObject TxFormController::inputOf(const LedgerEntry& entry)
{
    // Gathers what the form sets, for comparing one press with the next. The id is left out, as it
    // changes when a new entry gets the service's.
    QJsonObject input;
    for (const char* key : {"category", "paymentMode", "referenceNo", "gstRate", "gstAmount", "discountAmount",
                            "subtotal", "amount", "attachments", "lineItems"})
        input.insert(QLatin1String(key), entry.raw.value(QLatin1String(key)));
    input.insert(QStringLiteral("date"), json::writeDate(entry.date));
    input.insert(QStringLiteral("party"), entry.partyId);
    input.insert(QStringLiteral("increases"), entry.increases);
    input.insert(QStringLiteral("total"), entry.amount);
    input.insert(QStringLiteral("note"), entry.itemLines.isEmpty() ? entry.note : entry.itemizedNote);
    return input;
}

EntryPtr TxFormController::buildEntry(const TxMeta& meta)
{
    QString id;
    // An entry already built by this form comes first, so a retry keeps its id; nextId() is used
    // only for a form with nothing to edit and no earlier attempt.
    if (savedEntry_)
        id = savedEntry_->id;
    else if (existing_)
        id = existing_->id;
    else
        id = store_->nextId();

    // A new record each time: the one in existing_, which the store may be showing, is not touched
    // by an unsaved edit.
    auto entry = std::make_shared<LedgerEntry>();
    entry->date = date_;
    entry->id = id;
    entry->increases = !got_;
    entry->partyId = partyId_.value_or(QString());
    // The record carries the total, while "amount" in the body below carries the subtotal.
    entry->amount = meta.total().rupees();
    // The note goes into one of two fields by category; inputOf() picks between them by whether
    // there are item lines.
    if (category_ == TxCategory::itemized) {
        for (const TxLine& line : meta.lines)
            entry->itemLines.append(ItemizedLine{line.name, line.quantity, line.rate});
        entry->itemizedNote = noteText_.trimmed();
    } else {
        entry->note = noteText_.trimmed();
    }

    // Keys the form does not set stay as the service stored them.
    QJsonObject body = savedEntry_ ? savedEntry_->raw.object() : existing_ ? existing_->raw.object() : QJsonObject();
    body[QStringLiteral("category")] = txCategoryName(meta.category);
    body[QStringLiteral("paymentMode")] = json::mode(meta.paymentMode);
    body[QStringLiteral("referenceNo")] = meta.referenceNo;
    body[QStringLiteral("gstRate")] = meta.gstRate;
    body[QStringLiteral("gstAmount")] = meta.gstAmount().rupees();
    body[QStringLiteral("discountAmount")] = Money::fromRupees(meta.discount).rupees();
    body[QStringLiteral("subtotal")] = Money::fromRupees(meta.subtotal).rupees();
    // "amount" is the subtotal; the store sends the total as "totalAmount".
    body[QStringLiteral("amount")] = Money::fromRupees(meta.subtotal).rupees();
    body[QStringLiteral("attachments")] = QJsonArray::fromStringList(meta.attachments);
    QJsonArray items;
    for (const TxLine& line : meta.lines) {
        const Money amount = Money::times(line.quantity, line.rate);
        // The line's GST is one half added to itself, so its two halves are equal however
        // halfPercent() rounds.
        const Money half = amount.halfPercent(line.gstRate);
        QJsonObject item;
        // A line without a product is sent without the key, not with an empty id.
        if (line.productId)
            item[QStringLiteral("product")] = *line.productId;
        item[QStringLiteral("name")] = line.name;
        item[QStringLiteral("quantity")] = line.quantity;
        item[QStringLiteral("rate")] = line.rate;
        item[QStringLiteral("unit")] = line.unit;
        item[QStringLiteral("gstRate")] = line.gstRate;
        item[QStringLiteral("gstAmount")] = (half + half).rupees();
        item[QStringLiteral("amount")] = amount.rupees();
        items.append(item);
    }
    body[QStringLiteral("lineItems")] = items;
    entry->raw = body;
    return entry;
}

void TxFormController::resetForAnother()
{
    // Party, category, direction, payment mode and GST rate stay, ready for a similar entry.
    amountText_.clear();
    noteText_.clear();
    referenceText_.clear();
    discountText_.clear();
    lines_ = {};
    attachments_ = {};
    pendingUploads_.clear();
    // Must go together with savedInput_: a savedEntry_ left behind would make the next save
    // overwrite the entry just stored.
    savedEntry_.reset();
    savedInput_ = QJsonObject();
    date_ = platform::clock().now();
    saved_ = false;
    saveError_.reset();
    linesError_.reset();
    notify();
}

void TxFormController::dispose()
{
    // A save under way still runs to its end, since its coroutine holds the controller; only the
    // signal falls silent.
    disposed_ = true;
}

void TxFormController::notify()
{
    if (!disposed_)
        emit changed();
}

}  // namespace transactions
