#pragma once

#include "api/api_upload.h"
#include "i18n/ui_text.h"
#include "platform/file_picker.h"
#include "state/records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ChangeIntent;
class DemoStore;

namespace defaulters {

// The reasons a report can give, in display order.
const QStringList& declareReasons();

// Days overdue on the declaration: empty counts as 0; otherwise a whole number from 0 to 36500.
std::optional<UiText> declareDaysValid(const QString& text);

// The largest evidence file (5 MB; a file of exactly this size is accepted) and how many a report takes.
inline constexpr qint64 kEvidenceMaxBytes = 5'242'880;
inline constexpr int kEvidenceMaxFiles = 5;

// What the file picker offers for one evidence file: photos and PDFs.
platform::FilePickRequest evidencePickRequest();

// A picked evidence file as an upload: its size is checked before its bytes are read, and a file
// that reads back empty is refused. Throws StateError with the text to show.
ApiUpload readEvidenceFile(const platform::PickedFile& file);

// What one open declaration sheet holds: the chosen customer, the step, the texts typed, the
// severity and reason, the evidence files and, once saved, the report. Every operation notifies.
// The report is remembered after its first save, so a retry (after a failed evidence upload)
// updates that one report instead of filing another.
class DeclareDraft : public QObject {
    Q_OBJECT
public:
    enum Step { customerStep = 0, detailsStep = 1, confirmStep = 2 };

    // A given party is chosen at once, as `pick` does, without notifying.
    DeclareDraft(std::shared_ptr<DemoStore> store, std::optional<QString> partyId, QObject* parent = nullptr);

    const std::shared_ptr<DemoStore>& store() const { return store_; }
    const std::optional<QString>& partyId() const { return partyId_; }
    PartyPtr party() const;
    int step() const { return step_; }
    QString searchText() const { return search_; }
    QString amountText() const { return amount_; }
    QString daysText() const { return days_; }
    QString detailsText() const { return details_; }
    QString severity() const { return severity_; }
    bool severityChosen() const { return severityChosen_; }
    QString reason() const { return reason_; }
    const QList<ApiUpload>& evidence() const { return evidence_; }
    DefaulterPtr saved() const { return saved_; }
    bool confirmed() const { return confirmed_; }

    // The severity the amount and days suggest now.
    QString suggestion() const;
    // The severity the chips show: the chosen one once tapped, else the suggestion.
    QString shownSeverity() const { return severityChosen_ ? severity_ : suggestion(); }
    // The notes the report gets: the reason, and ": " and the details when there are any.
    QString notes() const;
    // The days as a whole number, 0 when empty.
    qint64 daysValue() const;
    double amountValue() const;

    // None when the step moved on, else the message why not.
    std::optional<UiText> next();
    void back();
    void goTo(int step);  // back to an earlier step only
    void pick(const QString& partyId);
    void setSearchText(const QString& text);
    void setAmountText(const QString& text);
    void setDaysText(const QString& text);
    void setDetailsText(const QString& text);
    void setReason(const QString& reason);
    void setSeverity(const QString& severity);
    void setConfirmed(bool confirmed);
    void addEvidence(ApiUpload file);
    void removeEvidence(int index);
    // Saves the report (first time: creates it), then uploads the evidence; the store's record.
    QCoro::Task<DefaulterPtr> submit();
    // The sheet closed: nothing notifies any more.
    void dispose();

signals:
    void changed();

private:
    void choose(const QString& partyId);
    void notify();
    // The report takes the customer, amount, days, notes and severity as they are now.
    void applyInput(DemoDefaulter& report) const;

    std::shared_ptr<DemoStore> store_;
    std::optional<QString> partyId_;
    int step_ = customerStep;
    QString search_;
    QString amount_;
    QString days_;
    QString details_;
    QString severity_ = QStringLiteral("Low");
    bool severityChosen_ = false;
    QString reason_;
    QList<ApiUpload> evidence_;
    DefaulterPtr saved_;
    // The report a press sent whose answer was lost, as it was sent (its time and all): the next
    // press looks for it, and sends it again under the key it had when it is not there.
    DefaulterPtr pending_;
    std::shared_ptr<ChangeIntent> reportChange_;
    // The evidence upload of the last press, kept while its answer is unknown.
    std::shared_ptr<ChangeIntent> evidenceChange_;
    bool confirmed_ = false;
    bool disposed_ = false;
};

}  // namespace defaulters
