#pragma once

#include "api/api_upload.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A multipart/form-data body built whole, so that it can be sent as a change that is never
// resent (SingleSendBody); Qt's own multipart device rewinds for a resend.
struct MultipartBody {
    QByteArray contentType;  // "multipart/form-data; boundary=..."
    QByteArray bytes;
};

// The text parts in order, then one part per file under the part name `field`.
MultipartBody multipartBody(const QList<QPair<QString, QString>>& fields, const QString& field,
                            const QList<ApiUpload>& files);
