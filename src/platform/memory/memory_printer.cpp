// The in-memory printer: what it was sent, and a failure on demand.
#include "platform/memory/memory_printer.h"

namespace vornellumbrik::platform {

bool MemoryPrinter::writePrinter(std::span<const std::uint8_t> bytes) {
  if (fail_) return false;
  open_ = true;
  current_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return true;
}

void MemoryPrinter::finishJob() {
  if (!open_) return;
  jobs_.push_back(current_);
  current_.clear();
  open_ = false;
}

}  // namespace vornellumbrik::platform
