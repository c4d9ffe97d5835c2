#pragma once

#include <QString>

namespace search {

// A title cut around the first occurrence of the query, ignoring letter case. `match` is empty
// (and `before` the whole title) when the query is empty or not found. The parts are the title's
// own characters: they are drawn as plain text, never read as markup.
struct HighlightRuns {
    QString before;
    QString match;
    QString after;

    bool operator==(const HighlightRuns&) const = default;
};

HighlightRuns highlightRuns(const QString& title, const QString& query);

}  // namespace search
