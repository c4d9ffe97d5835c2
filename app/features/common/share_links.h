#pragma once

#include <QString>

// The links the share dialog hands to the URL launcher, as exact encoded texts.
namespace common {

// WhatsApp's click-to-chat web link with no recipient: "https://<host>?text=" and the message
// form-encoded ("+" for a blank, %0A for a line break). The host is a build setting
// (MINTORA_WHATSAPP_HOST).
QString whatsAppLink(const QString& message);
// "mailto:?subject=<subject>&body=<body>", both URI-component encoded (%20 for a blank).
QString mailLink(const QString& subject, const QString& body);

}  // namespace common
