#pragma once

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/secure_storage.h"
#include "support/latch.h"
#include "support/platform_launch_doubles.h"
#include "support/scripted_file_picker.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>

namespace testing_support {

// Secure storage in memory. `failReads`/`failWrites` make the next calls fail like a keyring in
// the state `trouble` names; while `holdReads` (`holdWrites`) is set, reads (writes and deletes)
// wait for `open()`, like a keyring waiting for its password; `waitsStarted` counts those waits.
class MemorySecureStorage final : public platform::SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    // Only noted: reads here cost nothing.
    QCoro::Task<> prefetch(QStringList keys) override;
    // Lets held calls go on.
    void open();

    QMap<QString, QString> values;
    QStringList log;  // "read k", "write k", "delete k", "prefetch k1 k2" in call order
    bool failReads = false;
    bool failWrites = false;
    platform::SecureStorageTrouble trouble = platform::SecureStorageTrouble::unavailable;
    bool holdReads = false;
    bool holdWrites = false;
    int waitsStarted = 0;

private:
    [[noreturn]] void fail() const;
    Latch m_latch;  // opened again for each held call's release
};

// A clock that shows what it was set to.
class FixedClock final : public platform::Clock {
public:
    explicit FixedClock(QDateTime at = QDateTime(QDate(2026, 1, 15), QTime(10, 0))) : at(at) {}
    QDateTime now() const override { return at; }
    void set(QDateTime when) { at = when; }
    void advance(qint64 seconds) { at = at.addSecs(seconds); }
    QDateTime at;
};

// A clipboard that remembers every text put on it.
class RecordingClipboard final : public platform::Clipboard {
public:
    void setText(const QString& text) override { texts.append(text); }
    QString text() const override { return texts.isEmpty() ? QString() : texts.last(); }
    QStringList texts;
};

// Installs fresh doubles as the process-wide platform services and returns them.
struct PlatformDoubles {
    std::shared_ptr<MemorySecureStorage> storage;
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<RecordingClipboard> clipboard;
    std::shared_ptr<RecordingUrlLauncher> launcher;
    std::shared_ptr<TempDownloadsFolder> downloads;
    std::shared_ptr<ScriptedFilePicker> files;
};
PlatformDoubles installPlatformDoubles();

}  // namespace testing_support
