#include "platform/services.h"

#include "platform/keychain_storage.h"

namespace platform {
namespace {

template <typename Interface, typename Real>
std::shared_ptr<Interface>& slot()
{
    static std::shared_ptr<Interface> instance;
    if (!instance)
        instance = std::make_shared<Real>();
    return instance;
}

}  // namespace

std::shared_ptr<SecureStorage> secureStorageHandle() { return slot<SecureStorage, KeychainStorage>(); }
SecureStorage& secureStorage() { return *secureStorageHandle(); }
Clock& clock() { return *slot<Clock, SystemClock>(); }
Clipboard& clipboard() { return *slot<Clipboard, SystemClipboard>(); }

void setSecureStorage(std::shared_ptr<SecureStorage> storage) { slot<SecureStorage, KeychainStorage>() = std::move(storage); }
void setClock(std::shared_ptr<Clock> clock) { slot<Clock, SystemClock>() = std::move(clock); }
void setClipboard(std::shared_ptr<Clipboard> clipboard) { slot<Clipboard, SystemClipboard>() = std::move(clipboard); }

}  // namespace platform
