// The document of the form, the payment taken on creation and the checks of a save.
#include "i18n/i18n.h"
#include "features/billing/invoice_editor_state.h"

#include "platform/services.h"
#include "state/billing_store.h"
#include "state/demo_store.h"
#include "state/record_version.h"
#include "state/resend_lookup.h"
#include "ui/tokens/format.h"

#include "ui/fields/money_field.h"

namespace billing {

DemoBill InvoiceEditorPageState::snapshot() const
{
    DemoBill doc = unrounded();
    doc.roundOff = roundOffAmount().rupees();
    // A document saved under an earlier rule keeps its total until its figures change.
    if (existing_ && existing_->storedTotal) {
        const DocumentSums now = doc.sums();
        const DocumentSums before = existing_->sums();
        if (now.subtotal == before.subtotal && now.discountTotal == before.discountTotal && now.cgst == before.cgst &&
            now.sgst == before.sgst && now.igst == before.igst && now.billDiscount == before.billDiscount &&
            now.roundOff == before.roundOff)
            doc.storedTotal = existing_->storedTotal;
    }
    return doc;
}

DemoBill InvoiceEditorPageState::unrounded() const
{
    DemoBill doc;
    doc.id = existing_ ? existing_->id : QStringLiteral("preview");
    doc.partyId = customerId.value_or(QString());
    const QString number = numberText.trimmed();
    doc.number = number.isEmpty() ? QStringLiteral("—") : number;
    doc.date = date;
    for (const LineDraft& l : lines) {
        if (!l.isBlank())
            doc.lines.append(l.toLine());
    }
    doc.isEstimate = isEstimate_;
    doc.status = status;
    doc.includeGst = includeGst;
    doc.notes = notesText;
    doc.dueDate = dueDate;
    doc.validUntil = validUntil;
    if (isEstimate_)
        doc.paidAmount = 0;
    else if (existing_)
        // What the bill had received, so a bill stored as Paid without payment records stays Paid.
        doc.paidAmount = existingReceived().rupees();
    else
        doc.paidAmount = std::max(Money(), Money::parse(receivedText).value_or(Money())).rupees();
    doc.billDiscount = billDiscount().rupees();
    doc.termsAndConditions = termsText;
    doc.placeOfSupply = includeGst ? placeOfSupply : QString();
    doc.interState = interState();
    doc.partyName = customerId ? QString() : customerName;
    doc.customerGstin = gstinText.trimmed();
    doc.paymentMode = paymentMode;
    if (existing_ && !isEstimate_)
        doc.payments = stored().payments;
    // The preview of an issued document names the seller it keeps.
    doc.seller = existing_ ? existing_->seller : std::nullopt;
    return doc;
}

std::optional<Message> InvoiceEditorPageState::receivedError() const
{
    if (isEstimate_ || existing_ || receivedText.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<Money> value = Money::parse(receivedText);
    if (!value || *value < Money())
        return Message{trKey(QStringLiteral("Enter a valid amount"))};
    if (const std::optional<MoneyFieldRefusal> refused = moneyFieldRefusal(receivedText))
        return Message{refused->key, refused->arg};
    if (*value > snapshot().total())
        return Message{trKey(QStringLiteral("More than the bill total"))};
    return std::nullopt;
}

Money InvoiceEditorPageState::panelReceived() const
{
    return paymentLocked() ? existingReceived() : Money::fromRupees(snapshot().paidAmount);
}

std::optional<Message> InvoiceEditorPageState::totalError() const
{
    const DemoBill form = snapshot();
    const Money total = form.total();
    const DocumentSums sums = form.sums();
    if (total < Money() && !sums.roundOff.isZero() && sums.beforeRoundOff() >= Money())
        return Message{trKey(QStringLiteral("The round-off cannot make the total less than zero."))};
    // Money received stays received: a lower total would hide the payments above it.
    if (const Money paid = storedPaid(); total < paid)
        return Message{trKey(QStringLiteral("This bill has received %1. Its total cannot be less than that.")),
                       formatMoney(paid)};
    return std::nullopt;
}

bool InvoiceEditorPageState::fieldsValid() const
{
    if (numberError() || overallDiscountError() || receivedError())
        return false;
    if (isEstimate_ ? bool(validUntilError()) : bool(dueDateError()))
        return false;
    for (const LineDraft& l : lines) {
        if (!l.valid())
            return false;
    }
    return true;
}

SaveStart InvoiceEditorPageState::beginSave(bool asDraft)
{
    if (saving || store_->saving())
        return {};
    error.reset();
    const bool valid = fieldsValid();

    if (isEstimate_ && !customerId && customerName.trimmed().isEmpty())
        customerMissing = true;

    const DemoBill form = snapshot();
    if (form.lines.isEmpty()) {
        error = Message{trKey(QStringLiteral("Add at least one item with a name"))};
        return {SaveStart::Outcome::refused, error, nullptr};
    }
    if (isEstimate_) {
        for (const BillLine& l : form.lines) {
            if (l.rate <= 0) {
                error = Message{trKey(QStringLiteral("Please add at least one item with a rate"))};
                return {SaveStart::Outcome::refused, Message{trKey(QStringLiteral("Every estimate item needs a rate"))},
                        nullptr};
            }
        }
    }
    if (!valid || (isEstimate_ && customerMissing)) {
        error = Message{trKey(QStringLiteral("Fix the highlighted fields to continue"))};
        return {SaveStart::Outcome::refused, std::nullopt, nullptr};
    }
    if (!form.total().inServiceRange())
        return {SaveStart::Outcome::refused, Message{trKey(QStringLiteral("Document amount is too large"))}, nullptr};
    if (const std::optional<Message> refused = totalError()) {
        error = refused;
        return {SaveStart::Outcome::refused, error, nullptr};
    }

    saving = true;
    auto doc = std::make_shared<DemoBill>(snapshot());
    doc->id = existing_ ? existing_->id : QStringLiteral("bill-") + store_->nextId();
    if (asDraft && doc->paidAmount == 0)
        doc->status = QStringLiteral("Draft");
    doc->notes = doc->notes.trimmed();
    doc->termsAndConditions = doc->termsAndConditions.trimmed();
    doc->convertedToId = existing_ ? existing_->convertedToId : std::nullopt;
    if (!isEstimate_) {
        if (!existing_ && doc->paidAmount > 0) {
            doc->payments.append(BillPayment{doc->paidAmount, platform::clock().now(), paymentMode,
                                             QStringLiteral("Received while creating the bill")});
        }
        // A bill marked Paid without payments reports its old total as received: a lower total
        // lowers that (what it was paid is at most the total, checked above).
        if (existing_ && Money::fromRupees(doc->paidAmount) > doc->total())
            doc->paidAmount = doc->total().rupees();
        BillingStore::syncBillStatus(*doc);
    }
    // The record keeps what the store's body builder reads of the party's side and the bill type,
    // and the version the editor's copy was made from.
    doc->raw = existing_ ? existing_->raw : RecordJson();
    // A payment taken on creation is dated by the first press: the same form sent again after a
    // lost answer is the same change.
    QJsonObject input = billBody(*doc);
    input.remove(QStringLiteral("payments"));
    // Pressed again as it was first sent, after its answer was lost: found in the reloaded list,
    // it is saved, and nothing is sent.
    if (const BillPtr sent = existing_
            ? nullptr
            : resend::pressRead(*store_, *change_, input, store_->bills(), resend::billLike(*doc))) {
        saving = false;
        return {SaveStart::Outcome::saved, std::nullopt, sent};
    }
    if (existing_)
        change_->press(input);
    sentNumber_ = doc->number;
    return {SaveStart::Outcome::ready, std::nullopt, doc};
}

void InvoiceEditorPageState::saveFailed(const QString& message)
{
    saving = false;
    error = Message{message};
}

void InvoiceEditorPageState::adoptVersion(const QString& version)
{
    if (existing_ && !version.isEmpty())
        existing_->raw = withVersion(existing_->raw, version);
}

}  // namespace billing
