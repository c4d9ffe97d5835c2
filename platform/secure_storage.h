#pragma once

#include <QString>
#include <QStringList>
#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace platform {

// Why the platform's secret store could not be used.
enum class SecureStorageTrouble {
    unavailable,  // no session bus, no Secret Service, no keyring, or it refused for another reason
    locked,  // the keyring stayed locked (its password prompt was declined or could not show)
    noAnswer,  // nobody answered in time (a prompt left open)
};

// A failure of the platform's secret store. Never carries the stored value.
class SecureStorageError : public std::runtime_error {
public:
    explicit SecureStorageError(const std::string& what,
                                SecureStorageTrouble trouble = SecureStorageTrouble::unavailable)
        : std::runtime_error(what), m_trouble(trouble)
    {}
    SecureStorageTrouble trouble() const { return m_trouble; }

private:
    SecureStorageTrouble m_trouble;
};

// A keyring call that takes longer than this is waiting for the person (a password prompt): long
// enough for any keyring that answers by itself.
constexpr std::chrono::milliseconds keyringPromptAfter{400};

// Per-user secret key-value storage. An absent key reads as nullopt and deletes successfully.
// A call may wait for the person (a keyring asking for its password) for up to a minute.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    // Sends the reads of `keys` now and ends when each has ended; each answer (or failure) waits
    // for the next read of its key, once and for a short while, unless a write or removal of the
    // key comes first. A store whose reads cost nothing may ignore it.
    virtual QCoro::Task<> prefetch(QStringList keys);
    // Takes the turn named `name` among the processes of this user that share the store, waiting
    // while another holds it, and keeps it until the answer is dropped: a read, change and write
    // of several keys then sees no other process's write half done. Without the turn in
    // `patience` (or where the store is one process's own) it goes on without: nullptr.
    virtual QCoro::Task<std::shared_ptr<void>> takeTurn(QString name, std::chrono::milliseconds patience);
};

inline QCoro::Task<> SecureStorage::prefetch(QStringList)
{
    co_return;
}

inline QCoro::Task<std::shared_ptr<void>> SecureStorage::takeTurn(QString, std::chrono::milliseconds)
{
    co_return std::shared_ptr<void>();
}

}  // namespace platform
