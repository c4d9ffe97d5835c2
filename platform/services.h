#pragma once

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/secure_storage.h"

#include <memory>

// The process-wide platform services. Start-up (or a test) installs implementations in one place;
// anything not installed gets the real one on first use.
namespace platform {

SecureStorage& secureStorage();
Clock& clock();
Clipboard& clipboard();

void setSecureStorage(std::shared_ptr<SecureStorage> storage);
void setClock(std::shared_ptr<Clock> clock);
void setClipboard(std::shared_ptr<Clipboard> clipboard);

// Shared handle, for work that must keep the storage alive across waits.
std::shared_ptr<SecureStorage> secureStorageHandle();

}  // namespace platform
