#include "i18n/ui_text.h"

#include "i18n/i18n.h"
#include "i18n/plural.h"

namespace {

// The form of `n` things in the current language, %1 filled with n. A count whose English reads
// the same for one and many names its other form with the note " [many]": the tables translate
// it, English shows it without the note (as tr shows every note).
QString countedForm(qint64 n, const QString& one, const QString& other)
{
    const I18n& i18n = I18n::instance();
    const QString& form = isSingularCount(i18n.code(), n) ? one : other;
    return i18n.tr(form).arg(n);
}

}  // namespace

UiText UiText::asIs(QString data)
{
    UiText t;
    t.source_ = std::move(data);
    return t;
}

UiText UiText::counted(qint64 n, QString one, QString other)
{
    UiText t(std::move(one));
    t.other_ = std::move(other);
    t.count_ = n;
    return t;
}

UiText UiText::arg(const QString& data) const
{
    return arg(asIs(data));
}

UiText UiText::arg(qint64 number) const
{
    return arg(asIs(QString::number(number)));
}

UiText UiText::arg(const UiText& text) const
{
    UiText t = *this;
    t.args_.append(std::make_shared<const UiText>(text));
    return t;
}

QString UiText::shown() const
{
    const QString s = !translates_ ? source_ : count_ ? countedForm(*count_, source_, other_) : trText(source_);
    if (args_.isEmpty())
        return s;
    // One pass, %n to the n-th argument: a name holding "%2" is not filled again.
    const qsizetype first = count_ ? 2 : 1;  // a count's %1 is its number
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const qsizetype n = i + 1 < s.size() ? s[i + 1].digitValue() : -1;
        if (s[i] == u'%' && n >= first && n - first < args_.size()) {
            out += args_[n - first]->shown();
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool UiText::operator==(const UiText& other) const
{
    if (source_ != other.source_ || other_ != other.other_ || count_ != other.count_ ||
        translates_ != other.translates_ || args_.size() != other.args_.size())
        return false;
    for (qsizetype i = 0; i < args_.size(); ++i)
        if (!(*args_[i] == *other.args_[i]))
            return false;
    return true;
}
