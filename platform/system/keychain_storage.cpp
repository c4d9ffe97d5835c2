#include "platform/system/keychain_storage.h"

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

// Waits for the job; returns false when the time limit passed first.
QCoro::Task<bool> finishes(QKeychain::Job* job, std::chrono::milliseconds timeout)
{
    job->start();
    auto done = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    co_return done.has_value();
}

[[noreturn]] void fail(const char* what, const QString& key, const QString& reason)
{
    // The key names the entry, never its value.
    qCWarning(lcKeychain) << what << key << "failed:" << reason;
    throw SecureStorageError(QStringLiteral("Secure storage %1 failed: %2")
                                 .arg(QLatin1String(what), reason)
                                 .toStdString());
}

}  // namespace

KeychainStorage::KeychainStorage(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout)
{
}

QCoro::Task<std::optional<QString>> KeychainStorage::read(QString key)
{
    auto* job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    if (!co_await finishes(job, m_timeout))
        fail("read", key, QStringLiteral("timed out"));
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        fail("read", key, job->errorString());
    co_return job->textData();
}

QCoro::Task<> KeychainStorage::write(QString key, QString value)
{
    auto* job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    if (!co_await finishes(job, m_timeout))
        fail("write", key, QStringLiteral("timed out"));
    if (job->error() != QKeychain::NoError)
        fail("write", key, job->errorString());
}

QCoro::Task<> KeychainStorage::remove(QString key)
{
    auto* job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    if (!co_await finishes(job, m_timeout))
        fail("delete", key, QStringLiteral("timed out"));
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail("delete", key, job->errorString());
}

}  // namespace platform
