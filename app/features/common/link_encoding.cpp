/*
 * Turns text into link-ready ASCII by walking its UTF-8 bytes: letters, digits and a caller's kept
 * set pass through, and the rest become %XX. The two public functions differ only in that set and
 * in how they write a blank.
 */
#include "features/common/link_encoding.h"

#include <QByteArray>

namespace common {
namespace {

QString percentEncode(const QString& text, QByteArrayView kept, bool blankAsPlus)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Without the unsigned cast, bytes above 127 could be negative and index outside the hex
        // table. "é" is C3 A9 and gives "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        const bool alnum = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
        if (alnum || kept.contains(c)) {
            out += QLatin1Char(c);
        } else if (blankAsPlus && byte == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0xF]);
        }
    }
    return out;
}

}  // namespace

QString encodeUriComponent(const QString& text)
{
    return percentEncode(text, "-_.!~*'()", false);
}

QString encodeFormValue(const QString& text)
{
    return percentEncode(text, "-._~", true);
}

}  // namespace common
