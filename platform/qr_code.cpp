#include "platform/qr_code.h"

#include <qrencode.h>

#include <cerrno>
#include <memory>

namespace platform {
namespace {

struct InputDeleter {
    void operator()(QRinput* input) const { QRinput_free(input); }
};
struct CodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

QrEncoding encodeQr(const QString& text)
{
    static const QString tooLong = QStringLiteral("The text is too long for a QR code.");
    static const QString failed = QStringLiteral("Could not make the QR code.");

    // Byte mode only: QRcode_encodeString would switch to numeric or alphanumeric segments and
    // give another symbol for the same text than the print sheet's.
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<QRinput, InputDeleter> input(QRinput_new2(0, QR_ECLEVEL_M));  // 0: smallest version
    if (!input)
        return {std::nullopt, failed};
    // An empty text is an empty input, which still makes a (version-1) symbol.
    if (!bytes.isEmpty() &&
        QRinput_append(input.get(), QR_MODE_8, int(bytes.size()),
                       reinterpret_cast<const unsigned char*>(bytes.constData())) != 0)
        return {std::nullopt, errno == ERANGE ? tooLong : failed};

    errno = 0;
    std::unique_ptr<QRcode, CodeDeleter> code(QRcode_encodeInput(input.get()));
    if (!code)
        return {std::nullopt, errno == ERANGE ? tooLong : failed};

    QrMatrix matrix;
    matrix.version = code->version;
    matrix.size = code->width;
    matrix.modules.resize(std::size_t(code->width) * std::size_t(code->width));
    for (std::size_t i = 0; i < matrix.modules.size(); ++i)
        matrix.modules[i] = (code->data[i] & 1) != 0;  // bit 0: dark; the other bits say what the module is
    return {std::move(matrix), {}};
}

}  // namespace platform
