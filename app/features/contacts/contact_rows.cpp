/*
 * Reads the text in two passes: the first picks tab or comma, the second splits everything into
 * records that remember their starting line. Blank records are then dropped, the first one left is
 * tested as a header, and the resulting column positions turn each record into a row. An open
 * quote ends the second pass with an exception, so no partial list is returned.
 */
#include "features/contacts/contact_rows.h"

#include <QStringList>

#include <array>

namespace contacts {

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kTab = QLatin1Char('\t');
const QChar kComma = QLatin1Char(',');
const QChar kLf = QLatin1Char('\n');
const QChar kCr = QLatin1Char('\r');

bool isLineBreak(QChar c)
{
    return c == kLf || c == kCr;
}

// One record with its fields still untrimmed. A quoted line break can make it span several lines;
// the number is that of the first.
struct Record {
    int line = 1;
    QStringList fields;
};

// Only the first line with content decides, counting outside quotes; a tie is a comma.
QChar delimiterFor(const QString& text)
{
    bool inQuotes = false;
    bool seenContent = false;
    int tabs = 0;
    int commas = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Quotes are followed as in parseDelimited, doubled ones included, so both passes agree on
        // where quoted text ends.
        if (c == kQuote) {
            if (!inQuotes)
                inQuotes = true;
            else if (i + 1 < text.size() && text[i + 1] == kQuote)
                ++i;
            else
                inQuotes = false;
            seenContent = true;
        } else if (inQuotes) {
            continue;
        } else if (isLineBreak(c)) {
            // A line break before any content does not end the scan, so leading empty lines are
            // passed over.
            if (seenContent)
                break;
        } else if (c == kTab) {
            ++tabs;
        } else if (c == kComma) {
            ++commas;
        } else if (!c.isSpace()) {
            seenContent = true;
        }
    }
    return tabs > commas ? kTab : kComma;
}

QList<Record> parseDelimited(const QString& text, QChar delimiter)
{
    QList<Record> records;
    bool inQuotes = false;
    QString buffer;
    Record record;
    int line = 1;
    auto endField = [&] {
        record.fields.append(buffer);
        buffer.clear();
    };
    auto endRecord = [&] {
        endField();
        records.append(record);
        record = Record{};
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A quote is recognised anywhere in a field, not only at its start: ab"c,d"e is the single
        // field abc,de. Inside quotes a doubled quote stands for one, so "say ""hi""" reads as say
        // "hi".
        if (c == kQuote) {
            if (!inQuotes) {
                inQuotes = true;
            } else if (i + 1 < text.size() && text[i + 1] == kQuote) {
                buffer += kQuote;
                ++i;
            } else {
                inQuotes = false;
            }
        } else if (inQuotes) {
            buffer += c;
            // Later rows keep the line numbers of the pasted text.
            if (c == kLf)
                ++line;
        } else if (c == delimiter) {
            endField();
        } else if (isLineBreak(c)) {
            endRecord();
            // CR LF is one break; without this skip the line feed would end a second, empty record
            // and raise the line number twice.
            if (c == kCr && i + 1 < text.size() && text[i + 1] == kLf)
                ++i;
            ++line;
            record.line = line;
        } else {
            buffer += c;
        }
    }
    if (inQuotes)
        throw ContactFormatError();
    // Ends the last record of a text without a closing line break. After such a break both are
    // empty, and no extra record is added.
    if (!buffer.isEmpty() || !record.fields.isEmpty())
        endRecord();
    return records;
}

bool blank(const Record& record)
{
    for (const QString& field : record.fields)
        if (!field.trimmed().isEmpty())
            return false;
    return true;
}

// The column words, in order of preference.
const std::array<QStringList, 4> kColumnWords{
    QStringList{"name", "contact", "contact name"},
    QStringList{"phone", "mobile", "number", "phone number"},
    QStringList{"opening balance", "balance", "opening"},
    QStringList{"note", "notes"},
};

bool holdsAny(const QStringList& cells, const QStringList& words)
{
    for (const QString& word : words)
        if (cells.contains(word))
            return true;
    return false;
}

}  // namespace

QList<ContactRow> readContactRows(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    QList<Record> records = parseDelimited(text, delimiterFor(text));
    records.removeIf(blank);
    if (records.isEmpty())
        return {};

    QStringList cells;
    for (const QString& field : records.first().fields)
        cells.append(field.trimmed().toLower());
    // A header needs a name word and a phone word, each as a whole cell: "Name,Mobile" is one, but
    // a contact called "Name" with a number beside it is data.
    const bool header = holdsAny(cells, kColumnWords[0]) && holdsAny(cells, kColumnWords[1]);

    // Without a header the columns are fixed; with one, a column none of whose words occurs
    // stays empty in every row.
    std::array<qsizetype, 4> columns{0, 1, 2, 3};
    if (header) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            columns[c] = -1;
            // The order of the words wins over the order of the cells: with "contact,name,phone"
            // the name comes from column 1, because "name" is tried before "contact".
            for (const QString& word : kColumnWords[c]) {
                if (const qsizetype at = cells.indexOf(word); at >= 0) {
                    columns[c] = at;
                    break;
                }
            }
        }
    }

    QList<ContactRow> rows;
    const qsizetype first = header ? 1 : 0;
    // The limit leaves the header out: the last record read is at most index 500 with a header and
    // 499 without.
    const qsizetype end = std::min(records.size(), first + kMaxContactRows);
    rows.reserve(end - first);
    for (qsizetype r = first; r < end; ++r) {
        const Record& record = records[r];
        auto at = [&](std::size_t column) {
            // A record may have fewer fields than the columns ask for; the ones it lacks read as
            // empty.
            const qsizetype position = columns[column];
            return position >= 0 && position < record.fields.size() ? record.fields[position].trimmed() : QString();
        };
        rows.append({record.line, at(0), at(1), at(2), at(3)});
    }
    return rows;
}

}  // namespace contacts
