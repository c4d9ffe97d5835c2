#pragma once

#include "core/money.h"
#include "features/contacts/contact_rows.h"
#include "state/records.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <set>

namespace contacts {

// One previewed row and what its checks found.
struct ImportCandidate {
    int line = 0;
    QString name;
    QString rawPhone;  // as pasted, trimmed
    QString phone;  // its digits, the last ten when there are more
    Money opening;  // 0 for a row with an error
    QString notes;
    std::optional<QString> error;  // the first failed check; none: ready to import
    QString errorArg;  // fills %1 of `error`, when it has one

    bool ready() const { return !error; }
    // Refused because the number is already taken (in the shop or earlier in the list).
    bool duplicate() const;
};

// The last ten digits of every phone of the parties of `kind`.
QSet<QString> existingPhones(const QList<PartyPtr>& parties, PartyKind kind);

// Checks each row in order: a name, at least ten digits, a number not yet among the parties of
// `kind`, not repeated after an earlier ready row, an opening balance that reads as a number of
// zero or more and that the money field takes (two decimals at most, within the largest amount).
// Only a ready row claims its number for the rows after it.
QList<ImportCandidate> checkContacts(const QList<ContactRow>& rows, const QSet<QString>& existing, PartyKind kind);

struct ImportCounts {
    int ready = 0;
    int duplicates = 0;
    int needFixing = 0;
};

// The import page's state without widgets: the rows of the last preview, the selection, the
// notice under the paste box and the progress of a running import. Positions are indexes into
// candidates().
class ContactImportModel {
public:
    PartyKind kind() const { return kind_; }
    void setKind(PartyKind kind) { kind_ = kind; }

    // Parses and checks `text` against `parties`; an unreadable text empties the preview and
    // leaves the notice. Every ready row ends up selected.
    void preview(const QString& text, const QList<PartyPtr>& parties);
    // Replaces the rows and selects every ready one, as a preview does.
    void setCandidates(QList<ImportCandidate> candidates);
    // Back to the first state; the kind stays.
    void clear();

    const QList<ImportCandidate>& candidates() const { return candidates_; }
    bool previewed() const { return previewed_; }
    const std::optional<QString>& message() const { return message_; }

    // The rows whose name, a blank and the pasted phone contain the trimmed query, any case.
    QList<int> visible(const QString& query) const;
    // Over every row, whatever the search shows.
    ImportCounts counts() const;

    bool isSelected(int position) const { return selected_.count(position) > 0; }
    int selectedCount() const { return int(selected_.size()); }
    // Ascending: the order of the pasted text.
    QList<int> selectedInOrder() const;
    // Only a ready row can be selected.
    void setSelected(int position, bool selected);
    // Whether every ready row among `positions` is selected (and there is one).
    bool allReadySelected(const QList<int>& positions) const;
    bool anyReady(const QList<int>& positions) const;
    // Selects or deselects the ready rows among `positions`; other selected rows stay.
    void selectReady(const QList<int>& positions, bool select);

    bool importing() const { return importing_; }
    int done() const { return done_; }
    int total() const { return total_; }
    void startImport(int total);
    void addDone(int rows) { done_ += rows; }
    void endImport() { importing_ = false; }

private:
    PartyKind kind_ = PartyKind::customer;
    QList<ImportCandidate> candidates_;
    std::set<int> selected_;
    std::optional<QString> message_;
    bool previewed_ = false;
    bool importing_ = false;
    int done_ = 0;
    int total_ = 0;
};

}  // namespace contacts
