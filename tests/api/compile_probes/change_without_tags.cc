// Must not compile: a change names its intent's tags, or ChangeTags::none() when it needs no key.
#include "api/api_client.h"

QCoro::Task<QJsonValue> forgotTheIntent(ApiClient& client)
{
    return client.post(QStringLiteral("/customers"), QJsonObject());
}
