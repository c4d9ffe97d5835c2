#pragma once

#include <QStringList>

// Registers the fonts shipped in the application's resources (Inter and the Devanagari face) with
// Qt, once per process. Returns the families that are available; a font that cannot be loaded
// is logged and left to the system's fallback.
QStringList loadAppFonts();
