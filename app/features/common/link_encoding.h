#pragma once

#include <QString>

// The two encodings of texts put into links that leave the application. Built by hand from the
// UTF-8 bytes: QUrlQuery writes neither "+" for a blank nor these exact sets.
namespace common {

// A URI component: letters, digits and - _ . ! ~ * ' ( ) stay; every other UTF-8 byte becomes
// %XX in upper-case hex ("a b" -> "a%20b", "@" -> "%40"). For the mail link and the UPI link.
QString encodeUriComponent(const QString& text);

// A form value: letters, digits and - . _ ~ stay, a blank becomes "+", every other UTF-8 byte
// %XX ("a b\n" -> "a+b%0A"). For the WhatsApp link.
QString encodeFormValue(const QString& text);

}  // namespace common
