/*
 * Serves a byte array to Qt's network code through a device that can only be read forwards; the
 * constructor opens it.
 */
#include "api/single_send_body.h"

#include <cstring>

SingleSendBody::SingleSendBody(QByteArray bytes, QObject* parent) : QIODevice(parent), m_bytes(std::move(bytes))
{
    open(QIODevice::ReadOnly);
}

bool SingleSendBody::seek(qint64 position)
{
    // Only forward: going back would be the rewind of a resend.
    if (position < pos())
        return false;
    return QIODevice::seek(position);
}

qint64 SingleSendBody::readData(char* data, qint64 maxSize)
{
    // Near the end only the rest is copied: of 10 bytes at position 8, a request for 16 gets 2.
    const qint64 count = qMin(maxSize, m_bytes.size() - pos());
    if (count <= 0)
        return 0;
    std::memcpy(data, m_bytes.constData() + pos(), static_cast<size_t>(count));
    return count;
}

qint64 SingleSendBody::writeData(const char*, qint64)
{
    return -1;
}
