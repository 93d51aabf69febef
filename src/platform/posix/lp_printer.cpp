// The print queue. (Placeholder: every write fails, as with no print system.)
#include "platform/posix/lp_printer.h"

namespace vornellumbrik::platform {

LpPrinter::~LpPrinter() { finishJob(); }

bool LpPrinter::writePrinter(std::span<const std::uint8_t>) { return false; }

void LpPrinter::finishJob() {}

}  // namespace vornellumbrik::platform
