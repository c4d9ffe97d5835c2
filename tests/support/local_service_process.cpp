#include "support/local_service_process.h"

#include "support/run_sync.h"

#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

using namespace std::chrono_literals;

namespace testing_support {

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
    m_process.start(binary, QStringList{"--port", QString::number(port), "--data", m_dir.filePath("service.db")} + extraArgs);
    if (!m_process.waitForStarted(10000))
        return {};
    const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    const bool started = spinUntil([&] {
        return listening.match(output()).hasMatch();
    }, 10s);
    return started ? listening.match(m_output).captured(1) : QString();
}

QString LocalServiceProcess::waitForOutput(const QString& pattern)
{
    const QRegularExpression wanted(pattern);
    const bool found = spinUntil([&] { return wanted.match(output()).hasMatch(); }, 10s);
    return found ? wanted.match(m_output).captured(1) : QString();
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
