#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The file picker: the shop logo, ticket attachments, product photos and defaulter evidence all
// come in through it. A screen asks, checks each file's size, and only then reads the bytes:
//
//   platform::FilePickRequest request{.extensions = {"jpg", "png", "pdf"}};  // named: see below
//   const auto files = co_await platform::filePicker().pick(std::move(request));
//   if (files.isEmpty() || !guard)
//       co_return;                                      // cancelled, or the form closed
//   if (files[0].size > 5'242'880)
//       throw StateError(trText(u"Choose a file smaller than 5 MB"_s));
//   const QByteArray bytes = files[0].readBytes();
//   if (bytes.isEmpty())
//       throw StateError(trText(u"Unable to read the file"_s));
//
// g++ 12 destroys a braced aggregate temporary inside a co_await expression twice, so the request
// is a named value, not `pick({...})` under co_await.
namespace platform {

// One chosen file. Its size is known at once (from the file system); the bytes are read only when
// asked for, so a file that is too large is refused without being read.
struct PickedFile {
    QString name;  // the file's own name with its extension, no folder
    qint64 size = 0;
    // The whole file; empty when it cannot be read, or when it no longer has `size` bytes (it
    // changed after it was chosen, so the size a caller checked would not hold).
    std::function<QByteArray()> read;

    QByteArray readBytes() const { return read ? read() : QByteArray(); }
};

struct FilePickRequest {
    // Allowed extensions without the dot ("jpg"), matched in any letter case; empty: any file.
    QStringList extensions{};
    bool multiple = false;
    // The dialog's caption, already translated; empty: the system's own.
    QString title{};
};

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The chosen files in the order chosen; none when the user cancelled. The dialog is modal to
    // the active window but never runs a nested event loop. Only files with an allowed extension
    // are returned.
    virtual QCoro::Task<QList<PickedFile>> pick(FilePickRequest request) = 0;
};

// The process-wide picker; the system's dialog unless start-up or a test installed another.
FilePicker& filePicker();
void setFilePicker(std::shared_ptr<FilePicker> picker);

// The dialog's name filter: each extension in lower and upper case ("*.jpg *.JPG"), as file names
// on Linux are matched with their letter case. Empty for no extensions.
QString fileNameFilter(const QStringList& extensions);
// Whether the name ends in "." and one of the extensions, in any letter case; true for none.
bool hasAllowedExtension(const QString& fileName, const QStringList& extensions);

}  // namespace platform
