// The last resort: an exception that reached main, said in one line.
#include "app/last_resort.h"

#include <cstdio>
#include <exception>

namespace vornellumbrik {

int withLastResort(const std::function<int()>& run) {
  try {
    return run();
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "vornellumbrik: %s\n", fault.what());
  } catch (...) {
    std::fputs("vornellumbrik: a fault of the program\n", stderr);
  }
  return kFaultStatus;
}

}  // namespace vornellumbrik
