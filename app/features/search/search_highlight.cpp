#include "features/search/search_highlight.h"

namespace search {

HighlightRuns highlightRuns(const QString& title, const QString& query)
{
    // A case-insensitive search in place of comparing lower-cased copies: lower-casing can change
    // a text's length (a dotted capital I becomes two characters), and the cut would then fall
    // beside the match.
    const qsizetype at = query.isEmpty() ? -1 : title.indexOf(query, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {title, {}, {}};
    return {title.left(at), title.mid(at, query.size()), title.mid(at + query.size())};
}

}  // namespace search
