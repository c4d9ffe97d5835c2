/*
 * Sends the rows in consecutive chunks, one request at a time, and adds up the answers.
 * bulkImportBody shapes a chunk, the chunk's change intent supplies what is posted, and
 * readChunkAnswer checks the answer and folds it into the running outcome. An exception leaves the
 * loop without an outcome, though onSent has by then reported the chunks that were finished.
 */
#include "features/contacts/contact_import.h"

#include "api/api_client.h"
#include "core/state_error.h"
#include "i18n/i18n.h"
#include "state/change_intent.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace contacts {

namespace {

StateError unreadableAnswer()
{
    return StateError(QStringLiteral("The server returned an invalid response."));
}

// Adds one chunk's answer to `outcome`; `chunk` are the rows it was about.
void readChunkAnswer(const QJsonValue& data, const QList<ImportCandidate>& chunk, ImportOutcome& outcome)
{
    const QJsonValue summary = data.toObject().value(QStringLiteral("summary"));
    if (!data.isObject() || !summary.isObject())
        throw unreadableAnswer();
    // A count that is absent or not a number adds 0, the fallback of toInt; only a missing summary
    // object is an error.
    outcome.created += summary.toObject().value(QStringLiteral("created")).toInt();
    outcome.duplicates += summary.toObject().value(QStringLiteral("duplicate")).toInt();
    for (const QJsonValue& item : data.toObject().value(QStringLiteral("results")).toArray()) {
        const QJsonObject result = item.toObject();
        const QString status = result.value(QStringLiteral("status")).toString();
        if (status != QLatin1String("invalid") && status != QLatin1String("limit"))
            continue;
        const QJsonValue index = result.value(QStringLiteral("index"));
        // The index counts within the chunk, not the whole import: with 500 rows to a chunk, index
        // 3 in the second answer is row 503 of the list, counted from 0. A missing, fractional or
        // out-of-range index is refused before it is used to look up a row.
        const double at = index.toDouble(-1);
        if (!index.isDouble() || at != std::floor(at) || at < 0 || at >= chunk.size())
            throw unreadableAnswer();
        // The line is the one in the pasted text, which a header or skipped blank rows make differ
        // from the index.
        outcome.refusals.append(trText(QStringLiteral("Line %1: %2"))
                                    .arg(chunk[int(at)].line)
                                    .arg(result.value(QStringLiteral("reason")).toString()));
    }
}

}  // namespace

QJsonObject bulkImportBody(const QList<ImportCandidate>& rows, PartyKind kind)
{
    const QString type = kind == PartyKind::customer ? QStringLiteral("credit") : QStringLiteral("debit");
    QJsonArray items;
    for (const ImportCandidate& c : rows) {
        items.append(QJsonObject{{QStringLiteral("name"), c.name},
                                 {QStringLiteral("phone"), c.phone},
                                 {QStringLiteral("openingBalance"), c.opening.rupees()},
                                 {QStringLiteral("openingBalanceType"), type},
                                 {QStringLiteral("notes"), c.notes}});
    }
    return QJsonObject{{QStringLiteral("items"), items}};
}

QCoro::Task<ImportOutcome> sendContacts(QList<ImportCandidate> rows, PartyKind kind,
                                        std::shared_ptr<ChangeIntents> changes, std::function<void(int sent)> onSent)
{
    const QString path =
        kind == PartyKind::customer ? QStringLiteral("/customers/bulk") : QStringLiteral("/suppliers/bulk");
    ImportOutcome outcome;
    for (qsizetype from = 0; from < rows.size(); from += kImportChunk) {
        const QList<ImportCandidate> chunk = rows.mid(from, kImportChunk);
        const QJsonObject body = bulkImportBody(chunk, kind);
        // The intent is found by the chunk's position: "0" for rows 0 to 499, "1" for rows 500 to
        // 999. The same rows must therefore come in the same order when an import is repeated.
        const std::shared_ptr<ChangeIntent> intent = changes->of(QString::number(from / kImportChunk));
        const ChangeIntent::Send send = intent->send(body);
        // What is posted is the body and tags handed out by the intent, not the body built above.
        auto posting = ApiClient::instance().request(QStringLiteral("POST"), path, send.body, std::nullopt, send.tags);
        const QJsonValue data = co_await awaitUnder(intent, std::move(posting));
        readChunkAnswer(data, chunk, outcome);
        // Called only after the answer was read without an error, so progress does not count a
        // chunk whose answer was refused.
        if (onSent)
            onSent(int(chunk.size()));
    }
    co_return outcome;
}

}  // namespace contacts
