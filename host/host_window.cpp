/*
 * Ties the window to the application's engine: creation builds the view controller, embeds its
 * view and registers the plug-ins, and the window stays hidden until the first frame with content
 * calls back.
 */
#include "host_window.h"

#include "platform/embedding/plugins.h"

#include <QEvent>

namespace host {

HostWindow::HostWindow(embedding::EngineProject project) : project_(std::move(project)) {}

HostWindow::~HostWindow()
{
    // Must happen here: from the base destructor the virtual call would no longer reach this
    // class's onDestroying. The base's own later call then finds no window.
    destroyWindow();
}

bool HostWindow::onCreated()
{
    if (!Win32Window::onCreated())
        return false;
    const QRect area = clientArea();
    controller_ = embedding::ViewController::create(area.width(), area.height(), project_);
    if (!controller_)
        return false;
    // Inside the window first: the window-manager plug-in takes the view's window as its own.
    embedContentView(controller_->view());
    embedding::Engine* engine = controller_->engine();
    embedding::secureStoragePluginRegister(engine->registrarForPlugin(embedding::kSecureStoragePlugin));
    embedding::screenInfoPluginRegister(engine->registrarForPlugin(embedding::kScreenInfoPlugin));
    embedding::urlLauncherPluginRegister(engine->registrarForPlugin(embedding::kUrlLauncherPlugin));
    embedding::windowManagerPluginRegister(engine->registrarForPlugin(embedding::kWindowManagerPlugin));
    // Set before a frame is asked for, as the controller ignores paints and arriving content while
    // it holds no callback.
    controller_->setNextFrameCallback([this] { showWindow(); });
    controller_->forceRedraw();
    return true;
}

void HostWindow::onDestroying()
{
    controller_.reset();
}

bool HostWindow::handleMessage(QEvent* event)
{
    if (event->type() == QEvent::ApplicationFontChange && controller_)
        controller_->engine()->reloadSystemFonts();
    return Win32Window::handleMessage(event);
}

}  // namespace host
