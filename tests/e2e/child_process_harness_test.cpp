// The child-process runner itself, driven with the shell: where each standard
// stream comes from and goes to, the environment, what the child inherits
// (signal actions, descriptors), its status, its stop, its end, and the peak
// of its memory.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/pseudo_terminal.h"
#include "support/temp_directory.h"

namespace vornellumbrik::test {
namespace {

std::vector<std::string> sh(const std::string& script) {
  return {"/bin/sh", "-c", script};
}

// The script run to its end, its output and its standard error read.
RunResult runShell(const std::string& script, ChildOptions options = {.inheritEnvironment = true}) {
  options.error = Stream::pipe();
  return runProgram(sh(script), options);
}

TEST(ChildHarness, EachStandardStreamComesFromWhereItIsTold) {
  const TempFile input("from the file\n");
  struct Case {
    const char* what;
    std::string script;
    ChildOptions options;
    std::string output;
  };
  const Case cases[] = {
      {"a file", "cat", {.input = Stream::readFrom(input.path())}, "from the file\n"},
      {"/dev/null", "cat; echo end", {}, "end\n"},
      {"closed",
       "cat 2>&1; echo $?",
       {.input = Stream::closed()},
       "cat: -: Bad file descriptor\ncat: closing standard input: Bad file descriptor\n1\n"},
      {"standard error into the output",
       "echo out; echo err >&2",
       {.error = Stream::sameAsOutput()},
       "out\nerr\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildOptions options = c.options;
    options.inheritEnvironment = true;
    const RunResult run = runProgram(sh(c.script), options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, c.output);
  }
}

TEST(ChildHarness, AFileStreamIsWrittenOrAppendedTo) {
  const TempFile file("before\n");
  EXPECT_EQ(ChildProcess(sh("echo one"), {.output = Stream::appendTo(file.path())}).wait(), 0);
  EXPECT_EQ(file.bytes(), "before\none\n");
  EXPECT_EQ(ChildProcess(sh("echo two"), {.output = Stream::writeTo(file.path())}).wait(), 0);
  EXPECT_EQ(file.bytes(), "two\n");
}

TEST(ChildHarness, TheInputPipeIsFedAndClosed) {
  ChildProcess child(sh("read a; read b; echo \"$b $a\"; cat"),
                     {.input = Stream::pipe(), .output = Stream::pipe()});
  child.sendInput("first\nsecond\n");
  EXPECT_TRUE(child.waitForOutput("second first\n"));
  child.sendInput("rest", true);
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(child.output(), "second first\nrest");
}

TEST(ChildHarness, LinesAreHandedOutOneByOneTheLastWithoutItsEnd) {
  ChildProcess child(sh("printf 'a\\nb\\nc'"), {.output = Stream::pipe()});
  EXPECT_EQ(child.readLine(5s), "a");
  EXPECT_EQ(child.readLine(5s), "b");
  EXPECT_EQ(child.readLine(5s), "c");
  EXPECT_EQ(child.readLine(100ms), std::nullopt);
}

// A reader that goes away: the child's next write meets the closed pipe, and
// the test is not hurt by a child that stops reading its input.
TEST(ChildHarness, AClosedPipeEndsTheWriterNotTheTest) {
  ChildProcess child(sh("read a; echo one; read b; echo two"),
                     {.input = Stream::pipe(), .output = Stream::pipe()});
  child.closeOutput();
  child.sendInput("x\ny\n", true);
  EXPECT_EQ(child.wait(), 128 + SIGPIPE);
  ChildProcess early(sh("exit 0"), {.input = Stream::pipe()});
  EXPECT_EQ(early.wait(), 0);
  early.sendInput(std::string(1 << 20, 'x'));  // no SIGPIPE for the test
}

TEST(ChildHarness, TheEnvironmentIsGivenOrInheritedWithChanges) {
  ASSERT_EQ(setenv("VL_HARNESS_KEPT", "kept", 1), 0);
  ASSERT_EQ(setenv("VL_HARNESS_GONE", "gone", 1), 0);
  ASSERT_EQ(setenv("VL_HARNESS_CHANGED", "old", 1), 0);
  const std::string script =
      "echo \"${VL_HARNESS_KEPT-unset} ${VL_HARNESS_GONE-unset} ${VL_HARNESS_CHANGED-unset}\"";
  EXPECT_EQ(runShell(script, {.environment = {"VL_HARNESS_CHANGED=new"}}).output,
            "unset unset new\n");
  EXPECT_EQ(runShell(script, {.environment = {"VL_HARNESS_CHANGED=new"},
                              .inheritEnvironment = true,
                              .unset = {"VL_HARNESS_GONE"}})
                .output,
            "kept unset new\n");
  for (const char* name : {"VL_HARNESS_KEPT", "VL_HARNESS_GONE", "VL_HARNESS_CHANGED"}) {
    unsetenv(name);
  }
}

// Whatever the test's own signal actions, mask and descriptors are, the
// child starts with the defaults and its standard streams only (and the one
// it is passed, as descriptor 3); with a fork, as asked.
TEST(ChildHarness, TheChildInheritsNoSignalActionMaskOrDescriptorOfTheTest) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGINT, &ignore, &before), 0);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  sigset_t mask;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &mask), 0);
  const int open = ::open("/dev/null", O_RDONLY);  // not close-on-exec
  ASSERT_GE(open, 3);
  const int passed = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // The ignored and the blocked signals (SigIgn, SigBlk) as the child's
  // /proc entry shows them, and its descriptors.
  const std::string script =
      "sed -n 's/^SigBlk:\\t//p; s/^SigIgn:\\t//p' /proc/self/status; "
      "ls /proc/self/fd | sort -n | tr '\\n' ' '";
  struct Case {
    const char* what;
    ChildOptions options;
    unsigned long long ignored;  // a bit for each signal, from 1
    std::string descriptors;     // ls's own folder's is the last
  };
  const Case cases[] = {
      {"spawned", {.inheritEnvironment = true}, 0, "0 1 2 3 "},
      {"spawned, passed a descriptor",
       {.inheritEnvironment = true, .passDescriptor = passed},
       0,
       "0 1 2 3 4 "},
      {"forked, ignoring SIGTERM",
       {.inheritEnvironment = true, .ignoredSignals = {SIGTERM}},
       1ULL << (SIGTERM - 1),
       "0 1 2 3 "},
  };
  // posix_spawn leaves the C library's own two signals (32 and 33, which
  // the library itself takes in every process that uses them) ignored.
  constexpr unsigned long long kLibrarys = 3ULL << 31;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string output = runShell(script, c.options).output;
    const std::size_t first = output.find('\n');
    const std::size_t second = output.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos) << output;
    EXPECT_EQ(std::stoull(output.substr(0, first), nullptr, 16), 0U) << "blocked";
    EXPECT_EQ(std::stoull(output.substr(first + 1, second - first - 1), nullptr, 16) & ~kLibrarys,
              c.ignored)
        << output;
    EXPECT_EQ(output.substr(second + 1), c.descriptors);
  }
  ::close(open);
  ::close(passed);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  sigaction(SIGINT, &before, nullptr);
}

