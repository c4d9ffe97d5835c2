/*
 * Builds a multipart/form-data body in memory from text fields and files. One boundary, drawn anew
 * for each body, separates the parts and is named in the content type, so the two results must be
 * sent together.
 */
#include "api/multipart_body.h"

#include <QRandomGenerator>

namespace {

// A quoted-string of a Content-Disposition parameter, escaped the way browsers do it.
QByteArray dispositionText(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // A raw quote would end the quoted string early and a line break the header line: a"b.pdf is
    // sent as a%22b.pdf.
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

// 128 random bits: a file's bytes will not contain the delimiter by chance.
QByteArray newBoundary()
{
    QRandomGenerator* random = QRandomGenerator::system();
    return "mintora-" + QByteArray::number(random->generate64(), 16) + QByteArray::number(random->generate64(), 16);
}

}  // namespace

MultipartBody multipartBody(const QList<QPair<QString, QString>>& fields, const QString& field,
                            const QList<ApiUpload>& files)
{
    const QByteArray boundary = newBoundary();
    QByteArray body;
    const auto part = [&](const QByteArray& disposition, const QByteArray& contentType, const QByteArray& bytes) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; " + disposition + "\r\n";
        // Text fields pass an empty type and so get no Content-Type line.
        if (!contentType.isEmpty())
            body += "Content-Type: " + contentType + "\r\n";
        // The empty line ends the part's headers; the last line break belongs to the next
        // delimiter, not to the content.
        body += "\r\n" + bytes + "\r\n";
    };
    for (const auto& [name, value] : fields)
        part("name=" + dispositionText(name), {}, value.toUtf8());
    for (const ApiUpload& file : files)
        part("name=" + dispositionText(field) + "; filename=" + dispositionText(file.fileName),
             file.contentType().toLatin1(), file.bytes);
    body += "--" + boundary + "--\r\n";
    return MultipartBody{"multipart/form-data; boundary=" + boundary, body};
}
