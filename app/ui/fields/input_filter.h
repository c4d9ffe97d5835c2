#pragma once

#include <QRegularExpression>
#include <QString>

#include <functional>

// An input filter rewrites the text after every edit (applied in order).
using InputFilter = std::function<QString(const QString&)>;

namespace InputFilters {

// Keeps only the parts of the text that match `pattern` ("[0-9.]" keeps digits and dots).
InputFilter allow(const QRegularExpression& pattern);
// Keeps only the digits 0 to 9.
InputFilter digitsOnly();

}  // namespace InputFilters

// Length of a text in user-perceived characters (a Devanagari syllable or an emoji counts once).
int characterCount(const QString& text);
// The first `count` user-perceived characters of a text.
QString firstCharacters(const QString& text, int count);
