/*
 * Picks a badge tone by exact, case-sensitive match, so "critical" in lower case is neutral.
 */
#include "features/common/severity_tone.h"

BadgeTone severityTone(const QString& severity)
{
    if (severity == QLatin1String("Critical"))
        return BadgeTone::danger;
    if (severity == QLatin1String("High"))
        return BadgeTone::warning;
    return BadgeTone::neutral;
}
