/*
 * Keeps the recent searches in one list shared by the process, and counts characters for the
 * minimum length. A recorded text is trimmed, measured and moved to the front, and the list is cut
 * to its limit before changed() goes out.
 */
#include "features/search/search_recents.h"

#include <QPointer>

namespace {

// The QPointer turns null when the replacement is destroyed, so instance() then falls back to the
// built-in list.
QPointer<SearchRecents>& replacementList()
{
    static QPointer<SearchRecents> replacement;
    return replacement;
}

}  // namespace

SearchRecents::SearchRecents(QObject* parent) : QObject(parent) {}

SearchRecents& SearchRecents::instance()
{
    if (SearchRecents* replacement = replacementList())
        return *replacement;
    static SearchRecents builtIn;
    return builtIn;
}

void SearchRecents::setInstance(SearchRecents* replacement)
{
    replacementList() = replacement;
}

void SearchRecents::record(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (search::characterCount(trimmed) < search::kMinimumQuery)
        return;
    items_.removeAll(trimmed);
    items_.prepend(trimmed);
    while (items_.size() > kLimit)
        items_.removeLast();
    emit changed();
}

void SearchRecents::clear()
{
    if (items_.isEmpty())
        return;
    items_.clear();
    emit changed();
}

namespace search {

int characterCount(const QString& text)
{
    int count = 0;
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair is stepped over as one: "a" and an emoji outside the basic plane have
        // size 3 but count as 2.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

}  // namespace search
