#pragma once

#include "api/api_upload.h"
#include "api/change_tags.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// One user intent's change (one form submission, one dialog's save, one confirmation), kept by
// the screen while it is open. A change whose answer was lost is sent again by the next press made
// from the same input as it was first sent: the same body under the same idempotency key and the
// same version, so the service carries it out at most once. Other input starts a new change under
// a new key; any answer (success or refusal) ends the change, so the next press makes a new key.
class ChangeIntent {
public:
    // What one send carries.
    struct Send {
        QJsonObject body;
        ChangeTags tags;
    };

    // Starts a press made from `input` (what the user entered, as JSON). True when the change
    // whose answer was lost was made from the same input: send() then gives it again as it was.
    bool press(const QJsonObject& input);
    // Whether the current press goes on with a change whose answer was lost.
    bool resumed() const { return resumed_; }
    // Whether a press made from `input` would: screens skip the checks against the reloaded
    // records, which may already hold the change.
    // A press while the change is still being sent counts too: it must not replace what it sent.
    bool resends(const QJsonObject& input) const { return (lost_ || sending_) && kept_ && input == input_; }
    // Whether a change was sent and its answer lost.
    bool lost() const { return lost_; }
    // The input the change was pressed from, kept while its answer is unknown (empty otherwise).
    const QJsonObject& input() const { return input_; }
    // What the screen noted of the record when the change was first pressed (the stock before a
    // movement), kept with the change while its answer is unknown: a resend finds by it whether
    // the reloaded record holds the change already.
    void setBefore(const QJsonValue& value) { before_ = value; }
    const QJsonValue& before() const { return before_; }
    // The ids of the records that already matched a new record's change when it was first
    // pressed (see resend_lookup.h), read by `read` from the list as it was then, and only when
    // asked: almost every answer arrives, and a large shop's list is long. None noted: the change
    // cannot tell its record apart.
    void noteMatchedBefore(std::function<QStringList()> read)
    {
        readMatched_ = std::move(read);
        matchedBefore_.reset();
        noted_ = true;
    }
    bool notedBefore() const { return noted_; }
    const QStringList& matchedBefore() const;
    // The version the change being sent was made from; empty when it names none.
    QString sentVersion() const { return kept_ ? kept_->tags.ifMatch : QString(); }

    // The body and tags to send: the lost change's when resumed, else `body` and `version` kept
    // under a new key. Without press() first, `body` is the input.
    Send send(const QJsonObject& body, const QString& version = {});
    // The answer of the send: `failure` is null for a success.
    void finish(const std::exception_ptr& failure);

private:
    void forgetMatched();

    bool pressed_ = false;
    bool resumed_ = false;
    bool lost_ = false;
    bool sending_ = false;
    QJsonObject input_;
    QJsonValue before_;
    mutable std::function<QStringList()> readMatched_;
    mutable std::optional<QStringList> matchedBefore_;
    bool noted_ = false;
    std::optional<Send> kept_;
};

// Awaits a change sent under `intent`, which learns its outcome (kept for the next press when the
// answer was lost); the failure passes on.
QCoro::Task<QJsonValue> awaitUnder(std::shared_ptr<ChangeIntent> intent, QCoro::Task<QJsonValue> change);

// The input of an upload press: the files' names and contents, so that the same files picked
// again after a lost answer make the same press.
QJsonObject uploadInput(const QList<ApiUpload>& files);

// The changes of one action that sends several (a chunk each, a reminder each), each by its key:
// the same action pressed again finds each one's change as it left it.
class ChangeIntents {
public:
    std::shared_ptr<ChangeIntent> of(const QString& key);

private:
    QHash<QString, std::shared_ptr<ChangeIntent>> intents_;
};
