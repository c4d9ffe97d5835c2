/*
 * Writes files into the Downloads folder and hands PDFs to the system's viewer. Text, raw bytes
 * and service answers all end in saveDownload, which cleans the name, picks a free path and
 * writes. Where the bytes must be a PDF, they are checked before that step, so a refused answer
 * leaves no file.
 */
#include "api/downloads.h"

#include "core/state_error.h"
#include "i18n/i18n.h"
#include "platform/downloads_folder.h"
#include "platform/url_launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <chrono>

namespace {

qint64 microsecondsSinceEpoch()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

bool namesPdf(const QString& fileName)
{
    return fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

// An error page or an empty answer is never saved as a PDF nor handed to a viewer.
void requirePdf(const QByteArray& bytes)
{
    if (!bytes.startsWith("%PDF-"))
        throw StateError(trText(QStringLiteral("The server did not return a PDF.")));
}

}  // namespace

QString cleanDownloadName(const QString& fileName)
{
    // Both path separators are in the set, so a name cannot point into a subfolder: "a/b:c.pdf"
    // becomes "a_b_c.pdf".
    static const QString reserved = QStringLiteral("\\/:*?<>|\"");
    QString cleaned = fileName;
    for (QChar& c : cleaned) {
        if (reserved.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    return cleaned;
}

QCoro::Task<QString> saveDownload(QByteArray bytes, QString fileName)
{
    const QString folder = platform::downloadsFolder().path();
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        throw StateError(
            trText(QStringLiteral("Could not create the folder %1.")).arg(QDir::toNativeSeparators(folder)));

    const QString name = cleanDownloadName(fileName);
    QString path = dir.filePath(name);
    // The stamp goes before the last dot so that the type survives: a second "bill.pdf" becomes
    // "bill_<microseconds>.pdf". Without a dot it goes at the end.
    if (QFileInfo::exists(path)) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot < 0 ? name : name.left(dot);
        const QString extension = dot < 0 ? QString() : name.mid(dot);
        path = dir.filePath(stem + QLatin1Char('_') + QString::number(microsecondsSinceEpoch()) + extension);
    }

    // Whole or not at all: a failed write never leaves a half file behind.
    QSaveFile file(path);
    // The chain stops at the first step that fails; a short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw StateError(trText(QStringLiteral("Could not save %1: %2")).arg(QDir::toNativeSeparators(path), reason));
    }
    // Reached only after a successful commit, and with the same path that openInTab opens later.
    platform::UrlLauncher::trustWrittenFile(path);
    co_return QDir::toNativeSeparators(path);
}

QCoro::Task<QString> saveFileBytes(QByteArray bytes, QString fileName)
{
    co_return co_await saveDownload(std::move(bytes), std::move(fileName));
}

QCoro::Task<QString> downloadTextFile(QString text, QString fileName)
{
    co_return co_await saveDownload(text.toUtf8(), std::move(fileName));
}

QCoro::Task<QString> downloadApiFile(QString path, QString fileName, ApiQuery query)
{
    const QByteArray bytes = co_await ApiClient::instance().download(std::move(path), std::move(query));
    // Other names are stored with whatever bytes arrived.
    if (namesPdf(fileName))
        requirePdf(bytes);
    co_return co_await saveDownload(bytes, std::move(fileName));
}

QCoro::Task<> viewApiPdf(QString path)
{
    const QByteArray bytes = co_await ApiClient::instance().download(std::move(path));
    co_await openInTab(bytes);
}

QCoro::Task<> openInTab(QByteArray pdf)
{
    requirePdf(pdf);
    // If an earlier view file still exists, this one gets a stamped name, so the path to open must
    // be the returned one.
    const QString path = co_await saveDownload(std::move(pdf), QStringLiteral("Mintora-view.pdf"));
    // saveDownload returns native separators for display; the URL is built from forward slashes.
    if (!platform::urlLauncher().open(QUrl::fromLocalFile(QDir::fromNativeSeparators(path))))
        throw StateError(trText(QStringLiteral("Could not open the PDF. It was saved to %1")).arg(path));
}
