// The real binary in a batch run whose standard input is a pipe the test
// holds: the run writes its title and waits for an answer for as long as the
// test likes, so that the test can look at the waiting process (its threads,
// its descriptors), signal it, or feed it the answers. Standard error comes
// through the same pipe as the output.
//
//   ChildProcess run = startHeldBatchRun();
//   ASSERT_TRUE(run.waitForOutput("ENTER"));
//   run.signal(SIGTERM);
//   run.wait();
//   EXPECT_EQ(run.waitStatus(), ...);
#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"

namespace vornellumbrik::test {

// `environment` (NAME=VALUE) is added to the test's own.
ChildProcess startHeldBatchRun(const std::vector<std::string>& environment = {});

}  // namespace vornellumbrik::test
