#include "ui/icons/app_icon.h"

// Must not compile: the outlined font has no such glyph.
AppIcon probe()
{
    return AppIcon("whatsapp", IconStyle::outlined);
}
