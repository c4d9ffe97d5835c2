// Compiled into the tests of the composed application (the shell's and the areas'): the shell
// reaches the areas through the root's composition, registered here before any test as the
// program's start-up registers it.
#include "root/application_composition.h"
#include "shell/shell_composition.h"

namespace {

const bool registered = [] {
    registerShellComposition(&applicationComposition());
    return true;
}();

}  // namespace
