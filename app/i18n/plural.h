#pragma once

#include <QString>

// Whether a count takes the singular form in a language: Hindi counts 0 and 1 as one, Marathi
// and English only 1.
bool isSingularCount(const QString& languageCode, qint64 n);
