#pragma once

#include "features/contacts/import_model.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <memory>

class ChangeIntents;

namespace contacts {

// The most contacts one bulk request carries.
inline constexpr int kImportChunk = 500;

// What the service made of an import, summed over its requests.
struct ImportOutcome {
    int created = 0;
    int duplicates = 0;
    // "Line <n>: <reason>" for each row the service refused, in the order of the rows.
    QStringList refusals;
};

// The body of one bulk request: {"items": [...]} in the rows' order.
QJsonObject bulkImportBody(const QList<ImportCandidate>& rows, PartyKind kind);

// Creates `rows` as parties of `kind`, 500 to a request and in order; `onSent` gets the size of
// each chunk once its answer is read. A failed request or an answer without its summary, or
// naming a row outside its chunk, stops there (ApiException or StateError): the later chunks are
// not sent. `changes` holds a change per chunk, kept by the page: the same import pressed again
// after a chunk's answer was lost sends that chunk under the key it had.
QCoro::Task<ImportOutcome> sendContacts(QList<ImportCandidate> rows, PartyKind kind,
                                        std::shared_ptr<ChangeIntents> changes,
                                        std::function<void(int sent)> onSent = {});

}  // namespace contacts
