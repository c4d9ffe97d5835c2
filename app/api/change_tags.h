#pragma once

#include <QString>

// What a change carries beside its body: the key under which the service recognises it when it is
// sent again, and the version of the record it was made from. Empty texts are not sent.
struct ChangeTags {
    QString idempotencyKey;  // "Idempotency-Key"
    QString ifMatch;         // "If-Match": the record's "updatedAt" text as it was received
};

// A new idempotency key: 128 random bits as 32 hex digits.
QString newIdempotencyKey();
