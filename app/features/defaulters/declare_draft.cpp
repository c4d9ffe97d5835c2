/*
 * Holds the input of a defaulter report while the user goes through its steps, then sends it with
 * its evidence. The setters keep the text as typed and emit changed(); next() checks a step before
 * leaving it, and the numbers are parsed only when needed. submit() can be pressed again after a
 * failure: pending_ holds a report whose answer is not known, saved_ one that the store has taken,
 * and these two decide whether a press looks up, updates or creates. Both change intents live as
 * long as the draft, so a repeated press can be matched with the earlier one.
 */
#include "features/defaulters/declare_draft.h"

#include "api/api_client.h"
#include "api/api_paths.h"
#include "core/state_error.h"
#include "features/defaulters/defaulters.h"
#include "features/defaulters/severity_picker.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/quiet_reload.h"
#include "state/resend_lookup.h"
#include "ui/tokens/format.h"

#include <cmath>

namespace defaulters {

// The first reason is the one a new draft starts with, so changing the order changes the default.
const QStringList& declareReasons()
{
    static const QStringList reasons{QStringLiteral("Refuses to pay"), QStringLiteral("Unreachable / Absconded"),
                                     QStringLiteral("Gave bad cheque"), QStringLiteral("Fraud / Cheated"),
                                     QStringLiteral("Other")};
    return reasons;
}

// Returns the error to show, or nothing when the text is acceptable. Empty text passes and
// daysValue() reads it as 0; "3.5" and "-1" are refused.
std::optional<UiText> declareDaysValid(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 days = trimmed.toLongLong(&ok);
    if (ok && days >= 0 && days <= 36500)
        return std::nullopt;
    return UiText(u"Enter zero or more days");
}

DeclareDraft::DeclareDraft(std::shared_ptr<DemoStore> store, std::optional<QString> partyId, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      reason_(declareReasons().first()),
      reportChange_(std::make_shared<ChangeIntent>()),
      evidenceChange_(std::make_shared<ChangeIntent>())
{
    // Uses choose() and not pick(), as nothing can be connected to changed() during construction.
    if (partyId)
        choose(*partyId);
}

PartyPtr DeclareDraft::party() const
{
    return partyId_ ? store_->partyFor(*partyId_) : nullptr;
}

QString DeclareDraft::suggestion() const
{
    return suggestedSeverity(amount_, days_);
}

QString DeclareDraft::notes() const
{
    const QString details = details_.trimmed();
    // Details of only spaces count as none. With the reason "Other" and the details "moved away"
    // the result is "Other: moved away".
    return details.isEmpty() ? reason_ : reason_ + QStringLiteral(": ") + details;
}

qint64 DeclareDraft::daysValue() const
{
    bool ok = false;
    const qint64 days = days_.trimmed().toLongLong(&ok);
    // Text that is empty or not a whole number counts as 0; the upper limit is checked in
    // declareDaysValid(), not here.
    return ok ? days : 0;
}

double DeclareDraft::amountValue() const
{
    bool ok = false;
    const double amount = amount_.trimmed().toDouble(&ok);
    return ok && std::isfinite(amount) ? amount : 0.0;
}

// Returns the message that keeps the user on this step, or nothing. At the last step it also
// returns nothing but does not move, since sending is left to submit().
std::optional<UiText> DeclareDraft::next()
{
    if (step_ == customerStep && !partyId_)
        return u"Select a customer to continue.";
    if (step_ == detailsStep) {
        // A true result from either check means that its text was refused.
        if (amountAboveZero(amount_) || declareDaysValid(days_))
            return u"Fix the highlighted fields.";
        // Until the user picks a severity, it is worked out again each time this step is left, so
        // going back to change the amount or days updates it.
        if (!severityChosen_)
            severity_ = suggestion();
    }
    if (step_ >= confirmStep)
        return std::nullopt;
    ++step_;
    notify();
    return std::nullopt;
}

void DeclareDraft::back()
{
    if (step_ > customerStep) {
        --step_;
        notify();
    }
}

void DeclareDraft::goTo(int step)
{
    // Jumps only to an earlier step; going forward has to pass the checks in next().
    if (step >= customerStep && step < step_) {
        step_ = step;
        notify();
    }
}

void DeclareDraft::choose(const QString& partyId)
{
    partyId_ = partyId;
    // A customer who owes nothing leaves the amount empty for the user to fill in.
    const double balance = store_->balanceFor(partyId);
    // Typed text is never replaced: another customer keeps the earlier amount.
    if (amount_.isEmpty() && balance > 0)
        amount_ = plainAmount(Money::fromRupees(balance).wholeRupees());
}

void DeclareDraft::pick(const QString& partyId)
{
    choose(partyId);
    notify();
}

void DeclareDraft::setSearchText(const QString& text)
{
    search_ = text;
    notify();
}

void DeclareDraft::setAmountText(const QString& text)
{
    amount_ = text;
    notify();
}

void DeclareDraft::setDaysText(const QString& text)
{
    days_ = text;
    notify();
}

void DeclareDraft::setDetailsText(const QString& text)
{
    details_ = text;
    notify();
}

void DeclareDraft::setReason(const QString& reason)
{
    reason_ = reason;
    notify();
}

void DeclareDraft::setSeverity(const QString& severity)
{
    severity_ = severity;
    // Stays set for the rest of the draft, so next() no longer replaces the choice with the
    // suggestion.
    severityChosen_ = true;
    notify();
}

void DeclareDraft::setConfirmed(bool confirmed)
{
    confirmed_ = confirmed;
    notify();
}

void DeclareDraft::addEvidence(ApiUpload file)
{
    evidence_.append(std::move(file));
    notify();
}

void DeclareDraft::removeEvidence(int index)
{
    // An index outside the list is ignored and sends no signal.
    if (index >= 0 && index < evidence_.size()) {
        evidence_.removeAt(index);
        notify();
    }
}

void DeclareDraft::dispose()
{
    // Only silences changed(). A running submit() still uses the members after each wait, so the
    // draft itself has to stay alive until that ends.
    disposed_ = true;
}

void DeclareDraft::notify()
{
    if (!disposed_)
        emit changed();
}

// Writes only what the user can edit. The id, the declaration time and the status stay as they
// are, so a later attempt still concerns the same report.
void DeclareDraft::applyInput(DemoDefaulter& report) const
{
    // Also on a retry: the customer confirmed in the review is the one the one report is about.
    report.partyId = partyId_.value_or(QString());
    report.dueAmount = amountValue();
    report.daysOverdue = daysValue();
    report.notes = notes();
    report.severity = severity_;
}

// Returns the report as the store holds it, and throws when a save or the upload fails. What
// failed decides the next press: a lost answer leaves pending_ set, a failed upload leaves saved_
// set, and a refused new report leaves neither.
QCoro::Task<DefaulterPtr> DeclareDraft::submit()
{
    const std::shared_ptr<DemoStore> store = store_;
    DefaulterPtr report;
    if (!saved_ && pending_) {
        // A report was sent and its answer lost: before anything new is sent it is looked for in
        // the lists read now, by what was sent, whatever was changed since. Found or sent again
        // under its key, it is the one report, and this press goes on as a later attempt.
        const DefaulterPtr sent = pending_;
        // Copied by value, so the comparison further down starts from what was sent, even if the
        // report object changes during the waits.
        const DemoDefaulter asSent = *sent;
        const QJsonObject sentBody = defaulterBody(asSent);
        auto reading = resend::readAfresh(store, reportChange_);
        co_await std::move(reading);
        // Searches by the report as sent, because the input may have been edited since and would
        // no longer match.
        if (const DefaulterPtr found = resend::sentIn(*reportChange_, store->defaulters(), resend::reportLike(*sent))) {
            reportChange_->finish(nullptr);
            store->changeFound();
            // A copy, so that applying newer input below does not alter the object that was found.
            report = std::make_shared<DemoDefaulter>(*found);
        } else {
            reportChange_->press(sentBody);
            std::exception_ptr failure;
            try {
                auto saving = store->saveDefaulter(sent, reportChange_);
                co_await std::move(saving);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                // Refused, it is done with; lost again, it is looked for again at the next press.
                if (!reportChange_->lost())
                    pending_.reset();
                std::rethrow_exception(failure);
            }
            report = sent;
        }
        pending_.reset();
        // Set before the next save: if that one fails, the following press updates this report and
        // does not declare a second one.
        saved_ = report;
        // Starts from the sent report, so the bodies can differ only in what the user edited, not
        // in the id or the declaration time.
        DemoDefaulter now = asSent;
        applyInput(now);
        // Changed since it was sent: the report takes the input as it is now.
        if (defaulterBody(now) != sentBody) {
            applyInput(*report);
            auto saving = store->saveDefaulter(report, reportChange_);
            co_await std::move(saving);
        }
    } else if (saved_) {
        // The same object as saved_, not a copy; a press after a failed save simply writes the
        // current input over it again.
        report = saved_;
        applyInput(*report);
        auto saving = store->saveDefaulter(report, reportChange_);
        co_await std::move(saving);
    } else {
        report = std::make_shared<DemoDefaulter>();
        report->id = store->nextId();
        report->declaredAt = platform::clock().now();
        report->status = QStringLiteral("Active");
        applyInput(*report);
        // May give back a report that already matches; then that one is used and nothing new is
        // saved.
        auto pressing = resend::press(store, reportChange_, defaulterBody(*report), &DemoStore::defaulters,
                                      resend::reportLike(*report));
        if (const DefaulterPtr found = co_await std::move(pressing)) {
            report = std::make_shared<DemoDefaulter>(*found);
        } else {
            // Noted before the wait, so that a lost answer leaves it behind for the next press to
            // look up.
            pending_ = report;
            std::exception_ptr failure;
            try {
                auto saving = store->saveDefaulter(report, reportChange_);
                co_await std::move(saving);
            } catch (...) {
                failure = std::current_exception();
            }
            // Refused, the report is done with: the next press makes a new one.
            if (!failure || !reportChange_->lost())
                pending_.reset();
            if (failure)
                std::rethrow_exception(failure);
        }
    }
    // Recorded before the evidence is sent: when the upload fails, the next press updates this
    // report and sends the files again.
    saved_ = report;

    if (!evidence_.isEmpty()) {
        // The same files for the same report, pressed again after a lost answer, are the same upload.
        QJsonObject input = uploadInput(evidence_);
        // Ties the upload to its report, so the same files for another report count as a different
        // change.
        input.insert(QStringLiteral("report"), report->id);
        evidenceChange_->press(input);
        const ChangeIntent::Send send = evidenceChange_->send(QJsonObject());
        MultipartOptions options{.tags = send.tags, .field = QStringLiteral("evidence")};
        auto uploading = ApiClient::instance().multipart(
            recordPath(QStringLiteral("/defaulters"), report->id, QStringLiteral("evidence")), evidence_, options);
        co_await awaitIntentChange(store, evidenceChange_, std::move(uploading));
        // Emptied only after the upload succeeded; a failure throws above and keeps the files for
        // the next press.
        evidence_.clear();
        notify();
        auto reload = store->refresh();
        co_await std::move(reload);
    }
    // Prefers the store's own object, which the reload may have replaced, and falls back to the
    // local one when the id is not in the list.
    for (const DefaulterPtr& held : store->defaulters()) {
        if (held->id == report->id)
            co_return held;
    }
    co_return report;
}

platform::FilePickRequest evidencePickRequest()
{
    return platform::FilePickRequest{.extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                    QStringLiteral("png"), QStringLiteral("webp"),
                                                    QStringLiteral("pdf")}};
}

ApiUpload readEvidenceFile(const platform::PickedFile& file)
{
    // Checked before reading, so a large file is never loaded into memory. A file of exactly the
    // limit is accepted.
    if (file.size > kEvidenceMaxBytes)
        throw StateError(trText(QStringLiteral("Choose an evidence file smaller than 5 MB.")));
    QByteArray bytes = file.readBytes();
    // An empty file and one that gave no bytes look the same here, and both are refused.
    if (bytes.isEmpty())
        throw StateError(trText(QStringLiteral("Unable to read the file")));
    return ApiUpload{file.name, std::move(bytes)};
}

}  // namespace defaulters
