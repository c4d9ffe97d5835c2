// Must not compile: the service client knows no store.
#include "state/demo_store.h"
