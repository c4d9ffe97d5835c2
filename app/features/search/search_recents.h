#pragma once

#include <QObject>
#include <QStringList>

// The recent searches of this run of the program, newest first: at most six distinct trimmed
// texts, kept in memory only. They hold customers' names and phone numbers, so the workspace
// empties them when the session signs out.
class SearchRecents : public QObject {
    Q_OBJECT
public:
    static constexpr int kLimit = 6;

    explicit SearchRecents(QObject* parent = nullptr);

    // The process-wide list, created on first use.
    static SearchRecents& instance();
    // Tests put their own list in place (nullptr gives the built-in one back). Not owned.
    static void setInstance(SearchRecents* replacement);

    // Trims the text; shorter than 2 characters is ignored. Otherwise an equal entry (exact,
    // case-sensitive) leaves its place, the text goes to the front and the seventh entry drops.
    void record(const QString& text);
    void clear();

    const QStringList& items() const { return items_; }

signals:
    void changed();

private:
    QStringList items_;
};

namespace search {

// The number of characters a reader counts (a letter outside the basic plane is one).
int characterCount(const QString& text);

// The shortest text that is searched and recorded.
inline constexpr int kMinimumQuery = 2;

}  // namespace search
