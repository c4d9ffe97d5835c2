#include "platform/system/dialog_file_picker.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace platform {
namespace {

// Resumes once the dialog has finished or is gone: a dialog destroyed with its window never
// sends `finished`, and the caller must not wait forever.
class DialogDone {
public:
    explicit DialogDone(QFileDialog* dialog) : dialog_(dialog) {}

    bool await_ready() const noexcept { return dialog_.isNull(); }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        auto resume = [waiter, done = std::make_shared<bool>(false)] {
            if (*done)
                return;
            *done = true;
            // From the event loop, never from inside the dialog's own handler or destructor.
            QTimer::singleShot(0, qApp, [waiter] { waiter.resume(); });
        };
        QObject::connect(dialog_.data(), &QDialog::finished, qApp, resume);
        QObject::connect(dialog_.data(), &QObject::destroyed, qApp, resume);
    }
    void await_resume() const noexcept {}

private:
    QPointer<QFileDialog> dialog_;
};

}  // namespace

PickedFile DialogFilePicker::fileAt(const QString& path)
{
    const QFileInfo info(path);
    const qint64 size = info.size();
    return PickedFile{info.fileName(), size, [path, size]() -> QByteArray {
                          QFile file(path);
                          if (!file.open(QIODevice::ReadOnly))
                              return {};
                          // One byte more than expected tells a file that grew since it was chosen.
                          QByteArray bytes = file.read(size + 1);
                          return bytes.size() == size ? bytes : QByteArray();
                      }};
}

QCoro::Task<QList<PickedFile>> DialogFilePicker::pick(FilePickRequest request)
{
    auto* dialog = new QFileDialog(QApplication::activeWindow(), request.title);
    dialog->setObjectName(QStringLiteral("filePickerDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!request.extensions.isEmpty())
        dialog->setNameFilter(fileNameFilter(request.extensions));
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    co_await DialogDone(dialog);
    if (!guard)
        co_return {};
    const bool accepted = guard->result() == QDialog::Accepted;
    const QStringList chosen = accepted ? guard->selectedFiles() : QStringList();
    guard->deleteLater();

    QList<PickedFile> files;
    for (const QString& path : chosen) {
        if (hasAllowedExtension(QFileInfo(path).fileName(), request.extensions) && QFileInfo(path).isFile())
            files.append(fileAt(path));
        if (!request.multiple && !files.isEmpty())
            break;
    }
    co_return files;
}

}  // namespace platform
