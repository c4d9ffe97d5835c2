#include "i18n/i18n.h"

#include "platform/services.h"

#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcI18n)

const QList<AppLanguageOption>& appLanguageOptions()
{
    static const QList<AppLanguageOption> options = {
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("English")},
        {QStringLiteral("hi"), QStringLiteral("हिंदी"), QStringLiteral("Hindi")},
        {QStringLiteral("mr"), QStringLiteral("मराठी"), QStringLiteral("Marathi")},
    };
    return options;
}

AppLanguageOption appLanguageOption(const QString& code)
{
    for (const auto& option : appLanguageOptions())
        if (option.code == code)
            return option;
    return appLanguageOptions().first();
}

namespace {
I18n* g_override = nullptr;
}

I18n::I18n(std::shared_ptr<const TranslationTables> tables, QObject* parent)
    : QObject(parent), m_tables(std::move(tables))
{}

I18n& I18n::instance()
{
    if (g_override)
        return *g_override;
    static I18n* shared = new I18n();  // kept until the process ends
    return *shared;
}

void I18n::setInstance(I18n* replacement)
{
    g_override = replacement;
}

void I18n::setCode(const QString& code)
{
    ++m_choiceGeneration;
    applyCode(code);
}

void I18n::applyCode(const QString& code)
{
    if (code == m_code)
        return;
    m_code = code;
    emit codeChanged(m_code);
    emit textsChanged();
}

QCoro::Task<> I18n::load()
{
    QPointer<I18n> self(this);
    const quint64 generation = m_choiceGeneration;
    auto storage = platform::secureStorageHandle();  // kept alive across the wait
    std::optional<QString> stored;
    try {
        stored = co_await storage->read(storageKey);
    } catch (const std::exception& e) {
        qCWarning(lcI18n) << "stored language not read:" << e.what();
        co_return;
    }
    if (!self || !stored || generation != m_choiceGeneration)
        co_return;
    applyCode(*stored);
}

QCoro::Task<> I18n::set(QString code)
{
    setCode(code);
    auto storage = platform::secureStorageHandle();
    try {
        co_await storage->write(storageKey, code);
    } catch (const std::exception& e) {
        qCWarning(lcI18n) << "language choice not stored:" << e.what();
    }
}

void I18n::setDynamicNames(DynamicNames names)
{
    if (names == m_dynamicNames)
        return;
    m_dynamicNames = std::move(names);
    emit textsChanged();
}

namespace {

bool isMarker(QChar c)
{
    return c == QLatin1Char(':') || c == QLatin1Char('*');
}

// The text with its trimmed part replaced by `translation`; the blanks around it stay.
QString replaceTrimmed(const QString& text, const QString& translation)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    qsizetype end = text.size();
    while (end > start && text[end - 1].isSpace())
        --end;
    return text.left(start) + translation + text.mid(end);
}

// Where a text's note starts: " [money out]" at its end, lower-case words in brackets, or -1.
// The note tells two senses of the same English apart ("Paid" of a bill, "Paid [money out]");
// the tables translate each, English shows neither note.
qsizetype noteStart(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    if (end < 4 || text[end - 1] != u']')
        return -1;
    qsizetype open = end - 2;
    while (open >= 0 && (text[open].isLower() || text[open] == u' '))
        --open;
    if (open < 1 || text[open] != u'[' || open == end - 2 || !text[open - 1].isSpace())
        return -1;
    return open - 1;
}

// The text without its note: "Paid [money out]" is "Paid"; a text without one stays as it is.
QString withoutNote(const QString& text)
{
    const qsizetype start = noteStart(text);
    if (start < 0)
        return text;
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(start) + text.mid(end);
}

}  // namespace

// A text may end in a note that tells one sense of its words from another ("Paid [money out]"):
// the tables translate the text with its note; where no row does (English), it shows without.
QString I18n::tr(const QString& english) const
{
    const QString key = english.trimmed();

    if (auto names = m_dynamicNames.constFind(m_code); names != m_dynamicNames.constEnd()) {
        if (auto name = names->constFind(key); name != names->constEnd() && !name->isEmpty())
            return *name;
    }

    const TranslationTable* table = nullptr;
    if (m_code == QLatin1String("hi"))
        table = &m_tables->hi;
    else if (m_code == QLatin1String("mr"))
        table = &m_tables->mr;
    if (!table || key.isEmpty())
        return withoutNote(english);

    // The key without one trailing ":" or "*" (a required-field or label marker).
    QString bare;
    if (isMarker(key.back()))
        bare = key.chopped(1).trimmed();

    const QString* found = table->find(key);
    if (!found && !bare.isEmpty())
        found = table->find(bare);
    if (!found)
        found = table->findCaseInsensitive(key.toLower());
    if (!found && !bare.isEmpty())
        found = table->findCaseInsensitive(bare.toLower());
    // When the bare form matched, the dropped marker is replaced along with it.
    return found ? replaceTrimmed(english, *found) : withoutNote(english);
}

QString trText(const QString& english)
{
    return I18n::instance().tr(english);
}

void retranslate(QObject* context, std::function<void()> apply)
{
    apply();
    QObject::connect(&I18n::instance(), &I18n::textsChanged, context, std::move(apply));
}
