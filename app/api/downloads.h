#pragma once

#include "api/api_client.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Every file the application produces lands in the Downloads folder through `saveDownload`: the
// name is made safe for any file system, and a name already taken gets a time stamp instead of
// replacing that file. Each returns the full path of the file written; failures to create the
// folder or write the file pass on as a StateError.
QCoro::Task<QString> saveDownload(QByteArray bytes, QString fileName);
QCoro::Task<QString> saveFileBytes(QByteArray bytes, QString fileName);
QCoro::Task<QString> downloadTextFile(QString text, QString fileName);

// A document the service renders (a bill PDF, a statement), saved under `fileName`. A name ending
// in ".pdf" is written only when the bytes are a PDF ("%PDF-"), else StateError "The server did
// not return a PDF.".
QCoro::Task<QString> downloadApiFile(QString path, QString fileName, ApiQuery query = {});
// Downloads a PDF and opens it in the system's viewer (see openInTab).
QCoro::Task<> viewApiPdf(QString path);
// Saves the PDF as "Mintora-view.pdf" and opens it with its default program; bytes that are not a
// PDF are refused before anything is written. When the system
// cannot open it, fails with a StateError naming where it was saved.
QCoro::Task<> openInTab(QByteArray pdf);

// The name as it is written: characters that Windows reserves and control characters become "_".
QString cleanDownloadName(const QString& fileName);
