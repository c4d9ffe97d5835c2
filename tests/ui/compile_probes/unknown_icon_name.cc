#include "ui/icons/app_icon.h"

// Must not compile: there is no glyph with this name.
AppIcon probe()
{
    return AppIcon("reciept_long");
}
