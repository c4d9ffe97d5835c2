/*
 * Builds filters that rewrite text by pattern, and counts or cuts text by grapheme instead of by
 * UTF-16 unit.
 */
#include "ui/fields/input_filter.h"

#include <QTextBoundaryFinder>

namespace InputFilters {

InputFilter allow(const QRegularExpression& pattern)
{
    // The pattern is captured by value, so the filter can outlive the argument. With "[0-9]",
    // "a1b23" becomes "123".
    return [pattern](const QString& text) {
        QString kept;
        auto it = pattern.globalMatch(text);
        while (it.hasNext())
            kept += it.next().captured(0);
        return kept;
    };
}

InputFilter digitsOnly()
{
    return allow(QRegularExpression(QStringLiteral("[0-9]")));
}

}  // namespace InputFilters

int characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder returns -1 past the end, so an empty text counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString firstCharacters(const QString& text, int count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        // The text has fewer characters than asked for, so all of it is returned.
        if (next < 0)
            return text;
        end = next;
        ++seen;
    }
    return text.left(end);
}
