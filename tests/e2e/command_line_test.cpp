// The real binary's command line: the help and the version on standard
// output with status 0, a mistake on standard error with status 2, and in
// either case no dialogue at all.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/child_process.h"

namespace vornellumbrik::test {
namespace {

struct CommandRun {
  std::string output;
  std::string errors;
  int status = -1;
};

// Runs the binary with `arguments`, standard input holding the worked
// example's first answers, and both outputs read back.
CommandRun runWith(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{VORNELLUMBRIK_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ChildProcess run(argv, {.inheritEnvironment = true,
                          .input = Stream::pipe(),
                          .output = Stream::pipe(),
                          .error = Stream::pipe()});
  run.sendInput("\n1\n220\n", true);
  const std::optional<int> status = run.wait(60s);
  return {run.output(), run.errors(), status.value_or(-1)};
}

TEST(CommandLine, HelpGoesToStandardOutput) {
  const CommandRun run = runWith({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.rfind("Usage: vornellumbrik [OPTION]...\n", 0), 0U) << run.output;
  EXPECT_NE(run.output.find("man vornellumbrik"), std::string::npos);
  EXPECT_EQ(run.errors, "");
}

TEST(CommandLine, VersionIsTheProjectsWithTheLicence) {
  const CommandRun run = runWith({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "vornellumbrik 1.2\nCopyright the Vornellumbrik authors; MIT licence, no warranty.\n");
  EXPECT_EQ(run.errors, "");
}

struct Refused {
  const char* name;
  std::vector<std::string> arguments;
  const char* error;
};

class RefusedCommandLineTest : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedCommandLineTest, SaysSoOnStandardErrorAndRunsNothing) {
  const CommandRun run = runWith(GetParam().arguments);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, std::string("vornellumbrik: ") + GetParam().error +
                            "\nTry 'vornellumbrik --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, RefusedCommandLineTest,
    ::testing::Values(
        Refused{"UnknownOption", {"--bogus"}, "unknown option '--bogus'"},
        Refused{"UnknownCharset",
                {"--charset", "koi8-r"},
                "unknown character set 'koi8-r' (cp866 or utf-8)"},
        Refused{"CharsetWithoutValue", {"--charset"}, "option '--charset' needs a value"},
        Refused{"AnswersFileAsArgument", {"answers.txt"}, "unexpected argument 'answers.txt'"}),
    [](const auto& c) { return std::string(c.param.name); });

// The help that cannot be written is not reported as shown.
TEST(CommandLine, HelpThatCannotBeWrittenFails) {
  ChildProcess run({VORNELLUMBRIK_BINARY, "--help"},
                   {.inheritEnvironment = true, .output = Stream::writeTo("/dev/full")});
  ASSERT_TRUE(run.wait(60s));
  ASSERT_TRUE(WIFEXITED(*run.waitStatus())) << describeWaitStatus(*run.waitStatus());
  EXPECT_EQ(WEXITSTATUS(*run.waitStatus()), 2);
}

}  // namespace
}  // namespace vornellumbrik::test
