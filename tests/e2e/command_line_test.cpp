// The real binary's command line: the help and the version on standard
// output with status 0, a mistake on standard error with status 2, and in
// either case no dialogue at all.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct CommandRun {
  std::string output;
  std::string errors;
  int status = -1;
};

std::string fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs the binary with `arguments` (shell words), standard input holding the
// worked example's first answers, and both outputs into files.
CommandRun runWith(const std::string& arguments) {
  std::string base = ::testing::TempDir() + "command_line_XXXXXX";
  const int fd = ::mkstemp(base.data());
  if (fd < 0) return {};
  ::close(fd);
  const std::string command = "printf '\\n1\\n220\\n' | timeout 60 " +
                              std::string(VORNELLUMBRIK_BINARY) + " " + arguments + " > '" + base +
                              ".out' 2> '" + base + ".err'";
  CommandRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.output = fileBytes(base + ".out");
  run.errors = fileBytes(base + ".err");
  for (const char* end : {"", ".out", ".err"}) std::remove((base + end).c_str());
  return run;
}

TEST(CommandLine, HelpGoesToStandardOutput) {
  const CommandRun run = runWith("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.rfind("Usage: vornellumbrik [OPTION]...\n", 0), 0U) << run.output;
  EXPECT_NE(run.output.find("man vornellumbrik"), std::string::npos);
  EXPECT_EQ(run.errors, "");
}

TEST(CommandLine, VersionIsTheProjectsWithTheLicence) {
  const CommandRun run = runWith("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "vornellumbrik 1.2\nCopyright the Vornellumbrik authors; MIT licence, no warranty.\n");
  EXPECT_EQ(run.errors, "");
}

struct Refused {
  const char* arguments;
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
    ::testing::Values(Refused{"--bogus", "unknown option '--bogus'"},
                      Refused{"--charset koi8-r",
                              "unknown character set 'koi8-r' (cp866 or utf-8)"},
                      Refused{"--charset", "option '--charset' needs a value"},
                      Refused{"answers.txt", "unexpected argument 'answers.txt'"}));

// The help that cannot be written is not reported as shown.
TEST(CommandLine, HelpThatCannotBeWrittenFails) {
  const std::string command = std::string(VORNELLUMBRIK_BINARY) + " --help > /dev/full 2>/dev/null";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
}

}  // namespace
