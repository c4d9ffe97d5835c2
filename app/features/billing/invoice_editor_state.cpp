// The editor's state: start-up from a new, edited or prefilled document, numbering, customer,
// dates and status choices. Lines and totals are in invoice_lines.cpp, saving in invoice_saving.cpp.
#include "i18n/i18n.h"
#include "features/billing/invoice_editor_state.h"

#include "platform/services.h"
#include "state/billing_bill.h"
#include "state/billing_store.h"
#include "state/demo_store.h"
#include "state/resend_lookup.h"
#include "ui/tokens/format.h"

namespace billing {
namespace {

// Holds the editor's fields and the rules that tie number, customer, dates and status together.
// The constructor fills them once, from the edited document, else from the prefill, else from
// defaults. After that the setters change fields, and the error and choice methods work out their
// answers afresh from the fields and the store. What an edited bill has received is read through
// stored(), so it follows the store while the editor is open, and in turn it locks the status.
const QString draft = trKey(QStringLiteral("Draft"));
const QString sent = trKey(QStringLiteral("Sent"));
const QString cancelled = trKey(QStringLiteral("Cancelled"));
const QString converted = trKey(QStringLiteral("Converted"));

QDateTime atDay(const QDate& day)
{
    return QDateTime(day, QTime(0, 0));
}

}  // namespace

const QStringList& seriesOf(bool isEstimate)
{
    static const QStringList bills{QStringLiteral("MN"), QStringLiteral("INV"), QStringLiteral("SALE")};
    static const QStringList estimates{QStringLiteral("EST"), QStringLiteral("QUO")};
    return isEstimate ? estimates : bills;
}

const QStringList& paymentModes()
{
    static const QStringList modes{trKey(QStringLiteral("Cash")), trKey(QStringLiteral("UPI")),
                                   trKey(QStringLiteral("Card")), trKey(QStringLiteral("Bank transfer")),
                                   trKey(QStringLiteral("Cheque"))};
    return modes;
}

// An edited document wins over a prefill. A prefill gives its contents but not its identity:
// isEdit() stays false and the form gets a fresh number.
InvoiceEditorPageState::InvoiceEditorPageState(std::shared_ptr<DemoStore> store, std::optional<DemoBill> existing,
                                               std::optional<DemoBill> prefill, bool isEstimate)
    : store_(std::move(store)), existing_(std::move(existing)), isEstimate_(isEstimate)
{
    // Set before the document is read: one saved with GST off has an empty place of supply and so
    // gets the shop's state.
    placeOfSupply = store_->state();
    const std::optional<DemoBill>& source = existing_ ? existing_ : prefill;
    series_ = seriesOf(isEstimate_).first();

    if (!source) {
        date = platform::clock().now();
        if (isEstimate_) {
            validUntil = date.addDays(15);
            status = draft;
        } else {
            dueDate = date;
            termsText = store_->termsAndConditions().isEmpty()
                ? QStringLiteral("Goods once sold will not be taken back.")
                : store_->termsAndConditions();
        }
    } else {
        const DemoBill& doc = *source;
        // "INV-0042" gives "INV". A prefix outside this kind's series, such as "EST" on an
        // estimate turned into a bill, leaves the default series.
        const QString prefix = doc.number.section(QLatin1Char('-'), 0, 0);
        if (seriesOf(isEstimate_).contains(prefix))
            series_ = prefix;
        const PartyPtr party = store_->partyFor(doc.partyId);
        // Without a known party customerId stays unset, and unrounded() then saves the name in its
        // place.
        if (party) {
            customerId = party->id;
            customerName = party->name;
        } else {
            customerName = doc.partyName;
        }
        date = doc.date;
        dueDate = doc.dueDate;
        validUntil = doc.validUntil;
        includeGst = doc.includeGst;
        if (!doc.placeOfSupply.isEmpty())
            placeOfSupply = doc.placeOfSupply;
        notesText = doc.notes;
        termsText = doc.termsAndConditions;
        gstinText = !doc.customerGstin.isEmpty() ? doc.customerGstin : (party ? party->gstin : QString());
        status = doc.status;
        paymentMode = doc.paymentMode;
        const Money loadedDiscount = Money::fromRupees(doc.billDiscount);
        if (loadedDiscount > Money())
            overallDiscountText = plainAmount(loadedDiscount);
        // A bill has no discount field: it keeps the discount it was loaded with (a converted
        // estimate's), or any edit would raise its total.
        loadedBillDiscount_ = loadedDiscount;
        for (const BillLine& l : doc.lines) {
            lines.append(LineDraft::make(nextKey_++, l.name, l.quantity, l.rate, l.discount, l.gstRate, l.productId,
                                         l.unit, l.description));
        }
        // The first taxed line sets the default rate: lines at 0, 12 and 18 give 12. With no taxed
        // line it stays 18.
        for (const BillLine& l : doc.lines) {
            if (l.gstRate > 0) {
                defaultGstRate = l.gstRate;
                break;
            }
        }
        // An edited document without a round-off opens with it off; a prefill opens with it on. In
        // an edited document, a stored amount that differs from the automatic one, say 0.50
        // against -0.40, is kept as a manual one. automaticRoundOffNow() reads the form's lines,
        // GST and discount, so this has to stay below their loading.
        roundOffOn = doc.roundOff != 0 || !existing_;
        if (existing_ && doc.roundOff != 0 && Money::fromRupees(doc.roundOff) != automaticRoundOffNow())
            manualRoundOff = doc.roundOff;
    }

    if (lines.isEmpty()) {
        lines.append(LineDraft::make(nextKey_++));
    }

    // An edited document counts its number as typed, so changing the series cannot replace it.
    if (existing_) {
        numberText = existing_->number;
        numberEdited = true;
    } else {
        numberText = BillingStore::nextDocNumber(*store_, series_);
    }
}

QString InvoiceEditorPageState::kindWord() const
{
    return isEstimate_ ? QStringLiteral("estimate") : QStringLiteral("bill");
}

void InvoiceEditorPageState::setSeries(const QString& series)
{
    series_ = series;
    if (!numberEdited)
        numberText = BillingStore::nextDocNumber(*store_, series_);
}

void InvoiceEditorPageState::typeNumber(const QString& text)
{
    numberText = text;
    numberEdited = true;
}

std::optional<Message> InvoiceEditorPageState::numberError() const
{
    if (numberText.trimmed().isEmpty())
        return Message{trKey(QStringLiteral("Enter a number"))};
    // The document holding it may be this form's own save whose answer was lost.
    const BillPtr sent = sentDocumentIn();
    const std::optional<QString> own = existing_ ? std::optional<QString>(existing_->id)
        : sent                                   ? std::optional<QString>(sent->id)
                                                 : std::nullopt;
    if (BillingStore::docNumberTaken(*store_, numberText, own))
        return Message{trKey(QStringLiteral("Number already used"))};
    return std::nullopt;
}

BillPtr InvoiceEditorPageState::sentDocumentIn() const
{
    // sentNumber_ was trimmed when the document was built, so the typed text is trimmed to match.
    // Another number typed since means another document, and nothing is looked up.
    if (existing_ || !change_->lost() || numberText.trimmed() != sentNumber_)
        return nullptr;
    DemoBill typed;
    typed.isEstimate = isEstimate_;
    typed.number = sentNumber_;
    typed.partyId = customerId.value_or(QString());
    typed.partyName = customerName;
    return resend::sentIn(*change_, store_->bills(), resend::billLike(typed));
}

// Replaces the GSTIN as well, a typed one included: a name without a known party clears it, so a
// former customer's number cannot stay on the document.
void InvoiceEditorPageState::chooseCustomer(const CustomerChoice& choice)
{
    customerId = choice.partyId;
    customerName = choice.name;
    customerMissing = false;
    const PartyPtr party = choice.partyId ? store_->partyFor(*choice.partyId) : nullptr;
    gstinText = party ? party->gstin : QString();
}

void InvoiceEditorPageState::setDate(const QDate& day)
{
    date = atDay(day);
    // A prefilled bill's copied due date follows too, as dueDateSet starts false.
    if (!isEstimate_ && !isEdit() && !dueDateSet)
        dueDate = date;
}

void InvoiceEditorPageState::setDueDate(const std::optional<QDate>& day)
{
    dueDate = day ? std::optional<QDateTime>(atDay(*day)) : std::nullopt;
    // Clearing the date counts as a choice too: setDate() will not bring it back.
    dueDateSet = true;
}

void InvoiceEditorPageState::setValidUntil(const std::optional<QDate>& day)
{
    validUntil = day ? std::optional<QDateTime>(atDay(*day)) : std::nullopt;
}

std::optional<Message> InvoiceEditorPageState::dueDateError() const
{
    // Calendar days: the bill date's time of day never makes its own day "before" it.
    if (dueDate && dueDate->date() < date.date())
        return Message{trKey(QStringLiteral("Cannot be before the bill date"))};
    return std::nullopt;
}

// The same day passes: an estimate dated 10 May may end on 10 May but not on 9 May.
std::optional<Message> InvoiceEditorPageState::validUntilError() const
{
    if (validUntil && validUntil->date() < date.date())
        return Message{trKey(QStringLiteral("Cannot be before the estimate date"))};
    return std::nullopt;
}

// Needs existing_, which each caller tests first. Falls back on the copy taken at opening when the
// store no longer finds the id.
const DemoBill& InvoiceEditorPageState::stored() const
{
    if (const BillPtr now = BillingStore::billById(*store_, existing_->id))
        return *now;
    return *existing_;
}

// Works from the store's present copy, so a payment recorded while the editor is open counts here
// and locks the status.
Money InvoiceEditorPageState::existingReceived() const
{
    return existing_ && !existing_->isEstimate ? BillingBill(stored()).received() : Money();
}

Money InvoiceEditorPageState::storedPaid() const
{
    if (!existing_ || existing_->isEstimate)
        return {};
    return Money::fromRupees(stored().paidAmount);
}

bool InvoiceEditorPageState::paymentLocked() const
{
    return existingReceived() > Money();
}

bool InvoiceEditorPageState::statusLocked() const
{
    if (isEstimate_)
        return status == converted;
    return paymentLocked() || status == cancelled;
}

QStringList InvoiceEditorPageState::statusChoices() const
{
    if (isEstimate_)
        return {draft, sent, trKey(QStringLiteral("Accepted")), trKey(QStringLiteral("Rejected"))};
    if (statusLocked())
        return {existing_ ? existing_->status : status};
    return {draft, sent};
}

// A status outside the choices is shown as Draft, but the field keeps its value, and that is what
// snapshot() copies.
QString InvoiceEditorPageState::shownStatus() const
{
    if (isEstimate_)
        return statusChoices().contains(status) ? status : draft;
    if (statusLocked())
        return statusChoices().first();
    return status == sent ? sent : draft;
}

void InvoiceEditorPageState::chooseStatus(const std::optional<QString>& choice)
{
    if (statusLocked())
        return;
    status = choice.value_or(draft);
}

// Terms are not counted: a new bill starts with them filled in, so an untouched form would look
// changed.
bool InvoiceEditorPageState::hasContent() const
{
    if (customerId || !customerName.isEmpty() || !notesText.isEmpty())
        return true;
    for (const LineDraft& l : lines) {
        if (!l.isBlank())
            return true;
    }
    return false;
}

}  // namespace billing
