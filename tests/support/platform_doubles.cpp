/*
 * Keeps secrets in a map whose calls can be held or made to fail, and puts it and the other
 * doubles in place of the platform services. A read, write or delete is logged first, then waits
 * if held, then fails if told to, and only then touches the values. A test can therefore see a
 * held call in the log and still choose its outcome before open() releases it.
 */
#include "platform_doubles.h"

#include "platform/services.h"

#include <QCoroSignal>

namespace testing_support {

void MemorySecureStorage::fail() const
{
    throw platform::SecureStorageError("keyring unavailable", trouble);
}

void MemorySecureStorage::open()
{
    // Cleared before the signal, so a resumed caller's next call does not wait for another
    // release.
    holdReads = false;
    holdWrites = false;
    emit m_latch.opened();
}

QCoro::Task<std::optional<QString>> MemorySecureStorage::read(QString key)
{
    log.append(QStringLiteral("read ") + key);
    if (holdReads) {
        ++waitsStarted;
        co_await qCoro(&m_latch, &Latch::opened);
    }
    if (failReads)
        fail();
    // A missing key gives nullopt, while a stored empty string comes back as a value.
    if (auto it = values.constFind(key); it != values.constEnd())
        co_return *it;
    co_return std::nullopt;
}

QCoro::Task<> MemorySecureStorage::prefetch(QStringList keys)
{
    log.append(QStringLiteral("prefetch ") + keys.join(u' '));
    co_return;
}

QCoro::Task<> MemorySecureStorage::write(QString key, QString value)
{
    log.append(QStringLiteral("write ") + key);
    if (holdWrites) {
        ++waitsStarted;
        co_await qCoro(&m_latch, &Latch::opened);
    }
    if (failWrites)
        fail();
    values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStorage::remove(QString key)
{
    log.append(QStringLiteral("delete ") + key);
    if (holdWrites) {
        ++waitsStarted;
        co_await qCoro(&m_latch, &Latch::opened);
    }
    if (failWrites)
        fail();
    values.remove(key);
    co_return;
}

PlatformDoubles installPlatformDoubles()
{
    // Shared with the services, so a flag set on the returned doubles changes how later platform
    // calls behave.
    PlatformDoubles doubles{std::make_shared<MemorySecureStorage>(), std::make_shared<FixedClock>(),
                            std::make_shared<RecordingClipboard>(),  std::make_shared<RecordingUrlLauncher>(),
                            std::make_shared<TempDownloadsFolder>(), std::make_shared<ScriptedFilePicker>()};
    platform::setSecureStorage(doubles.storage);
    platform::setClock(doubles.clock);
    platform::setClipboard(doubles.clipboard);
    platform::setUrlLauncher(doubles.launcher);
    platform::setDownloadsFolder(doubles.downloads);
    platform::setFilePicker(doubles.files);
    return doubles;
}

}  // namespace testing_support
