/*
 * Draws idempotency keys from the system's random generator: four 32-bit words become 16 bytes,
 * written as 32 hex digits.
 */
#include "api/change_tags.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <array>

QString newIdempotencyKey()
{
    std::array<quint32, 4> bits{};
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bits.data()), sizeof(bits)).toHex());
}

ChangeTags ChangeTags::newKey()
{
    return ChangeTags(newIdempotencyKey());
}
