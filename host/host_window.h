#pragma once

#include "platform/embedding/view_controller.h"
#include "win32_window.h"

#include <memory>

namespace host {

// The main window with the application's engine inside: the view fills it, the four plug-ins are
// registered, and the window is shown once the first frame has been painted.
class HostWindow final : public Win32Window {
public:
    explicit HostWindow(embedding::EngineProject project);
    ~HostWindow() override;

    bool handleMessage(QEvent* event) override;
    embedding::ViewController* viewController() const { return controller_.get(); }

protected:
    bool onCreated() override;
    void onDestroying() override;

private:
    embedding::EngineProject project_;
    std::unique_ptr<embedding::ViewController> controller_;
};

}  // namespace host
