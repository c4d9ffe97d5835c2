/*
 * Loads the Hindi and Marathi translations from tab-separated resource files and looks texts up in
 * them. builtIn() feeds each file to addRows(), which puts every usable row into one or both
 * language tables. A table answers exact lookups directly and builds its case-insensitive view
 * from the same rows on first need.
 */
#include "i18n/translation_tables.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcI18n, "mintora.i18n")

void TranslationTable::insert(const QString& english, const QString& translation)
{
    m_exact.insert(english, translation);
    m_rows.append({english, translation});
}

const QString* TranslationTable::find(const QString& english) const
{
    auto it = m_exact.constFind(english);
    return it == m_exact.constEnd() ? nullptr : &*it;
}

const QString* TranslationTable::findCaseInsensitive(const QString& lowerTrimmed) const
{
    // Built once, even with several threads asking. Rows inserted after the first call here are
    // missing from this view, so fill a table before searching it.
    std::call_once(m_viewBuilt, [this] {
        m_caseInsensitive.reserve(m_rows.size());
        for (const auto& [english, translation] : m_rows)
            m_caseInsensitive.insert(english.trimmed().toLower(), translation);
    });
    auto it = m_caseInsensitive.constFind(lowerTrimmed);
    return it == m_caseInsensitive.constEnd() ? nullptr : &*it;
}

namespace {

QString unescape(QStringView cell)
{
    QString out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell[i];
        if (c == QLatin1Char('\\') && i + 1 < cell.size()) {
            const QChar next = cell[i + 1];
            if (next == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('t')) {
                out += QLatin1Char('\t');
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace

void TranslationTables::addRows(const QString& text)
{
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView line : lines) {
        // Drops the carriage return of a CRLF line, which would otherwise end up in the last cell.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Cells are split before unescaping, so a written \t stays inside its cell.
        const auto cells = line.split(QLatin1Char('\t'));
        const QString english = unescape(cells.value(0));
        if (english.trimmed().isEmpty())
            continue;
        const QString hindi = cells.size() > 1 ? unescape(cells[1]) : QString();
        const QString marathi = cells.size() > 2 ? unescape(cells[2]) : QString();
        // A row with one translation is noted as incomplete but still serves the language it has.
        if (hindi.isEmpty() || marathi.isEmpty())
            incompleteRows.append(english);
        if (!hindi.isEmpty())
            hi.insert(english, hindi);
        if (!marathi.isEmpty())
            mr.insert(english, marathi);
    }
}

std::shared_ptr<const TranslationTables> TranslationTables::builtIn()
{
    // Loaded on the first call and shared from then on.
    static const std::shared_ptr<const TranslationTables> tables = [] {
        auto t = std::make_shared<TranslationTables>();
        const QDir dir(QStringLiteral(":/i18n/tables"));
        const QStringList files = dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
        if (files.isEmpty())
            qCWarning(lcI18n) << "no translation tables in the resources";
        for (const QString& name : files) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                qCWarning(lcI18n) << "cannot read translation table" << name;
                // One unreadable file costs only its own rows; the others still load.
                continue;
            }
            t->addRows(QString::fromUtf8(file.readAll()));
        }
        return std::shared_ptr<const TranslationTables>(std::move(t));
    }();
    return tables;
}
