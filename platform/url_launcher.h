#pragma once

#include <QString>
#include <QUrl>

#include <memory>

namespace platform {

// Opens links and saved files with the system's handlers. Only web links (http, https, the
// WhatsApp link), mailto and tel links, and files that this application wrote itself may be
// opened: a link from outside (a ticket attachment, a document) must never reach a local program
// or file through a `file:` or custom-scheme URL.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // True when the URL was handed to the system; false when refused or not opened.
    bool open(const QUrl& url);

    // Whether `open` would pass the URL on.
    static bool allows(const QUrl& url);

    // Marks a file written by the application as one that may be opened.
    static void trustWrittenFile(const QString& path);

protected:
    virtual bool launch(const QUrl& url) = 0;
};

UrlLauncher& urlLauncher();
void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher);

}  // namespace platform
