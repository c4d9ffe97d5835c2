// The total of a document in Indian English words, as the printed document writes it.
#include "features/billing/invoice_document.h"

namespace billing {
namespace {

const char* const kOnes[] = {"",         "One",     "Two",     "Three",     "Four",     "Five",    "Six",
                             "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
                             "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// Words of a number below 2000, each group followed by one blank.
QString three(qint64 n)
{
    if (n <= 0)
        return {};
    if (n < 20)
        return QString::fromLatin1(kOnes[n]) + QLatin1Char(' ');
    if (n < 100) {
        QString words = QString::fromLatin1(kTens[n / 10]) + QLatin1Char(' ');
        if (n % 10)
            words += QString::fromLatin1(kOnes[n % 10]) + QLatin1Char(' ');
        return words;
    }
    return QString::fromLatin1(kOnes[n / 100]) + QStringLiteral(" Hundred ") + three(n % 100);
}

// Words of a whole number split the Indian way: crores, lakhs, thousands and the last three digits.
QString indian(qint64 n)
{
    const qint64 crores = n / 10000000;
    const qint64 lakhs = n % 10000000 / 100000;
    const qint64 thousands = n % 100000 / 1000;
    const qint64 rest = n % 1000;
    QString words;
    if (crores > 0)
        // Below 2000 crore the count reads as hundreds ("Twelve Hundred Fifty Crore"); above, it
        // is grouped the same way again ("Twenty Thousand Crore").
        words += (crores < 2000 ? three(crores) : indian(crores) + QLatin1Char(' ')) + QStringLiteral("Crore ");
    if (lakhs > 0)
        words += three(lakhs) + QStringLiteral("Lakh ");
    if (thousands > 0)
        words += three(thousands) + QStringLiteral("Thousand ");
    words += three(rest);
    return words.trimmed();
}

}  // namespace

QString InvoiceDocument::amountInWords(Money amount)
{
    const std::int64_t whole = amount.abs().paise();
    const std::int64_t rupees = whole / 100;
    const std::int64_t paise = whole % 100;
    if (rupees == 0 && paise == 0)
        return QStringLiteral("Zero Rupees Only");
    QString words = indian(rupees);
    if (!words.isEmpty())
        words += QStringLiteral(" Rupees");
    if (paise > 0) {
        if (!words.isEmpty())
            words += QStringLiteral(" and");
        words += QLatin1Char(' ') + three(paise).trimmed() + QStringLiteral(" Paise");
    }
    return (words + QStringLiteral(" Only")).trimmed();
}

}  // namespace billing
