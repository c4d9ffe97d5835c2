#include "platform/system/keychain_storage.h"

#include "platform/session_bus.h"
#include "platform/signal_wait.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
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
    throw SecureStorageError(
        QStringLiteral("Secure storage %1 failed: %2").arg(QLatin1String(what), reason).toStdString(), trouble);
}

SecureStorageTrouble troubleOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser: return SecureStorageTrouble::locked;
    default: return SecureStorageTrouble::unavailable;
    }
}

// What a job ended with.
struct JobEnd {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;  // a read's answer
};

// Starts the job and waits for it; fails when it does not end in time or ends with an error
// other than the ones `accepted` lets through.
QCoro::Task<JobEnd> run(QKeychain::Job* job, const char* what, std::chrono::milliseconds patience,
                        QKeychain::Error accepted = QKeychain::NoError)
{
    const QString key = job->key();
    if (!sessionBusReachable()) {
        // Asking D-Bus now would start a bus of our own (X11 autolaunch) that outlives us.
        delete job;
        fail(what, key, QStringLiteral("no session bus"), SecureStorageTrouble::unavailable);
    }
    // The job deletes itself once it has told its end, which can be before the wait below
    // resumes: its outcome is taken while it tells it.
    auto end = std::make_shared<JobEnd>();
    QObject::connect(job, &QKeychain::Job::finished, job, [end](QKeychain::Job* done) {
        end->error = done->error();
        end->errorString = done->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            end->text = read->textData();
    });
    job->start();
    if (!co_await signalWithin(job, &QKeychain::Job::finished, patience))
        fail(what, key, QStringLiteral("no answer in time"), SecureStorageTrouble::noAnswer);
    if (end->error != QKeychain::NoError && end->error != accepted)
        fail(what, key, end->errorString, troubleOf(end->error));
    co_return *end;
}

QCoro::Task<std::optional<QString>> readNow(QString service, QString key, std::chrono::milliseconds patience)
{
    const JobEnd end =
        co_await run(makeJob<QKeychain::ReadPasswordJob>(service, key), "read", patience, QKeychain::EntryNotFound);
    if (end.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    co_return end.text;
}

}  // namespace

// A read sent ahead of its use: its answer, or its failure, once it has come.
class KeychainStorage::EarlyRead : public QObject {
    Q_OBJECT
public:
    bool ended = false;
    std::optional<QString> value;
    std::exception_ptr failure;
    QElapsedTimer age;

    // Takes the read's outcome; touches nothing but this object, which the task keeps alive.
    static QCoro::Task<> fill(std::shared_ptr<EarlyRead> early, QCoro::Task<std::optional<QString>> reading)
    {
        try {
            early->value = co_await std::move(reading);
        } catch (...) {
            early->failure = std::current_exception();
        }
        early->ended = true;
        early->age.start();
        emit early->done();
    }

signals:
    void done();
};

KeychainStorage::KeychainStorage(QString service, std::chrono::milliseconds patience,
                                 std::chrono::milliseconds earlyAnswerLife)
    : m_service(std::move(service)), m_patience(patience), m_earlyAnswerLife(earlyAnswerLife)
{}

QCoro::Task<std::optional<QString>> KeychainStorage::read(QString key)
{
    const auto found = m_early.find(key);
    std::shared_ptr<EarlyRead> early;
    if (found != m_early.end()) {
        early = found->second;
        m_early.erase(found);
        // An old answer may no longer be what the keyring holds (another window may have
        // changed it): ask again.
        if (early->ended && early->age.elapsed() >= m_earlyAnswerLife.count())
            early.reset();
    }
    if (!early)
        co_return co_await readNow(m_service, key, m_patience);
    // Nothing of this object is touched after the wait: it may be gone by then.
    if (!early->ended)
        co_await qCoro(early.get(), &EarlyRead::done);
    if (early->failure)
        std::rethrow_exception(early->failure);
    co_return early->value;
}

QCoro::Task<> KeychainStorage::prefetch(QStringList keys)
{
    std::vector<QCoro::Task<>> reads;
    for (const QString& key : keys) {
        if (const auto found = m_early.find(key); found != m_early.end() && !found->second->ended)
            continue;  // on its way already
        auto early = std::make_shared<EarlyRead>();
        m_early[key] = early;
        reads.push_back(EarlyRead::fill(early, readNow(m_service, key, m_patience)));
    }
    for (auto& read : reads)
        co_await std::move(read);
}

QCoro::Task<std::shared_ptr<void>> KeychainStorage::takeTurn(QString name, std::chrono::milliseconds patience)
{
    if (!sessionBusReachable())
        co_return std::shared_ptr<void>();  // no keyring to share
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        co_return std::shared_ptr<void>();
    QString file = m_service + u'-' + name;
    file.replace(u'/', u'_');
    auto lock = std::make_shared<QLockFile>(folder + u'/' + file + QStringLiteral(".lock"));
    // Longer than any turn (a renewal, a keyring prompt): only a lock its process left behind is
    // stale before that.
    lock->setStaleLockTime(std::chrono::minutes(5));
    QElapsedTimer waited;
    waited.start();
    while (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError || waited.elapsed() >= patience.count()) {
            qCWarning(lcKeychain) << "going on without the turn" << name << "error" << int(lock->error());
            co_return std::shared_ptr<void>();
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    co_return lock;  // let go when the last holder drops it
}

QCoro::Task<> KeychainStorage::write(QString key, QString value)
{
    m_early.erase(key);
    auto* job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job, "write", m_patience);
}

QCoro::Task<> KeychainStorage::remove(QString key)
{
    m_early.erase(key);
    // "Entry not found" on delete: it is gone, which is what was asked.
    co_await run(makeJob<QKeychain::DeletePasswordJob>(m_service, key), "delete", m_patience, QKeychain::EntryNotFound);
}

}  // namespace platform

#include "keychain_storage.moc"