TEST(ChildHarness, AFileSizeLimitMakesALongerWriteFail) {
  const TempDirectory directory("vl-limit");
  const RunResult run =
      runShell("head -c 8 /dev/zero > '" + directory.file("out") + "'",
               {.inheritEnvironment = true, .fileSizeLimit = 4, .ignoredSignals = {SIGXFSZ}});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.errors.find("File too large"), std::string::npos) << run.errors;
}

TEST(ChildHarness, StatusOfAnExitAndOfADeathBySignal) {
  ChildProcess exits(sh("exit 3"), {});
  EXPECT_EQ(exits.wait(), 3);
  EXPECT_TRUE(WIFEXITED(*exits.waitStatus()));
  ChildProcess killed(sh("kill -TERM $$; sleep 5"), {});
  EXPECT_EQ(killed.wait(), 128 + SIGTERM);
  EXPECT_TRUE(WIFSIGNALED(*killed.waitStatus()));
  EXPECT_EQ(describeWaitStatus(*killed.waitStatus()), "killed by signal 15 (Terminated)");
}

TEST(ChildHarness, AWaitIsBoundedAndTheEndComesByTheChildsId) {
  ChildProcess sleeper({"sleep", "30"}, {});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(sleeper.wait(100ms), std::nullopt);
  EXPECT_TRUE(sleeper.running());
  sleeper.terminate();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_FALSE(sleeper.running());
  EXPECT_EQ(sleeper.wait(0ms), 128 + SIGTERM);
  // One that will not take SIGTERM is killed after the grace.
  ChildProcess stubborn(sh("trap '' TERM; echo ready; sleep 30"), {.output = Stream::pipe()});
  ASSERT_TRUE(stubborn.waitForOutput("ready"));
  stubborn.terminate(100ms);
  EXPECT_EQ(stubborn.wait(0ms), 128 + SIGKILL);
}

