#pragma once

#include "api/api_upload.h"
#include "i18n/ui_text.h"
#include "state/change_intent.h"
#include "state/records.h"
#include "state/tx_meta.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DemoStore;

namespace platform {
struct PickedFile;
}

namespace transactions {

// The largest attachment accepted, in bytes (5 MB in 1024-based units).
inline constexpr qint64 kMaxAttachmentBytes = 5'242'880;

// What the amount, discount, price and quantity fields let through: digits, at most one point,
// at most two decimals ("12.345" -> "12.34", "1.2.3" -> "1.2").
QString moneyInput(const QString& text);
// 1200 -> "1200", 1200.5 -> "1200.5": no decimals when whole, else the shortest decimal form.
QString plainNumber(double value);
// The trimmed text as a number; none when it is not one.
std::optional<double> numberOf(const QString& text);

// The field checks; none when valid.
std::optional<UiText> amountError(const QString& text);
std::optional<UiText> dateError(const std::optional<QDateTime>& date, const QDateTime& now);

// The model of one transaction form: what was entered, the checks, the money, and the save with
// its attachments, remembering a half-finished save so that saving again finishes it without a
// second record. Held by shared_ptr: the sheet and a running submit both keep it; once disposed
// it notifies no one.
class TxFormController : public QObject, public std::enable_shared_from_this<TxFormController> {
    Q_OBJECT
public:
    TxFormController(std::shared_ptr<DemoStore> store, TxCategory category, EntryPtr existing,
                     std::optional<QString> partyId);

    const std::shared_ptr<DemoStore>& store() const { return store_; }
    const EntryPtr& existing() const { return existing_; }
    const std::optional<QString>& partyId() const { return partyId_; }
    TxCategory category() const { return category_; }
    bool got() const { return got_; }
    const QDateTime& date() const { return date_; }
    const QString& paymentMode() const { return paymentMode_; }
    double gstRate() const { return gstRate_; }
    const QList<TxLine>& lines() const { return lines_; }
    const QStringList& attachments() const { return attachments_; }
    const QList<ApiUpload>& pendingUploads() const { return pendingUploads_; }
    const QString& amountText() const { return amountText_; }
    const QString& noteText() const { return noteText_; }
    const QString& referenceText() const { return referenceText_; }
    const QString& discountText() const { return discountText_; }
    const std::optional<UiText>& partyError() const { return partyError_; }
    const std::optional<UiText>& linesError() const { return linesError_; }
    const std::optional<UiText>& saveError() const { return saveError_; }
    bool saved() const { return saved_; }
    Money savedTotal() const { return savedTotal_; }
    bool saving() const { return saving_; }
    bool disposed() const { return disposed_; }
    const EntryPtr& savedEntry() const { return savedEntry_; }
    // The entry is a payment's own: its amount, party, type, date and method (and what makes the
    // amount) follow the payment and stay as they are here; the note, reference and files do not.
    bool paymentsOwn() const { return paymentsOwn_; }

    double amountValue() const;
    double discountValue() const;
    Money linesSubtotal() const;
    bool supplier() const;
    TxMeta meta() const;
    // The discount check against the present lines; none when valid.
    std::optional<UiText> discountError(const QString& text) const;

    void setParty(const QString& partyId);
    void setCategory(TxCategory category);
    void setGot(bool got);
    void setDate(const QDateTime& date);
    void setPaymentMode(const QString& mode);
    void setGstRate(double rate);
    void setAmountText(const QString& text);
    void setNoteText(const QString& text);
    void setReferenceText(const QString& text);
    void setDiscountText(const QString& text);
    void addLine(const TxLine& line);
    void replaceLine(int index, const TxLine& line);
    void removeLine(int index);
    void removeAttachment(int index);
    void removePendingUpload(int index);

    // Asks the file picker for one image or PDF and keeps it for the next save. A StateError
    // ("Unable to read the file", "Choose a file smaller than 5 MB") when it cannot be taken.
    QCoro::Task<> attachFile();
    // Takes one picked file (the size is checked before the bytes are read).
    void addPickedFile(const platform::PickedFile& file);

    // The form's own field checks (the sheet's fields show their messages); without one the
    // model checks the texts itself.
    void setFieldValidator(std::function<bool()> validator) { fieldValidator_ = std::move(validator); }

    // True once the entry and all its files are saved and the store reloaded.
    QCoro::Task<bool> submit();
    void resetForAnother();
    void dispose();

signals:
    void changed();

private:
    static QCoro::Task<bool> runSubmit(std::shared_ptr<TxFormController> self);
    bool fieldsValid() const;
    EntryPtr buildEntry(const TxMeta& meta);
    // What the form writes into an entry, to tell whether the saved one is still what it holds.
    static QJsonObject inputOf(const LedgerEntry& entry);
    void notify();

    std::shared_ptr<DemoStore> store_;
    EntryPtr existing_;
    bool paymentsOwn_ = false;
    std::optional<QString> partyId_;
    TxCategory category_ = TxCategory::simple;
    bool got_ = true;
    QDateTime date_;
    QString paymentMode_ = QStringLiteral("Cash");
    double gstRate_ = 5;
    QList<TxLine> lines_;
    QStringList attachments_;
    QList<ApiUpload> pendingUploads_;
    QString amountText_;
    QString noteText_;
    QString referenceText_;
    QString discountText_;
    std::optional<UiText> partyError_;
    std::optional<UiText> linesError_;
    std::optional<UiText> saveError_;
    bool saved_ = false;
    Money savedTotal_;
    bool saving_ = false;
    bool disposed_ = false;
    EntryPtr savedEntry_;
    // inputOf the entry as last saved, with the files stored since.
    QJsonObject savedInput_;
    // One change for the entry and one for the file being uploaded: a press after a lost answer
    // sends the same one again.
    std::shared_ptr<ChangeIntent> entryChange_ = std::make_shared<ChangeIntent>();
    std::shared_ptr<ChangeIntent> uploadChange_ = std::make_shared<ChangeIntent>();
    std::function<bool()> fieldValidator_;
};

}  // namespace transactions
