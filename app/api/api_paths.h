#pragma once

#include <QString>

// One path segment with everything percent-encoded except letters, digits and - _ . ! ~ * ' ( ),
// so an id can never add a segment, a query or a fragment. A blank becomes %20.
QString encodePathSegment(const QString& segment);

// "<collection>/<encoded id>[/<suffix>]", e.g. recordPath("/parties", id, "statement").
// An empty id throws StateError("This record is not saved yet."): a request must never reach the
// bare collection path by accident.
QString recordPath(const QString& collection, const QString& id, const QString& suffix = {});
