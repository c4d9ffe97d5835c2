#include "state/party_rules.h"

#include "platform/services.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// ASCII digits only: a phone, Aadhaar or GSTIN in another script's digits is not accepted.
bool matchesWhole(const QString& pattern, const QString& text)
{
    return QRegularExpression(pattern).match(text).hasMatch();
}

}  // namespace

QString lastTenDigits(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits.size() > 10 ? digits.right(10) : digits;
}

QString titleCase(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString openingTypeLabel(const QString& openingType)
{
    return openingType == QLatin1String("credit") ? QStringLiteral("You gave") : QStringLiteral("You got");
}

QString openingTypeExplain(PartyKind kind, const QString& openingType)
{
    if (kind == PartyKind::customer) {
        return openingType == QLatin1String("credit")
            ? QStringLiteral("You gave: the customer owes you this amount.")
            : QStringLiteral("You got: you owe the customer this amount (advance).");
    }
    return openingType == QLatin1String("debit")
        ? QStringLiteral("You got: you owe the supplier this amount.")
        : QStringLiteral("You gave: the supplier owes you this amount (advance).");
}

std::optional<QString> validateAmountOrEmpty(const QString& text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double amount = value.toDouble(&ok);
    // toDouble reads "inf" and "nan"; only a finite amount of zero or more is one.
    if (ok && std::isfinite(amount) && amount >= 0)
        return std::nullopt;
    return QStringLiteral("Enter an amount of zero or more");
}

std::optional<QString> validateGstin(const QString& text)
{
    const QString value = text.trimmed().toUpper();
    if (value.isEmpty() || matchesWhole(QStringLiteral("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][A-Z0-9]Z[A-Z0-9]$"), value))
        return std::nullopt;
    return QStringLiteral("Enter a valid 15-character GSTIN");
}

std::optional<QString> validateTenDigitPhone(const QString& text)
{
    if (matchesWhole(QStringLiteral("^[0-9]{10}$"), text.trimmed()))
        return std::nullopt;
    return QStringLiteral("Mobile number must be exactly 10 digits");
}

std::optional<QString> validateEmail(const QString& text)
{
    const QString value = text.trimmed();
    if (value.isEmpty() || matchesWhole(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"), value))
        return std::nullopt;
    return QStringLiteral("Enter a valid email address");
}

std::optional<QString> validateAadhaar(const QString& text)
{
    const QString value = text.trimmed();
    if (value.isEmpty() || matchesWhole(QStringLiteral("^[0-9]{12}$"), value))
        return std::nullopt;
    return QStringLiteral("Aadhaar number must be exactly 12 digits");
}

QCoro::Task<> copyToClipboard(QString text)
{
    platform::clipboard().setText(text);
    co_return;
}
