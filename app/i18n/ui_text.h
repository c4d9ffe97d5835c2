#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// What a control shows, by type: one of the program's texts, translated where it is shown, or
// data shown exactly as it is (a party's or a product's name, a note, a figure). A string literal
// u"Save" is a text; a QString is neither until it says which: UiText(key) for an English key
// kept in a variable, UiText::asIs(name) for data. So a name can never be looked up in the
// tables (a party called "Cash" stays "Cash"), and a text can never skip them.
class UiText {
public:
    UiText() = default;
    // A literal is one of the program's texts.
    template <qsizetype N>
    UiText(const char16_t (&english)[N]) : UiText(QString::fromUtf16(english, N - 1))
    {}
    // An English text held in a variable (a label chosen by a status, say).
    explicit UiText(QString english) : source_(std::move(english)), translates_(true) {}

    static UiText asIs(QString data);
    // `n` things: the translation of `one` or `other` by the language's rule, %1 filled with n.
    static UiText counted(qint64 n, QString one, QString other);

    // Fills the next placeholder after translation: data as it is, a text translated.
    UiText arg(const QString& data) const;
    UiText arg(qint64 number) const;
    UiText arg(const UiText& text) const;

    // What the user reads in the current language.
    QString shown() const;
    // The English text, or the data.
    QString source() const { return source_; }
    bool translates() const { return translates_; }
    bool isEmpty() const { return source_.isEmpty(); }

    bool operator==(const UiText& other) const;

private:
    QString source_;
    QString other_;  // the plural form of a count
    std::optional<qint64> count_;
    QList<std::shared_ptr<const UiText>> args_;
    bool translates_ = false;
};
