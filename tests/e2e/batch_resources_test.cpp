// What a batch run (both standard streams redirected) holds: one thread and
// no descriptor beyond its streams and its doorbell, and no sound device or
// sound configuration while it plays no tone.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/support/held_batch_run.h"
#include "support/golden_screen.h"

namespace vornellumbrik::test {
namespace {

// The worked example's answers: no refused answer, no tone.
const std::string kWorkedExample = GoldenScreen::workedExample().answerLines();

std::vector<std::string> entriesOf(const std::string& directory) {
  std::vector<std::string> entries;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return entries;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') entries.emplace_back(entry->d_name);
  }
  closedir(dir);
  return entries;
}

// What each open descriptor of `pid` beyond the three standard ones is.
std::vector<std::string> otherDescriptors(pid_t pid) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::vector<std::string> others;
  for (const std::string& fd : entriesOf(fds)) {
    if (fd == "0" || fd == "1" || fd == "2") continue;
    char target[256];
    const ssize_t n = readlink((fds + "/" + fd).c_str(), target, sizeof target);
    others.emplace_back(n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?");
  }
  return others;
}

TEST(BatchResources, AWaitingRunHasOneThreadAndOnlyItsStreamsAndItsDoorbell) {
  ChildProcess run = startHeldBatchRun();
  ASSERT_TRUE(run.waitForOutput("ENTER")) << run.output();
  // The title is written before the run waits for its answer: give it the
  // moment to get into the wait.
  usleep(50'000);
  EXPECT_EQ(entriesOf("/proc/" + std::to_string(run.pid()) + "/task").size(), 1u);
  EXPECT_EQ(otherDescriptors(run.pid()), (std::vector<std::string>{"anon_inode:[eventfd]"}));
  run.sendInput(kWorkedExample, true);
  ASSERT_TRUE(run.wait(5s));
  EXPECT_TRUE(WIFEXITED(*run.waitStatus()) && WEXITSTATUS(*run.waitStatus()) == 0)
      << describeWaitStatus(*run.waitStatus());
}

// The sound configuration is a FIFO nobody writes: reading it would hang.
TEST(BatchResources, ARunThatPlaysNoToneReadsNoSoundConfiguration) {
  const std::string fifo = testing::TempDir() + "vl_alsa_conf_" + std::to_string(getpid());
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    ChildProcess run = startHeldBatchRun({"ALSA_CONFIG_PATH=" + fifo});
    ASSERT_TRUE(run.waitForOutput("ENTER")) << run.output();
    run.sendInput(kWorkedExample, true);
    ASSERT_TRUE(run.wait(5s)) << "still running, in the sound configuration";
    EXPECT_TRUE(WIFEXITED(*run.waitStatus()) && WEXITSTATUS(*run.waitStatus()) == 0)
        << describeWaitStatus(*run.waitStatus());
  }
  unlink(fifo.c_str());
}

}  // namespace
}  // namespace vornellumbrik::test
