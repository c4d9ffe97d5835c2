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

    // Starts `binary` with `extraArgs` and waits for its start line; returns the origin
    // ("http://127.0.0.1:<port>"), or an empty text when it did not start (see output()).
    QString start(const QString& binary, const QStringList& extraArgs);
    void stop();
    const QString& output() const { return m_output; }
    // Reads on until the output matches `pattern` (a later start line); answers its first capture,
    // or an empty text when it never came.
    QString waitForOutput(const QString& pattern);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_output;
};

}  // namespace testing_support
