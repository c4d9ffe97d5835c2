#pragma once

#include <QByteArray>
#include <QString>

// One file of a multipart upload, as the file picker returned it.
struct ApiUpload {
    QString fileName;  // as picked, extension included
    QByteArray bytes;

    // The media type sent with the file part, from the extension (case-insensitive).
    QString contentType() const;
};
