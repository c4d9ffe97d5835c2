#pragma once

#include "state/records.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DemoStore;
class QWidget;

// How a saved bill or estimate leaves the application: its message, the service's PDF (saved to
// Downloads or opened in the system's viewer), the print preview and the send dialog. The
// application never prints by itself: "Print" saves the PDF and says how to print it.
namespace billing {

// The message of a document: "<number> — <party>", "Total: <total>" with the due part of a
// part-paid bill, and "Valid till <date>" for an estimate that has one.
QString shareTextFor(const DemoStore& store, const DemoBill& document);

// Saved on the service (a 24-hex id), so it has a PDF.
bool isSavedDocument(const DemoBill& document);
// "/estimates/<id>/pdf" or "/bills/<id>/pdf".
QString documentPdfPath(const DemoBill& document);
// The number with every character but letters, digits, "_" and "-" turned to "_", then ".pdf";
// an empty number gives "document.pdf".
QString documentPdfName(const QString& number);

// Downloads the PDF, with toasts on `context` while it is shown; an unsaved document only gets
// the info toast.
QCoro::Task<> downloadDocument(QWidget* context, DemoBill document);
// Opens the PDF in the system's viewer; a failure is an error toast.
QCoro::Task<> viewDocument(QWidget* context, DemoBill document);
// Downloads the PDF, then opens the send dialog (whether the download worked or not) while
// `context` is still shown and its sheet or dialog is not closing.
QCoro::Task<> downloadAndShare(QWidget* context, std::shared_ptr<DemoStore> store, DemoBill document);
// The send dialog of a document as the detail sheet's "Share" opens it.
QCoro::Task<> shareDocument(QWidget* context, std::shared_ptr<DemoStore> store, DemoBill document);
// The send dialog of a row of the documents list: it views the PDF without the saved check.
QCoro::Task<> shareListedDocument(QWidget* context, std::shared_ptr<DemoStore> store, DemoBill document);
// The print preview: the document as drawn here, with View PDF, Download PDF and Print.
QCoro::Task<> showPrintPreview(QWidget* context, std::shared_ptr<DemoStore> store, DemoBill document);

// What billing's send dialog is opened with.
struct DocumentShare {
    QString title;
    QString message;
    std::optional<QString> fileName{};
    // Runs on "View PDF"; the tile shows only with a download action.
    std::function<QCoro::Task<>()> onView{};
    // Runs on "Download PDF"; none: the dialog saves the message as text.
    std::function<QCoro::Task<>()> onDownload{};
};

// The shared send dialog with the subtitle "Send to customer"; it has PDF actions exactly when a
// download action is given. Build the request as a named value (see ShareRequest).
QCoro::Task<> showShareDialog(QWidget* context, DocumentShare share);

}  // namespace billing
