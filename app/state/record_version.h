#pragma once

#include "core/state_error.h"
#include "state/record_json.h"

#include <QString>

#include <exception>

// A record's version is its "updatedAt" text exactly as the service sent it: an update names the
// version it was made from, and the service refuses it when the record has changed since.

QString recordVersion(const RecordJson& raw);
// `raw` with its version replaced by `version`.
RecordJson withVersion(const RecordJson& raw, const QString& version);

// An update refused because the record changed elsewhere since it was read: a 409 or 412 coded
// VERSION_CHANGED or CONFLICT, or a 412 without a code.
bool versionConflict(const std::exception_ptr& failure);

// An update refused as a version conflict, after the store reloaded what the service holds.
// what() is the record kind's own text (English; screens show it translated).
class RecordChanged : public StateError {
public:
    // `version`: the record's version after the reload, empty when the reload did not bring it.
    RecordChanged(const QString& collection, QString version);
    // The text for a conflict on a record of `collection` ("/bills", "/customers", ...).
    static QString textFor(const QString& collection);
    const QString& version() const { return version_; }

private:
    QString version_;
};
