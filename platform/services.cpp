/*
 * Keeps one shared instance per platform service for the whole process and lets it be swapped. The
 * getters and setters go through slot(), which holds the pointer in a function-local static and
 * fills it when empty; getters return a reference or a shared handle to what is there, setters
 * overwrite it. The makeReal functions stand apart: they build a new object on each call and leave
 * the slots alone.
 */
#include "platform/services.h"

#include "platform/downloads_folder.h"
#include "platform/file_picker.h"
#include "platform/image_loader.h"
#include "platform/screen_info.h"
#include "platform/system/desktop_url_launcher.h"
#include "platform/system/dialog_file_picker.h"
#include "platform/system/keychain_storage.h"
#include "platform/system/network_image_loader.h"
#include "platform/system/qt_screen_info.h"
#include "platform/system/qt_window_manager.h"
#include "platform/system/real_services.h"
#include "platform/system/standard_downloads_folder.h"
#include "platform/system/system_clipboard.h"
#include "platform/system/system_clock.h"
#include "platform/url_launcher.h"
#include "platform/window_manager.h"

// The one place where the real implementations are made: each service gets its real one on first
// use unless start-up (the host's plug-ins) or a test installed another.
namespace platform {
namespace {

// The static belongs to the pair of types, so a service's getter and setter must name the same
// pair: with another Real, the setter would fill a slot the getter never reads.
template <typename Interface, typename Real>
std::shared_ptr<Interface>& slot()
{
    static std::shared_ptr<Interface> instance;
    // Checked on every call, not just the first: after a setter stored null, the next use makes a
    // fresh real one.
    if (!instance)
        instance = std::make_shared<Real>();
    return instance;
}

}  // namespace

std::shared_ptr<SecureStorage> makeRealSecureStorage()
{
    return std::make_shared<KeychainStorage>();
}
std::shared_ptr<ScreenInfo> makeRealScreenInfo()
{
    return std::make_shared<QtScreenInfo>();
}
std::shared_ptr<UrlLauncher> makeRealUrlLauncher()
{
    return std::make_shared<DesktopUrlLauncher>();
}
// Passes the given window on, unlike slot(), which makes its manager with no arguments.
std::shared_ptr<WindowManager> makeRealWindowManager(QWidget* window)
{
    return std::make_shared<QtWindowManager>(window);
}

std::shared_ptr<SecureStorage> secureStorageHandle()
{
    return slot<SecureStorage, KeychainStorage>();
}
// The reference doesn't own the storage: once a setter replaces it, the old one lives on only
// while some shared pointer still holds it.
SecureStorage& secureStorage()
{
    return *secureStorageHandle();
}
Clock& clock()
{
    return *slot<Clock, SystemClock>();
}
Clipboard& clipboard()
{
    return *slot<Clipboard, SystemClipboard>();
}

void setSecureStorage(std::shared_ptr<SecureStorage> storage)
{
    slot<SecureStorage, KeychainStorage>() = std::move(storage);
}
void setClock(std::shared_ptr<Clock> clock)
{
    slot<Clock, SystemClock>() = std::move(clock);
}
void setClipboard(std::shared_ptr<Clipboard> clipboard)
{
    slot<Clipboard, SystemClipboard>() = std::move(clipboard);
}

ScreenInfo& screenInfo()
{
    return *slot<ScreenInfo, QtScreenInfo>();
}
void setScreenInfo(std::shared_ptr<ScreenInfo> info)
{
    slot<ScreenInfo, QtScreenInfo>() = std::move(info);
}

UrlLauncher& urlLauncher()
{
    return *slot<UrlLauncher, DesktopUrlLauncher>();
}
void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher)
{
    slot<UrlLauncher, DesktopUrlLauncher>() = std::move(launcher);
}

DownloadsFolder& downloadsFolder()
{
    return *slot<DownloadsFolder, StandardDownloadsFolder>();
}
void setDownloadsFolder(std::shared_ptr<DownloadsFolder> folder)
{
    slot<DownloadsFolder, StandardDownloadsFolder>() = std::move(folder);
}

FilePicker& filePicker()
{
    return *slot<FilePicker, DialogFilePicker>();
}
void setFilePicker(std::shared_ptr<FilePicker> picker)
{
    slot<FilePicker, DialogFilePicker>() = std::move(picker);
}

std::shared_ptr<ImageLoader> imageLoaderHandle()
{
    return slot<ImageLoader, NetworkImageLoader>();
}
ImageLoader& imageLoader()
{
    return *imageLoaderHandle();
}
// Work already holding a handle goes on with the old loader; later calls get the new one.
void setImageLoader(std::shared_ptr<ImageLoader> loader)
{
    slot<ImageLoader, NetworkImageLoader>() = std::move(loader);
}

// With none installed, a window manager without a window answers (its actions do nothing).
std::shared_ptr<WindowManager> windowManagerHandle()
{
    return slot<WindowManager, QtWindowManager>();
}
WindowManager& windowManager()
{
    return *windowManagerHandle();
}
// The old manager is destroyed here unless a shared pointer elsewhere still holds it.
void setWindowManager(std::shared_ptr<WindowManager> manager)
{
    slot<WindowManager, QtWindowManager>() = std::move(manager);
}

}  // namespace platform
