#pragma once

#include "state/records.h"
#include "ui/dialog.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DemoStore;

// What the bills and estimates lists show, computed from the store: the key figures, the counts
// of the status segments and the rows that pass the filters. No widgets.
namespace billing {

// The filters of one list, kept while its section is shown.
struct DocumentFilters {
    QString search;  // as typed, untrimmed
    QString status = QStringLiteral("All");
    std::optional<QDate> from;
    std::optional<QDate> to;

    bool isFiltered() const;
};

// The status segments of a list, in order ("All" first).
QStringList statusSegments(bool estimates);

// Whether a document is listed under a segment: "Unpaid" is every bill not paid whose shown
// status is neither Cancelled nor Draft; any other segment but "All" is its shown status.
bool matchesStatus(const DemoBill& document, const QString& segment);

struct BillKpis {
    Money unpaid;
    int unpaidCount = 0;
    Money received;
    int paidInFull = 0;
    Money overdue;
    int overdueCount = 0;
    int drafts = 0;
};

struct EstimateKpis {
    Money pending;
    int pendingCount = 0;
    int accepted = 0;
    Money acceptedTotal;
    int converted = 0;
    int expired = 0;
};

// One row of a list, with what its cells and its search need worked out once per store change.
struct DocumentRow {
    BillPtr document;
    QString partyName;
    bool partyNameless = false;  // shown as the translated "Customer"
    QString shownStatus;
    Money balance;
    QString haystack;  // lower case: number, party, notes, shown status and line names
};

// The documents of one kind, indexed once per store change; filtering then costs one pass over
// the prepared rows.
class DocumentsModel {
public:
    DocumentsModel(const DemoStore& store, bool estimates);

    bool estimates() const { return estimates_; }
    bool hasDocuments() const { return !rows_.isEmpty(); }

    // Over every document of the kind; the filters do not change them.
    BillKpis billKpis() const;
    EstimateKpis estimateKpis() const;
    // Documents of the kind under the segment; search and dates ignored.
    int segmentCount(const QString& segment) const;

    // The rows that pass every filter, newest first.
    QList<DocumentRow> rows(const DocumentFilters& filters) const;

private:
    bool estimates_;
    QList<DocumentRow> rows_;  // newest first
};

// What the table shows in place of rows.
struct EmptyListTexts {
    UiText title;
    UiText message;
    bool offersCreate = false;
};
EmptyListTexts emptyListTexts(bool estimates, bool hasDocuments, const QString& status);

// Why a payment cannot be recorded on the bill (none when it can): nothing is due, or it is
// cancelled.
std::optional<UiText> recordPaymentRefusal(const DemoBill& bill);
// A document with neither a ledger party nor a typed name: lists, preview and detail show its
// party as "Customer" in the user's language.
bool hasNoPartyName(const DemoStore& store, const DemoBill& document);
// Why an estimate cannot be converted (none when it can).
std::optional<UiText> convertRefusal(const DemoBill& estimate);

// The questions asked before deleting and converting a document.
ConfirmDialogRequest deleteConfirmation(const DemoBill& document);
ConfirmDialogRequest convertConfirmation(const DemoBill& estimate, bool editHint);

}  // namespace billing
