// Must not compile: the shell does not see the composition root, which sits above it.
#include "root/application_root.h"
