#include "ui/gauge_ring.h"

// Must not compile: a gauge's figure is a text or data by type, never a bare QString.
void probe(GaugeRing& gauge, const QString& figure)
{
    gauge.setCenterText(figure);
}
