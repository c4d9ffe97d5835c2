/*
 * Turns parsed rows into candidates with at most one error each, and keeps the list, selection and
 * progress of an import. A preview parses the text, collects the phones known for the current kind
 * and checks the rows; setCandidates then stores them and selects the ready ones. The selection
 * holds indexes into the list, so both are replaced or emptied together. The kind is read when the
 * preview runs, so changing it later does not check the rows again.
 */
#include "features/contacts/import_model.h"

#include "state/party_rules.h"
#include "ui/fields/money_field.h"

namespace contacts {

namespace {

int digitCount(const QString& text)
{
    int digits = 0;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
    return digits;
}

// Empty reads as 0; anything that is not a plain decimal number ("1,500", "₹5") has no value.
std::optional<Money> openingValue(const QString& text)
{
    if (text.isEmpty())
        return Money();
    return Money::parse(text);
}

}  // namespace

// Goes by the first word of the error, so the messages checkContacts gives for taken numbers must
// keep these beginnings; otherwise counts() would move such rows to those that need fixing.
bool ImportCandidate::duplicate() const
{
    return error && (error->startsWith(QLatin1String("Already")) || error->startsWith(QLatin1String("Repeated")));
}

QSet<QString> existingPhones(const QList<PartyPtr>& parties, PartyKind kind)
{
    QSet<QString> phones;
    for (const PartyPtr& party : parties) {
        if (party->kind != kind)
            continue;
        // Shortened by the same function as the pasted numbers, so that differently written phones
        // compare equal. Parties without a usable phone are left out.
        const QString phone = lastTenDigits(party->phone);
        if (!phone.isEmpty())
            phones.insert(phone);
    }
    return phones;
}

QList<ImportCandidate> checkContacts(const QList<ContactRow>& rows, const QSet<QString>& existing, PartyKind kind)
{
    QSet<QString> seen;
    QList<ImportCandidate> candidates;
    candidates.reserve(rows.size());
    for (const ContactRow& row : rows) {
        ImportCandidate c;
        c.line = row.line;
        c.name = row.name.trimmed();
        c.rawPhone = row.phone.trimmed();
        // The shortened number is what gets compared and sent, while the digits are counted on the
        // pasted one: "+91 90000 00000" has twelve digits and is compared as 9000000000.
        c.phone = lastTenDigits(c.rawPhone);
        c.notes = row.note.trimmed();
        const QString openingText = row.opening.trimmed();
        const std::optional<Money> opening = openingValue(openingText);
        const std::optional<MoneyFieldRefusal> refused =
            openingText.isEmpty() ? std::nullopt : moneyFieldRefusal(openingText);
        // The order decides which error a row shows: one without a name whose phone is already
        // known asks for the name, and so is not counted as a duplicate.
        if (c.name.isEmpty())
            c.error = QStringLiteral("Name is required");
        else if (digitCount(c.rawPhone) < 10)
            c.error = QStringLiteral("Enter a 10 digit phone number");
        else if (existing.contains(c.phone))
            c.error = kind == PartyKind::customer ? QStringLiteral("Already in customers")
                                                  : QStringLiteral("Already in suppliers");
        else if (seen.contains(c.phone))
            c.error = QStringLiteral("Repeated in this list");
        else if (!opening || *opening < Money())
            c.error = QStringLiteral("Opening balance must be zero or more");
        else if (refused) {
            c.error = refused->key;
            c.errorArg = refused->arg;
        }
        if (c.ready()) {
            // A ready row has a value here, because an opening that could not be read was given an
            // error above.
            c.opening = *opening;
            seen.insert(c.phone);
        }
        candidates.append(c);
    }
    return candidates;
}

void ContactImportModel::preview(const QString& text, const QList<PartyPtr>& parties)
{
    QList<ContactRow> rows;
    try {
        rows = readContactRows(text);
    } catch (const ContactFormatError&) {
        // The earlier rows and selection go too, so that after a failed read nothing of the
        // previous preview can still be imported.
        candidates_.clear();
        selected_.clear();
        previewed_ = false;
        message_ = QStringLiteral("The list has an unmatched quote. Check the CSV text and preview again.");
        return;
    }
    setCandidates(checkContacts(rows, existingPhones(parties, kind_), kind_));
}

void ContactImportModel::setCandidates(QList<ImportCandidate> candidates)
{
    candidates_ = std::move(candidates);
    selected_.clear();
    for (int i = 0; i < candidates_.size(); ++i)
        if (candidates_[i].ready())
            selected_.insert(i);
    previewed_ = true;
    message_.reset();
}

void ContactImportModel::clear()
{
    candidates_.clear();
    selected_.clear();
    previewed_ = false;
    message_.reset();
}

// The positions are those of the full list, so they can go straight to the selection methods. For
// the name "Corner Shop" and phone "90000 00000", the query "shop 90" matches across the blank
// between them.
QList<int> ContactImportModel::visible(const QString& query) const
{
    const QString q = query.trimmed().toLower();
    QList<int> positions;
    for (int i = 0; i < candidates_.size(); ++i) {
        const ImportCandidate& c = candidates_[i];
        if (q.isEmpty() || (c.name + QLatin1Char(' ') + c.rawPhone).toLower().contains(q))
            positions.append(i);
    }
    return positions;
}

ImportCounts ContactImportModel::counts() const
{
    ImportCounts counts;
    for (const ImportCandidate& c : candidates_) {
        if (c.ready())
            ++counts.ready;
        else if (c.duplicate())
            ++counts.duplicates;
    }
    // What remains has some other error: of 10 rows, 6 ready and 3 duplicates leave 1.
    counts.needFixing = int(candidates_.size()) - counts.ready - counts.duplicates;
    return counts;
}

QList<int> ContactImportModel::selectedInOrder() const
{
    // A std::set iterates in ascending order, so no sorting is needed.
    return QList<int>(selected_.begin(), selected_.end());
}

void ContactImportModel::setSelected(int position, bool selected)
{
    // Ignoring rows that are not ready here is what lets selectReady pass on a mixed list of
    // positions unfiltered.
    if (position < 0 || position >= candidates_.size() || !candidates_[position].ready())
        return;
    if (selected)
        selected_.insert(position);
    else
        selected_.erase(position);
}

// The positions must be valid indexes of the current list, such as those from visible(). Rows with
// an error are skipped, and a list without a ready row gives false.
bool ContactImportModel::allReadySelected(const QList<int>& positions) const
{
    bool any = false;
    for (int p : positions) {
        if (!candidates_[p].ready())
            continue;
        any = true;
        if (!isSelected(p))
            return false;
    }
    return any;
}

bool ContactImportModel::anyReady(const QList<int>& positions) const
{
    for (int p : positions)
        if (candidates_[p].ready())
            return true;
    return false;
}

void ContactImportModel::selectReady(const QList<int>& positions, bool select)
{
    for (int p : positions)
        setSelected(p, select);
}

// Progress starts again at 0 of the new total and addDone moves it on. endImport only drops the
// flag, so the last figures stay readable afterwards.
void ContactImportModel::startImport(int total)
{
    importing_ = true;
    done_ = 0;
    total_ = total;
}

}  // namespace contacts
