// Must not compile: only the composition root includes an area's entry points.
#include "features/account/account.h"
