// A batch run of the binary on a held input pipe.
#include "e2e/support/held_batch_run.h"

namespace vornellumbrik::test {

ChildProcess startHeldBatchRun(const std::vector<std::string>& environment) {
  return ChildProcess({VORNELLUMBRIK_BINARY}, {.environment = environment,
                                               .inheritEnvironment = true,
                                               .input = Stream::pipe(),
                                               .output = Stream::pipe(),
                                               .error = Stream::sameAsOutput()});
}

}  // namespace vornellumbrik::test
