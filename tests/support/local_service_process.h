#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testing_support {

// The local service program on a free port with a fresh database of its own; stopped on destruction.
class LocalServiceProcess {
public:
    ~LocalServiceProcess();

    // Starts `binary` with `extraArgs` on `port` (0: a free one) and waits for its start line;
    // returns the origin ("http://127.0.0.1:<port>"), or an empty text when it did not start.
    QString start(const QString& binary, const QStringList& extraArgs, int port = 0);
    void stop();
    // Everything the service has printed so far (its console: start lines, one-time codes).
    const QString& output();
    // Reads on until the output matches `pattern` (a later start line); answers its first capture,
    // or an empty text when it never came.
    QString waitForOutput(const QString& pattern);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_output;
};

}  // namespace testing_support
