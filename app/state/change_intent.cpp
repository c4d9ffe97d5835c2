/*
 * Decides whether a press starts a new change or repeats one whose answer was lost. press()
 * compares the input, send() hands out the body and tags, and finish() keeps or drops them by the
 * outcome.
 */
#include "state/change_intent.h"

#include "state/quiet_reload.h"

#include <QCryptographicHash>
#include <QJsonArray>

// New input clears before_ and the noted matches, so a screen has to set them after this call.
bool ChangeIntent::press(const QJsonObject& input)
{
    pressed_ = true;
    resumed_ = resends(input);
    if (!resumed_) {
        input_ = input;
        before_ = QJsonValue();
        forgetMatched();
        kept_.reset();
        lost_ = false;
    }
    return resumed_;
}

ChangeIntent::Send ChangeIntent::send(const QJsonObject& body, const QString& version)
{
    if (!pressed_)
        press(body);
    // A resumed change ignores the arguments and goes out with its first body, key and version.
    if (!resumed_ || !kept_)
        kept_ = Send{body, ChangeTags{newIdempotencyKey(), version}};
    sending_ = true;
    return *kept_;
}

void ChangeIntent::finish(const std::exception_ptr& failure)
{
    pressed_ = false;
    resumed_ = false;
    sending_ = false;
    lost_ = failure && answerLost(failure);
    if (!lost_) {
        kept_.reset();
        input_ = QJsonObject();
        before_ = QJsonValue();
        forgetMatched();
    }
}

// Reads at most once and keeps the result; an empty list can also mean nothing was noted, which
// notedBefore() tells apart.
const QStringList& ChangeIntent::matchedBefore() const
{
    if (!matchedBefore_) {
        matchedBefore_ = readMatched_ ? readMatched_() : QStringList();
        readMatched_ = nullptr;  // the list it read is let go of
    }
    return *matchedBefore_;
}

void ChangeIntent::forgetMatched()
{
    readMatched_ = nullptr;
    matchedBefore_.reset();
    noted_ = false;
}

QCoro::Task<QJsonValue> awaitUnder(std::shared_ptr<ChangeIntent> intent, QCoro::Task<QJsonValue> change)
{
    std::exception_ptr failure;
    try {
        QJsonValue answer = co_await std::move(change);
        intent->finish(nullptr);
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    // Recorded before the failure passes on, so the caller's next press already finds the change
    // lost or ended.
    intent->finish(failure);
    std::rethrow_exception(failure);
}

QJsonObject uploadInput(const QList<ApiUpload>& files)
{
    QJsonArray list;
    for (const ApiUpload& file : files) {
        // The digest stands for the contents, so a renamed or edited file makes different input,
        // as does another file order.
        const QByteArray digest = QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256).toHex();
        list.append(QJsonObject{{QStringLiteral("name"), file.fileName},
                                {QStringLiteral("sha256"), QString::fromLatin1(digest)}});
    }
    return QJsonObject{{QStringLiteral("files"), list}};
}

std::shared_ptr<ChangeIntent> ChangeIntents::of(const QString& key)
{
    // A reference into the hash, so the new intent is stored under its key.
    std::shared_ptr<ChangeIntent>& intent = intents_[key];
    if (!intent)
        intent = std::make_shared<ChangeIntent>();
    return intent;
}
