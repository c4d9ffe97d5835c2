#include "state/utf8_text.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Whole words at a time, the last one overlapping the one before it where the size is not a
// multiple: most texts are a few words long.
bool isAscii(const char* bytes, size_t size)
{
    if (size >= 8) {
        quint64 high = 0;
        quint64 word;
        for (size_t at = 0; at + 8 < size; at += 8) {
            std::memcpy(&word, bytes + at, 8);
            high |= word;
        }
        std::memcpy(&word, bytes + size - 8, 8);
        return ((high | word) & 0x8080808080808080ULL) == 0;
    }
    unsigned char high = 0;
    for (size_t at = 0; at < size; ++at)
        high |= static_cast<unsigned char>(bytes[at]);
    return high < 0x80;
}

#ifdef __SSE2__
// 8 ASCII bytes to 8 UTF-16 code units.
void widen8(const char* from, char16_t* to)
{
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
}
#endif

}  // namespace

QString utf8Text(std::string_view bytes)
{
    const char* from = bytes.data();
    const size_t size = bytes.size();
    if (size == 0 || !isAscii(from, size))
        return QString::fromUtf8(from, qsizetype(size));
    QString text(qsizetype(size), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(text.data());
#ifdef __SSE2__
    if (size >= 8) {
        for (size_t at = 0; at + 8 < size; at += 8)
            widen8(from + at, to + at);
        widen8(from + size - 8, to + size - 8);  // the last 8: any overlap rewrites the same units
        return text;
    }
#endif
    for (size_t at = 0; at < size; ++at)
        to[at] = char16_t(static_cast<unsigned char>(from[at]));
    return text;
}
