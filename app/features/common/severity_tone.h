#pragma once

#include "ui/tokens/badge_tone.h"

#include <QString>

// The badge tone of a defaulter report's severity: danger for "Critical", warning for "High",
// neutral for any other.
BadgeTone severityTone(const QString& severity);
