#pragma once

#include "i18n/ui_text.h"
#include "ui/icons/app_icon.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class Tr;

// What the share dialog sends. Named fields, so title, subtitle and message cannot swap places.
struct ShareRequest {
    UiText title;  // e.g. u"Share receipt"
    UiText subtitle;  // e.g. u"Payment confirmation", or data: a bill's number and its party's name
    QString text;  // the message, shown and sent exactly as given (English, not translated)
    // The mail's subject and the stem of the downloaded text file; none: "Mintora" and "receipt".
    std::optional<QString> fileName{};
    // The item has a PDF: PDF wording on the download tile and in the hint; allows View PDF.
    bool hasPdf = false;
    // Runs on Download in place of saving the message as a text file.
    std::function<QCoro::Task<>()> onDownload{};
    // With hasPdf, shows the View PDF tile and runs on its tap.
    std::function<QCoro::Task<>()> onViewPdf{};
};

// The one send dialog: the message in a selectable box, then tiles WhatsApp, Email, Copy text,
// (View PDF), Download, then a hint; 560 wide; completes when it closes. It sends nothing itself:
// WhatsApp and e-mail open in their own applications with the message filled in. Every action but
// Copy runs through runUiAction (a failure is an error toast; a second tap while one runs does
// nothing); a success toast shows only while the dialog is still open.
//
//   ShareRequest share{.title = trKey(u"Share receipt"_s), .subtitle = trKey(u"Payment confirmation"_s),
//                      .text = receiptText, .fileName = "Receipt_" + id, .hasPdf = true,
//                      .onDownload = [id] { return downloadApiFile("/payments/" + id + "/pdf", "Receipt_" + id +
//                      ".pdf"); }};
//   co_await showShareDialog(this, std::move(share));
//
// Build the request as a named value, never as a braced temporary inside the co_await: g++ 12
// destroys a braced aggregate temporary of a co_await expression twice.
QCoro::Task<> showShareDialog(QWidget* context, ShareRequest request);

namespace common {

// The body of the share dialog (for tests: the tiles are named "shareWhatsApp", "shareEmail",
// "shareCopy", "shareViewPdf" and "shareDownload").
class ShareBody : public QWidget {
    Q_OBJECT
public:
    explicit ShareBody(ShareRequest request, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return message_; }
    Tr* hintLabel() const { return hint_; }
    QList<QWidget*> tiles() const { return tiles_; }

private:
    void addTile(const QString& name, AppIcon icon, const QString& title, const QString& description,
                 std::function<void()> onTap);
    void openLink(const QString& link);
    void copy();
    void viewPdf();
    void download();
    // Open and not closing: toasts are for a dialog the user still sees.
    bool stillOpen() const;

    ShareRequest request_;
    QLabel* message_;
    QWidget* tileWrap_;
    QList<QWidget*> tiles_;
    Tr* hint_;
};

}  // namespace common
