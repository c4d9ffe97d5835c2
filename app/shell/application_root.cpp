/*
 * Loads the translations, then prepares the window chrome, and only then lays the chrome out
 * without margins over the engine's view.
 */
#include "shell/application_root.h"

#include "i18n/i18n.h"
#include "services/detached_task.h"
#include "shell/window_chrome.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QCoro::Task<> start(QPointer<QWidget> view)
{
    co_await I18n::instance().load();
    co_await initWindowChrome();
    // Either wait above can outlast the view, which leaves the pointer null.
    if (!view)
        co_return;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(windowChromeBuilder(nullptr));
}

}  // namespace

void startApplication(QWidget* view, QStringList)
{
    runDetached(start(view), QStringLiteral("start-up"));
}
