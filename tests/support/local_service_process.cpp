#include "support/local_service_process.h"

#include "support/run_sync.h"

#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

namespace testing_support {

namespace {
constexpr std::chrono::seconds kSlowestStart{120};
}

LocalServiceProcess::~LocalServiceProcess()
{
    stop();
}

QString LocalServiceProcess::start(const QString& binary, const QStringList& extraArgs, int port)
{
    if (!m_dir.isValid())
        return {};
    // A test that crashes or is killed takes its service with it: a service left running keeps
    // the end-to-end test's fixed port taken for every later run.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(binary,
                    QStringList{"--port", QString::number(port), "--data", m_dir.filePath("service.db")} + extraArgs);
    if (!m_process.waitForStarted(10000))
        return {};
    return waitForOutput(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
}

QString LocalServiceProcess::waitForOutput(const QString& pattern)
{
    // Seeding the demo shop under the sanitizers on a busy machine takes well over ten seconds:
    // wait for the line or for the process to end, with a cap only for a service that hangs.
    const QRegularExpression wanted(pattern);
    spinUntil([&] { return wanted.match(output()).hasMatch() || m_process.state() == QProcess::NotRunning; },
              kSlowestStart);
    const auto match = wanted.match(output());
    return match.hasMatch() ? match.captured(1) : QString();
}

const QString& LocalServiceProcess::output()
{
    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    return m_output;
}

void LocalServiceProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}

}  // namespace testing_support
