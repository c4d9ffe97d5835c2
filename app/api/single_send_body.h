#pragma once

#include <QByteArray>
#include <QIODevice>

// The body of a request that changes data, handed to Qt as a device that cannot be rewound.
//
// Qt's HTTP/1 channel sends a request again by itself when its connection closes before the
// answer arrives (any method, up to three times). For a change that the service has already
// carried out, that makes a second customer or a second entry. Before such a resend Qt rewinds
// the body through reset(); refusing it makes the reply fail with ContentReSendError instead,
// so a change reaches the service at most once. An empty body works the same way, so body-less
// changes are sent through one too.
class SingleSendBody final : public QIODevice {
    Q_OBJECT
public:
    explicit SingleSendBody(QByteArray bytes, QObject* parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    bool reset() override { return false; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray m_bytes;
};
