#pragma once

#include <QString>
#include <QCoroTask>

#include <optional>
#include <stdexcept>

namespace platform {

// A failure of the platform's secret store (locked, missing or refusing keyring, or a read that
// did not answer in time). Never carries the stored value.
class SecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Per-user secret key-value storage. An absent key reads as nullopt and deletes successfully.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

}  // namespace platform
