// Planted for the include check's own test: this include climbs out of its folder.
#include "../state/records.h"
