#include "ui/app_button.h"

// Must not compile: a button's label is a text or data by type (UiText::asIs for a file's name),
// never a bare QString that the button might look up in the tables.
AppButton* probe(const QString& fileName)
{
    return new AppButton(fileName, AppButtonVariant::ghost, AppButtonSize::sm);
}
