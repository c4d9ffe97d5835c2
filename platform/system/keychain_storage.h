#pragma once

#include "platform/secure_storage.h"

#include <chrono>
#include <map>
#include <memory>

namespace platform {

// The user's keyring through QtKeychain (Secret Service on Linux). Never falls back to plain
// text. A call waits up to `patience` for the keyring: long enough for the person to answer its
// prompt to create or unlock a keyring, bounded so that a prompt nobody answers cannot hang the
// caller. Without a session bus it fails at once, without starting one.
class KeychainStorage final : public SecureStorage {
public:
    explicit KeychainStorage(QString service = QStringLiteral("Mintora"),
                             std::chrono::milliseconds patience = std::chrono::minutes(1),
                             std::chrono::milliseconds earlyAnswerLife = std::chrono::seconds(5));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    // The keyring answers one call at a time, and each answer is taken on a turn of the UI
    // thread's event loop: reads sent together, before the window's first paints, are not queued
    // behind them. An answer older than `earlyAnswerLife` is not used: the key is read again.
    QCoro::Task<> prefetch(QStringList keys) override;
    // A lock file in the user's runtime folder: a process that ends without letting go leaves a
    // lock that the next taker finds stale.
    QCoro::Task<std::shared_ptr<void>> takeTurn(QString name, std::chrono::milliseconds patience) override;

private:
    class EarlyRead;

    QString m_service;
    std::chrono::milliseconds m_patience;
    std::chrono::milliseconds m_earlyAnswerLife;
    std::map<QString, std::shared_ptr<EarlyRead>> m_early;
};

}  // namespace platform
