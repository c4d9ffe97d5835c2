#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

// One language's table: English text -> translation, plus the case-insensitive view (keys
// trimmed and lower-cased; the later of two keys that meet in one form wins), built on first need.
class TranslationTable {
public:
    void insert(const QString& english, const QString& translation);
    const QString* find(const QString& english) const;
    const QString* findCaseInsensitive(const QString& lowerTrimmed) const;
    qsizetype size() const { return m_rows.size(); }

private:
    QHash<QString, QString> m_exact;
    QList<std::pair<QString, QString>> m_rows;  // in table order, for the view
    mutable std::once_flag m_viewBuilt;
    mutable QHash<QString, QString> m_caseInsensitive;
};

// The Hindi and Marathi tables.
struct TranslationTables {
    TranslationTable hi;
    TranslationTable mr;
    QStringList incompleteRows;  // English texts of rows that miss a translation

    // Rows of tab-separated text: English, Hindi, Marathi. A line starting with "#" is a comment;
    // an empty cell means "not translated yet"; "\n", "\t" and "\\" stand for themselves escaped.
    void addRows(const QString& text);

    // The tables compiled into the application (every file under ":/i18n/tables", by name),
    // read once and kept for the process.
    static std::shared_ptr<const TranslationTables> builtIn();
};
