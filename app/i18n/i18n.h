#pragma once

#include "i18n/translation_tables.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// A language the user can choose.
struct AppLanguageOption {
    QString code;
    QString nativeName;
    QString englishName;

    bool operator==(const AppLanguageOption&) const = default;
};

// English, Hindi, Marathi, in this order.
const QList<AppLanguageOption>& appLanguageOptions();
// The option of a code; English for a code that is not one of the three (such a code shows English).
AppLanguageOption appLanguageOption(const QString& code);

// The current language and the translation of every visible text. One process-wide instance;
// tests may install their own (before building the widgets that should follow it).
class I18n : public QObject {
    Q_OBJECT
public:
    // Category names by language code ("hi", "mr"): English name -> translated name.
    using DynamicNames = QHash<QString, QHash<QString, QString>>;

    static inline const QString storageKey = QStringLiteral("app_language");

    explicit I18n(std::shared_ptr<const TranslationTables> tables = TranslationTables::builtIn(),
                  QObject* parent = nullptr);

    static I18n& instance();
    // Installs `replacement` as the process-wide instance (nullptr goes back to the default one).
    // The caller keeps ownership and must reinstall before it dies.
    static void setInstance(I18n* replacement);

    QString code() const { return m_code; }
    // Sets the code in memory only (a profile that brings its language, a test); notifies when
    // it differs.
    void setCode(const QString& code);

    // Reads the stored choice and makes it current; a storage failure leaves the language as it
    // is. A choice made while the read is still running wins over the stored one.
    QCoro::Task<> load();
    // Makes `code` current at once, then stores it; a failed write is ignored.
    QCoro::Task<> set(QString code);

    // The text to show for an English text in the current language.
    QString tr(const QString& english) const;

    const DynamicNames& dynamicNames() const { return m_dynamicNames; }
    // Replaces the translated category names (the store fills them at every reload).
    void setDynamicNames(DynamicNames names);

signals:
    void codeChanged(const QString& code);
    // The result of tr() may have changed: the language or the category names changed.
    void textsChanged();

private:
    void applyCode(const QString& code);

    std::shared_ptr<const TranslationTables> m_tables;
    QString m_code = QStringLiteral("en");
    DynamicNames m_dynamicNames;
    quint64 m_choiceGeneration = 0;
};

// I18n::instance().tr(english): for texts set on widgets other than Tr (buttons, placeholders,
// window titles). Named so that QObject::tr inside a widget cannot hide it.
QString trText(const QString& english);

// Marks an English text that is kept now and translated where it is shown (a navigation label
// in a table, say), so tools/i18n-missing finds it.
inline QString trKey(const QString& english)
{
    return english;
}

// Runs `apply` now and again whenever the shown texts may have changed, for as long as `context`
// lives. For widgets that cannot be Tr labels:
//   retranslate(button, [button] { button->setText(trText(u"Save"_s)); });
void retranslate(QObject* context, std::function<void()> apply);

// Shorthand for a widget with setText(QString): keeps it showing the translation of `english`.
template <typename Widget>
void bindText(Widget* widget, const QString& english)
{
    retranslate(widget, [widget, english] { widget->setText(trText(english)); });
}
