#include "platform/system/keychain_storage.h"

#include "platform/session_bus.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcKeychain, "mintora.platform.keychain")

namespace platform {
namespace {

template <typename Job>
Job* makeJob(const QString& service, const QString& key)
{
    auto* job = new Job(service);
    job->setAutoDelete(true);  // the job outlives a timed-out wait and cleans up when it ends
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

[[noreturn]] void fail(const char* what, const QString& key, const QString& reason, SecureStorageTrouble trouble)
{
    // The key names the entry, never its value.
    qCWarning(lcKeychain) << what << key << "failed:" << reason;
    throw SecureStorageError(QStringLiteral("Secure storage %1 failed: %2")
                                 .arg(QLatin1String(what), reason)
                                 .toStdString(),
                             trouble);
}

SecureStorageTrouble troubleOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return SecureStorageTrouble::locked;
    default:
        return SecureStorageTrouble::unavailable;
    }
}

// Starts the job and waits for it; fails when it does not end in time or ends with an error
// other than the ones `accepted` lets through.
QCoro::Task<> run(QKeychain::Job* job, const char* what, std::chrono::milliseconds patience,
                  QKeychain::Error accepted = QKeychain::NoError)
{
    const QString key = job->key();
    if (!sessionBusReachable()) {
        // Asking D-Bus now would start a bus of our own (X11 autolaunch) that outlives us.
        delete job;
        fail(what, key, QStringLiteral("no session bus"), SecureStorageTrouble::unavailable);
    }
    job->start();
    const auto done = co_await qCoro(job, &QKeychain::Job::finished, patience);
    if (!done.has_value())
        fail(what, key, QStringLiteral("no answer in time"), SecureStorageTrouble::noAnswer);
    if (job->error() != QKeychain::NoError && job->error() != accepted)
        fail(what, key, job->errorString(), troubleOf(job->error()));
}

}  // namespace

KeychainStorage::KeychainStorage(QString service, std::chrono::milliseconds patience)
    : m_service(std::move(service)), m_patience(patience)
{
}

QCoro::Task<std::optional<QString>> KeychainStorage::read(QString key)
{
    auto* job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job, "read", m_patience, QKeychain::EntryNotFound);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    co_return job->textData();
}

QCoro::Task<> KeychainStorage::write(QString key, QString value)
{
    auto* job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job, "write", m_patience);
}

QCoro::Task<> KeychainStorage::remove(QString key)
{
    // "Entry not found" on delete: it is gone, which is what was asked.
    co_await run(makeJob<QKeychain::DeletePasswordJob>(m_service, key), "delete", m_patience,
                 QKeychain::EntryNotFound);
}

}  // namespace platform
