// The results block: between two lines of asterisks, in magenta, the turns of
// every winding, the primary current and the wire size of every winding, each
// number in its display text.
#pragma once

#include "console/runtime.h"
#include "dialogue/winding_design.h"

namespace vornellumbrik {

// Prints the block for one or two secondaries. The upper asterisk line takes
// the colour in force (light blue after the core check); after the block the
// one-winding report leaves blinking light cyan set for the closing prompt.
void printReport(Runtime& rt, const WindingDesign& design, Windings windings);

}  // namespace vornellumbrik
