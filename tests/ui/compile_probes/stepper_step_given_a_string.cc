#include "ui/app_stepper.h"

// Must not compile: a step's label is a text by type, never a bare QString the stepper looks up.
AppStepper* probe(const QStringList& steps)
{
    return new AppStepper(steps, 0, [](int) {});
}
