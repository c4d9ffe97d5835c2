#include "features/common/search_amount.h"

#include <charconv>
#include <cmath>

QString searchAmount(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    // Fixed notation in its shortest round-trip form: 1e21 stays digits, 0.1 stays "0.1".
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}
