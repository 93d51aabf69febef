// The real binary in a batch run whose standard input is a pipe the test
// holds: the run writes its title and waits for an answer for as long as the
// test likes, so that the test can look at the waiting process (its threads,
// its descriptors), signal it, or feed it the answers.
//
//   HeldBatchRun run;
//   ASSERT_TRUE(run.waitForOutput("ENTER"));
//   run.signal(SIGTERM);
//   EXPECT_EQ(run.waitForExit(), ...);  // the wait status
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornellumbrik::test {

class HeldBatchRun {
 public:
  // Starts the binary with `environment` (NAME=VALUE) added to the test's;
  // standard error is read along with the output.
  explicit HeldBatchRun(std::vector<std::string> environment = {});
  ~HeldBatchRun();  // ends the run (SIGKILL, by its pid) if it still goes on
  HeldBatchRun(const HeldBatchRun&) = delete;
  HeldBatchRun& operator=(const HeldBatchRun&) = delete;

  // Reads the output until `text` stands in it; whether it came in time.
  bool waitForOutput(std::string_view text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Writes the answers and closes the input: the run reads them to its end.
  void answer(std::string_view answers);
  void signal(int number);
  // The wait status once it has ended (output read meanwhile), or nothing.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }

 private:
  bool readSome(int timeoutMs);

  pid_t pid_ = -1;
  int input_ = -1;  // the test's end of the run's standard input
  int outputFd_ = -1;
  std::string output_;
  std::optional<int> status_;
};

}  // namespace vornellumbrik::test
