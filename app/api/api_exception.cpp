#include "api/api_exception.h"

ApiException::ApiException(QString message, int status, QJsonValue data, std::optional<QString> code)
    : m_message(std::move(message)),
      m_status(status),
      m_data(std::move(data)),
      m_code(std::move(code)),
      m_what(m_message.toUtf8())
{}

ApiException ApiException::answerLost()
{
    // Says what is known: the service may have saved it, so the user looks before repeating it.
    ApiException lost = ApiException(
        QStringLiteral("The service may not have received this change. Check the list before trying again."), 0);
    lost.m_outcomeUnknown = true;
    return lost;
}
