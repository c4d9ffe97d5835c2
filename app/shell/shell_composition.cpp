/*
 * Holds one process-wide pointer to the composition, through which the other functions forward;
 * registration must come first.
 */
#include "shell/shell_composition.h"

#include "shell/workspace.h"

#include <QtGlobal>

namespace {

const ShellComposition* g_composition = nullptr;

}  // namespace

void registerShellComposition(const ShellComposition* composition)
{
    // A later call replaces the earlier pointer, and null makes the next lookup fatal.
    g_composition = composition;
}

const ShellComposition& shellComposition()
{
    if (!g_composition)
        qFatal("the shell was used before the composition root registered itself");
    return *g_composition;
}

RecordSheets workspaceRecordSheets()
{
    return shellComposition().recordSheets();
}

void clearFeatureShopData()
{
    shellComposition().clearShopData();
}
