/*
 * Each link is a fixed prefix followed by encoded text, so an empty message still gives a complete
 * link with an empty value; nothing is opened here.
 */
#include "features/common/share_links.h"

#include "features/common/link_encoding.h"

#ifndef MINTORA_WHATSAPP_HOST
#define MINTORA_WHATSAPP_HOST "wa.me"
#endif

namespace common {

QString whatsAppLink(const QString& message)
{
    return QStringLiteral("https://" MINTORA_WHATSAPP_HOST "?text=") + encodeFormValue(message);
}

QString mailLink(const QString& subject, const QString& body)
{
    return QStringLiteral("mailto:?subject=") + encodeUriComponent(subject) + QStringLiteral("&body=") +
        encodeUriComponent(body);
}

}  // namespace common
