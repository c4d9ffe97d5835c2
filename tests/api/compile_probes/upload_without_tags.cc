// Must not compile: an upload's options name its intent's tags, or ChangeTags::none().
#include "api/api_client.h"

QCoro::Task<QJsonValue> forgotTheIntent(ApiClient& client)
{
    MultipartOptions options;
    options.field = QStringLiteral("evidence");
    return client.multipart(QStringLiteral("/defaulters/d1/evidence"), {}, options);
}
