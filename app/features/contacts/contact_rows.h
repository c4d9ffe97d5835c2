#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

namespace contacts {

// One pasted contact, every text trimmed and possibly empty; values are judged by the caller.
struct ContactRow {
    int line = 0;  // 1-based line of the text on which the row's record starts
    QString name;
    QString phone;  // as written, blanks and signs included
    QString opening;  // the opening balance as written
    QString note;

    bool operator==(const ContactRow&) const = default;
};

// The pasted text is not a readable list; what() is "Unmatched quote".
class ContactFormatError : public std::runtime_error {
public:
    ContactFormatError() : std::runtime_error("Unmatched quote") {}
};

// At most this many rows are read; the rest of the text is dropped without notice.
inline constexpr int kMaxContactRows = 500;

// Reads comma- or tab-separated text (the first line with content decides which), with optional
// double-quoted fields and an optional header row naming the columns; without a header the
// columns are name, phone, opening balance, note. Rows that are blank are skipped but keep the
// line numbers of the text. Throws ContactFormatError when a quoted field is still open at the end.
QList<ContactRow> readContactRows(const QString& text);

}  // namespace contacts
