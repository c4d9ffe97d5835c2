#pragma once

#include "features/billing/line_draft.h"
#include "features/billing/pick_choices.h"
#include "state/change_intent.h"
#include "state/records.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DemoStore;

namespace billing {

// The number series a kind offers, the first being its default: "MN", "INV", "SALE" for bills,
// "EST", "QUO" for estimates.
const QStringList& seriesOf(bool isEstimate);
// The states offered as place of supply, in the order shown.
const QStringList& supplyStates();
// The GST rates offered for the default and for lines.
const QList<double>& gstRates();
const QStringList& paymentModes();
// "0%" for 0, else the rate without decimals and "%": the lines' rate labels.
QString lineGstLabel(double rate);

// The round-off dialog's answer: applied or not, and a manual amount (none: automatic).
struct RoundOffResult {
    bool enabled = true;
    std::optional<double> manual;
};

// The round-off dialog's Apply: with manual mode on, the text must be a number from -1 to 1.
struct RoundOffApply {
    std::optional<RoundOffResult> result;
    std::optional<Message> error;
};
RoundOffApply applyRoundOff(bool enabled, bool manual, const QString& text);

// Where a save attempt stands after its checks.
struct SaveStart {
    // saved: the press found its document, whose answer was lost, in the reloaded list.
    enum class Outcome { ignored, refused, ready, saved };
    Outcome outcome = Outcome::ignored;
    std::optional<Message> toast;  // an error toast to show
    BillPtr document;  // ready: the document to hand to the store; saved: the one found
};

// The whole state of the invoice editor: what the form holds and every rule between its fields.
// Plain code without widgets: the page shows it, hands the user's changes to it and rebuilds.
// It reads the store for numbering, the number check and the shop's state, and never listens to it.
class InvoiceEditorPageState {
public:
    // `existing` is the saved document being edited, `prefill` an unsaved copy to start from
    // (both copies, taken when the editor opens); `isEstimate` the kind already decided.
    InvoiceEditorPageState(std::shared_ptr<DemoStore> store, std::optional<DemoBill> existing,
                           std::optional<DemoBill> prefill, bool isEstimate);

    const std::shared_ptr<DemoStore>& store() const { return store_; }
    bool isEstimate() const { return isEstimate_; }
    bool isEdit() const { return existing_.has_value(); }
    // The edited document as it was when the editor opened.
    const std::optional<DemoBill>& existing() const { return existing_; }
    // "estimate" or "bill".
    QString kindWord() const;

    // ---- document header ----
    QString series() const { return series_; }
    void setSeries(const QString& series);
    QString numberText;
    bool numberEdited = false;
    // The user typed in the number field: the series never replaces the number again.
    void typeNumber(const QString& text);
    std::optional<Message> numberError() const;

    std::optional<QString> customerId;
    QString customerName;
    bool customerMissing = false;
    QString gstinText;
    void chooseCustomer(const CustomerChoice& choice);

    QDateTime date;
    std::optional<QDateTime> dueDate;
    bool dueDateSet = false;
    std::optional<QDateTime> validUntil;
    // A picked calendar day (time of day 0). A new bill's due date follows until one is picked.
    void setDate(const QDate& day);
    void setDueDate(const std::optional<QDate>& day);
    void setValidUntil(const std::optional<QDate>& day);
    std::optional<Message> dueDateError() const;
    std::optional<Message> validUntilError() const;

    QString notesText;
    QString termsText;

    // ---- GST ----
    bool includeGst = false;
    QString placeOfSupply;
    double defaultGstRate = 18;
    void setIncludeGst(bool on);
    void setDefaultGst(double rate);
    bool interState() const;
    // The help text under "Place of supply".
    Message placeOfSupplyHelp() const;

    // ---- lines ----
    QList<LineDraft> lines;
    // Appends a line with the default rate while GST is on; returns its key.
    int addLine();
    // Removes a line; the editor always keeps at least one.
    void removeLine(int key);
    LineDraft* line(int key);
    // Typing a name unlinks the line from the catalogue.
    void typeName(int key, const QString& text);
    void pickProduct(int key, const ProductChoice& choice);
    void setLineGst(int key, std::optional<double> rate);
    int nonBlankCount() const;
    // Taxable amount plus, with GST on, its GST.
    Money lineAmount(const LineDraft& line) const;
    // The stock of a product picked here when the quantity is above it; none otherwise.
    std::optional<qint64> stockShort(const LineDraft& line) const;

    // ---- totals ----
    bool roundOffOn = true;
    std::optional<double> manualRoundOff;
    QString overallDiscountText;
    void setRoundOffOn(bool on);
    void applyRoundOff(const RoundOffResult& result);
    // The overall discount: an estimate's field; a bill keeps the one it was loaded with.
    Money billDiscount() const;
    // Every shown row but the round-off.
    Money preRound() const;
    Money automaticRoundOffNow() const;
    Money roundOffAmount() const;
    std::optional<Message> overallDiscountError() const;

    // ---- status and payment ----
    QString status = QStringLiteral("Draft");
    QString paymentMode = QStringLiteral("Cash");
    QString receivedText;
    // What an existing bill had received when it was opened (its total when stored as Paid).
    Money existingReceived() const;
    // What an existing bill's payments add up to as the store holds it now (a payment recorded
    // meanwhile included); a bill marked Paid without payments has 0 here.
    Money storedPaid() const;
    bool paymentLocked() const;
    bool statusLocked() const;
    QStringList statusChoices() const;
    QString shownStatus() const;
    void chooseStatus(const std::optional<QString>& choice);
    std::optional<Message> receivedError() const;
    // The received amount of the payment panel's balance row.
    Money panelReceived() const;
    // Why the Total as it stands cannot be saved, shown beside it as it changes: a round-off that
    // takes it below zero, or a total below what the bill has received.
    std::optional<Message> totalError() const;

    // ---- the document of the form ----
    DemoBill snapshot() const;

    // ---- saving ----
    bool saving = false;
    std::optional<Message> error;
    // Every field check of the form passes (what the page shows under the fields).
    bool fieldsValid() const;
    // Runs the checks in order; `ready` turns saving on and builds the document to save.
    SaveStart beginSave(bool asDraft);
    void saveFailed(const QString& message);
    // The document changed elsewhere: the next save is made from `version`, the store's reloaded one.
    void adoptVersion(const QString& version);
    // The form's change: a press after a lost answer sends the same one again.
    const std::shared_ptr<ChangeIntent>& change() const { return change_; }
    // The new document whose answer was lost, found in the reloaded list by its number and party
    // (a service that keeps no keys would make it a second time); null when not found.
    BillPtr sentDocumentIn() const;

    // Something worth asking about before the page closes.
    bool hasContent() const;

private:
    LineDraft newLine() const;
    // The document of the form without its round-off, which is worked out from it.
    DemoBill unrounded() const;

    // The saved document as the store holds it now: a payment recorded while the editor is open
    // is in it, and a save sends it.
    const DemoBill& stored() const;

    std::shared_ptr<DemoStore> store_;
    std::optional<DemoBill> existing_;
    std::shared_ptr<ChangeIntent> change_ = std::make_shared<ChangeIntent>();
    // The number of the last save sent.
    QString sentNumber_;
    bool isEstimate_;
    QString series_;
    Money loadedBillDiscount_;
    int nextKey_ = 1;
};

}  // namespace billing
