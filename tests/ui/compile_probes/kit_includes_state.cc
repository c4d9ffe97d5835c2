// Must not compile: the kit knows no store or record (its include root has no state/).
#include "state/records.h"
