#pragma once

#include <QString>
#include <QWidget>

class AppButton;
class QLabel;

namespace transactions {

// The body of the receipt share dialog: the message as given, "Copy text", "WhatsApp" and
// "Download PDF", and the hint. It knows nothing of entries or payments: the caller gives the
// PDF's service path and the file name stem it is saved under.
class ReceiptShareBody : public QWidget {
    Q_OBJECT
public:
    ReceiptShareBody(QString fileStem, QString pdfPath, QString message, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return message_; }
    AppButton* copyButton() const { return copy_; }
    AppButton* whatsAppButton() const { return whatsApp_; }
    AppButton* downloadButton() const { return download_; }

private:
    void copy();
    void openWhatsApp();
    void download();

    QString fileStem_;
    QString pdfPath_;
    QString text_;
    QLabel* message_;
    AppButton* copy_;
    AppButton* whatsApp_;
    AppButton* download_;
};

}  // namespace transactions