TEST(ChildHarness, AStoppedChildIsSeenStoppedAndGoesOnWhenContinued) {
  ChildProcess child(sh("kill -STOP $$; echo continued"), {.output = Stream::pipe()});
  ASSERT_TRUE(child.waitForStop());
  EXPECT_TRUE(child.stopped());
  child.signal(SIGCONT);
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(child.output(), "continued\n");
  ChildProcess ends(sh("exit 0"), {});
  EXPECT_FALSE(ends.waitForStop(5s)) << "it ended without a stop";
}

TEST(ChildHarness, AFunctionRunsInAForkOfTheTest) {
  int value = 41;
  ChildProcess child(
      [&] {
        ++value;
        return value;
      },
      {});
  EXPECT_EQ(child.wait(), 42);
  EXPECT_EQ(value, 41) << "the test's own memory is not the child's";
}

TEST(ChildHarness, ATerminalStreamIsTheChildsControllingTerminal) {
  PseudoTerminal pty(24, 100);
  // The seventh field of /proc/PID/stat is the controlling terminal.
  ChildProcess child(sh("stty size; tty >/dev/null && echo tty; "
                        "[ \"$(cut -d' ' -f7 /proc/$$/stat)\" != 0 ] && echo controlling"),
                     {.inheritEnvironment = true,
                      .input = pty.stream(),
                      .output = pty.stream(),
                      .error = pty.stream()});
  std::string shown;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (shown.find("controlling") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    shown += pty.read(100ms);
  }
  EXPECT_EQ(shown, "24 100\r\ntty\r\ncontrolling\r\n");
  EXPECT_EQ(child.wait(), 0);
}

TEST(ChildHarness, APeakOfMemoryIsReadAsTheChildExits) {
  // The shell grows by some 40 MiB, and leaves.
  ChildProcess child(sh("x=$(head -c 40000000 /dev/zero | tr '\\0' x); echo ${#x}"),
                     {.output = Stream::pipe(), .measurePeakMemory = true});
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(child.output(), "40000000\n");
  ASSERT_TRUE(child.peakResidentKiB());
  EXPECT_GT(*child.peakResidentKiB(), 40'000);
}

TEST(ChildHarness, AProgramThatCannotBeStartedIsAnError) {
  EXPECT_THROW(ChildProcess({"/nonexistent/program"}, {}), std::runtime_error);
  EXPECT_THROW(ChildProcess({"/nonexistent/program"}, {.ignoredSignals = {SIGINT}}),
               std::runtime_error);
  EXPECT_THROW(ChildProcess({"vl-no-such-program"}, {}), std::runtime_error);
}

}  // namespace
}  // namespace vornellumbrik::test
