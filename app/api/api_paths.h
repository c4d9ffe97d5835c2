#pragma once

#include <QString>

// False for a text that cannot travel as one path segment: empty, "." or "..", which URL
// normalisation resolves into the collection or its parent however they are encoded.
bool isPathSegment(const QString& segment);

// One path segment with everything percent-encoded except letters, digits and - _ . ! ~ * ' ( ),
// so an id can never add a segment, a query or a fragment. A blank becomes %20. A text that is
// no segment (isPathSegment) throws StateError("This record is not saved yet.").
QString encodePathSegment(const QString& segment);

// "<collection>/<encoded id>[/<suffix>]", e.g. recordPath("/parties", id, "statement").
// An id that is no segment (empty, "." or "..") throws StateError("This record is not saved
// yet."): a request must never reach the bare collection path, or another one, by accident.
QString recordPath(const QString& collection, const QString& id, const QString& suffix = {});
