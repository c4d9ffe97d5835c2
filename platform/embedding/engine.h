#pragma once

#include "platform/screen_info.h"
#include "platform/secure_storage.h"
#include "platform/url_launcher.h"
#include "platform/window_manager.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>

// Our stand-in for the UI engine's embedding library. The application library (data/app.so)
// exports one C entry point that creates an Engine with its root view; the host reaches the
// engine only through these virtual calls, so every registration lands in the library's own
// platform layer.
namespace embedding {

inline constexpr char kEntryPointName[] = "mintora_engine_create";

// What a plug-in hands the engine when it registers.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual QString name() const = 0;
    virtual QWidget* view() const = 0;
    virtual void setSecureStorage(std::shared_ptr<platform::SecureStorage> storage) = 0;
    virtual void setScreenInfo(std::shared_ptr<platform::ScreenInfo> info) = 0;
    virtual void setUrlLauncher(std::shared_ptr<platform::UrlLauncher> launcher) = 0;
    virtual void setWindowManager(std::shared_ptr<platform::WindowManager> manager) = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual QWidget* view() const = 0;
    virtual PluginRegistrar* registrarForPlugin(const QString& name) = 0;
    // Plug-in names in the order their implementations were installed.
    virtual QStringList registeredPlugins() const = 0;
    virtual void reloadSystemFonts() = 0;
};

// The engine every application library uses: created inside the library, so the installs below
// reach the library's platform layer.
class StandardEngine final : public Engine {
public:
    explicit StandardEngine(QWidget* view);
    ~StandardEngine() override;
    QWidget* view() const override { return view_; }
    PluginRegistrar* registrarForPlugin(const QString& name) override;
    QStringList registeredPlugins() const override { return registered_; }
    void reloadSystemFonts() override;

    void noteRegistered(const QString& name) { registered_.append(name); }

private:
    QPointer<QWidget> view_;
    std::map<QString, std::unique_ptr<PluginRegistrar>> registrars_;
    QStringList registered_;
};

// The entry point's signature: the root view at the given logical size, the program's arguments.
using EntryPoint = Engine* (*)(int width, int height, const QStringList* arguments);

}  // namespace embedding
