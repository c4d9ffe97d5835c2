#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>

// The failure of every service call. status is the HTTP status, or 0 when no usable answer
// arrived (time-out, no connection, a body that is not an object). what() is the message alone,
// which is what screens show.
class ApiException : public std::exception {
public:
    explicit ApiException(QString message, int status = 0, QJsonValue data = QJsonValue::Undefined,
                          std::optional<QString> code = std::nullopt);

    // A change that was sent and whose answer never came (the connection closed, or the time
    // limit passed): the service may or may not have carried it out. Status 0.
    static ApiException answerLost();

    const QString& message() const { return m_message; }
    int status() const { return m_status; }
    const QJsonValue& data() const { return m_data; }
    const std::optional<QString>& code() const { return m_code; }
    // True for answerLost(): repeating the change could carry it out twice.
    bool outcomeUnknown() const { return m_outcomeUnknown; }

    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    int m_status;
    QJsonValue m_data;
    std::optional<QString> m_code;
    QByteArray m_what;
    bool m_outcomeUnknown = false;
};
