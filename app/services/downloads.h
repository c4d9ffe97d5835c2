#pragma once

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

// The name as it is written: characters that Windows reserves and control characters become "_".
QString cleanDownloadName(const QString& fileName);
