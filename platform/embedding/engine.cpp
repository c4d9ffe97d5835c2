/*
 * Passes each service a plug-in hands over to the platform layer and notes the plug-in's name. The
 * engine makes one registrar per name on demand and owns it. It also owns the root view, though
 * the window holding that view may delete it first.
 */
#include "platform/embedding/engine.h"

#include "platform/services.h"

namespace embedding {
namespace {

// Keeps a plain pointer to the engine, which owns it and so outlives it. Names are noted after the
// install, and a second install under the same name is listed again.
class StandardRegistrar final : public PluginRegistrar {
public:
    StandardRegistrar(StandardEngine* engine, QString name) : engine_(engine), name_(std::move(name)) {}
    QString name() const override { return name_; }
    QWidget* view() const override { return engine_->view(); }
    void setSecureStorage(std::shared_ptr<platform::SecureStorage> storage) override
    {
        platform::setSecureStorage(std::move(storage));
        engine_->noteRegistered(name_);
    }
    void setScreenInfo(std::shared_ptr<platform::ScreenInfo> info) override
    {
        platform::setScreenInfo(std::move(info));
        engine_->noteRegistered(name_);
    }
    void setUrlLauncher(std::shared_ptr<platform::UrlLauncher> launcher) override
    {
        platform::setUrlLauncher(std::move(launcher));
        engine_->noteRegistered(name_);
    }
    void setWindowManager(std::shared_ptr<platform::WindowManager> manager) override
    {
        platform::setWindowManager(std::move(manager));
        engine_->noteRegistered(name_);
    }

private:
    StandardEngine* engine_;
    QString name_;
};

}  // namespace

StandardEngine::StandardEngine(QWidget* view) : view_(view) {}

StandardEngine::~StandardEngine()
{
    // Null when a parent widget has already deleted the view; deleting null does nothing.
    delete view_.data();
}

PluginRegistrar* StandardEngine::registrarForPlugin(const QString& name)
{
    // Asking again for the same name returns the same registrar.
    auto& slot = registrars_[name];
    if (!slot)
        slot = std::make_unique<StandardRegistrar>(this, name);
    return slot.get();
}

void StandardEngine::reloadSystemFonts()
{
    if (view_) {
        view_->updateGeometry();
        view_->update();
    }
}

}  // namespace embedding
