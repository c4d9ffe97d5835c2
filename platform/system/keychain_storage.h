#pragma once

#include "platform/secure_storage.h"

#include <chrono>

namespace platform {

// The user's keyring through QtKeychain (Secret Service on Linux). Never falls back to plain
// text. A call waits up to `patience` for the keyring: long enough for the person to answer its
// prompt to create or unlock a keyring, bounded so that a prompt nobody answers cannot hang the
// caller. Without a session bus it fails at once, without starting one.
class KeychainStorage final : public SecureStorage {
public:
    explicit KeychainStorage(QString service = QStringLiteral("Mintora"),
                             std::chrono::milliseconds patience = std::chrono::minutes(1));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_patience;
};

}  // namespace platform
