#include "api/api_exception.h"

ApiException::ApiException(QString message, int status, QJsonValue data, std::optional<QString> code)
    : m_message(std::move(message)), m_status(status), m_data(std::move(data)), m_code(std::move(code)),
      m_what(m_message.toUtf8())
{
}
