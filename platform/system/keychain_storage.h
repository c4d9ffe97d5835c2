#pragma once

#include "platform/secure_storage.h"

#include <chrono>

namespace platform {

// The user's keyring through QtKeychain (Secret Service on Linux). Never falls back to plain
// text; every call is bounded so a locked keyring waiting for a password cannot hang the caller.
class KeychainStorage final : public SecureStorage {
public:
    explicit KeychainStorage(QString service = QStringLiteral("Mintora"),
                             std::chrono::milliseconds timeout = std::chrono::seconds(5));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

}  // namespace platform
