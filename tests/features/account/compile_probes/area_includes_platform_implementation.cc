// Must not compile: areas use the platform's interfaces; implementations are chosen at start-up.
#include "platform/system/qt_window_manager.h"
