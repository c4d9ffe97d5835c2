#include "platform_doubles.h"

#include "platform/services.h"

namespace testing_support {

QCoro::Task<std::optional<QString>> MemorySecureStorage::read(QString key)
{
    log.append(QStringLiteral("read ") + key);
    if (failReads)
        throw platform::SecureStorageError("keyring unavailable");
    if (auto it = values.constFind(key); it != values.constEnd())
        co_return *it;
    co_return std::nullopt;
}

QCoro::Task<> MemorySecureStorage::write(QString key, QString value)
{
    log.append(QStringLiteral("write ") + key);
    if (failWrites)
        throw platform::SecureStorageError("keyring unavailable");
    values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStorage::remove(QString key)
{
    log.append(QStringLiteral("delete ") + key);
    if (failWrites)
        throw platform::SecureStorageError("keyring unavailable");
    values.remove(key);
    co_return;
}

PlatformDoubles installPlatformDoubles()
{
    PlatformDoubles doubles{std::make_shared<MemorySecureStorage>(), std::make_shared<FixedClock>(),
                            std::make_shared<RecordingClipboard>(), std::make_shared<RecordingUrlLauncher>(),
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
