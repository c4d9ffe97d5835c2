#pragma once

#include <QString>

// Whether a count takes the singular form in a language: Hindi counts 0 and 1 as one, Marathi
// and English only 1.
bool isSingularCount(const QString& languageCode, qint64 n);

// The English template of `n` things in the current language: the translation of `one` or of
// `other` ("%1 bill", "%1 bills") by the language's rule, with %1 filled with n. A count whose
// English reads the same for one and many names its other form with the note " [many]"
// ("%1 paid in full [many]"): the tables translate it, English shows it without the note.
QString trCount(qint64 n, const QString& one, const QString& other);
