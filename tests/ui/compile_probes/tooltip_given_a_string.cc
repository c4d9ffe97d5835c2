#include "ui/app_icon_button.h"

// Must not compile: a tooltip is a text by type, never a bare QString the button looks up.
void probe(AppIconButton& button, const QString& tooltip)
{
    button.setTooltip(tooltip);
}
