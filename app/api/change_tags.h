#pragma once

#include <QString>

#include <utility>

// What a change carries beside its body: the key under which the service recognises it when it is
// sent again, and the version of the record it was made from. Empty texts are not sent.
// It has no default: every changing call names its intent's tags, or says it needs none, so a
// call that forgot its intent does not compile.
struct ChangeTags {
    explicit ChangeTags(QString idempotencyKey, QString ifMatch = {})
        : idempotencyKey(std::move(idempotencyKey)), ifMatch(std::move(ifMatch))
    {}
    // For a call that changes nothing twice when repeated (sign-in, token renewal, a preference).
    static ChangeTags none() { return ChangeTags(QString()); }
    // A key of this call alone, for a change that no press can repeat from the same input.
    static ChangeTags newKey();

    QString idempotencyKey;  // "Idempotency-Key"
    QString ifMatch;  // "If-Match": the record's "updatedAt" text as it was received
};

// A new idempotency key: 128 random bits as 32 hex digits.
QString newIdempotencyKey();
