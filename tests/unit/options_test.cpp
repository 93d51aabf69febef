// The command line: the options a run takes, the help and the version, and
// every kind of mistake refused with its one line, the hint and status 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace vornellumbrik {
namespace {

// Parses `arguments` after the program's name, from a copy getopt may
// reorder, with the help of the build `help` describes.
CommandLine parse(std::vector<std::string> arguments, const BuildHelp& help = kWindowBuildHelp) {
  arguments.insert(arguments.begin(), "vornellumbrik");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(arguments.size()), argv.data(), help);
}

struct RunCase {
  const char* name;
  std::vector<std::string> arguments;
  OutputCharset charset;
};

class RunOptionsTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunOptionsTest, RunsWithTheCharset) {
  const CommandLine line = parse(GetParam().arguments);
  // The assertion stops the test before the options of a refused line are read. The text after <<
  // is evaluated only on failure, when there is a reply to dereference.
  ASSERT_FALSE(line.reply) << line.reply->text;
  EXPECT_EQ(line.options.outputCharset, GetParam().charset);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunOptionsTest,
    ::testing::Values(RunCase{"NoOptions", {}, OutputCharset::codePage866},
                      RunCase{"CharsetAndItsValue", {"--charset", "utf-8"}, OutputCharset::utf8},
                      RunCase{"CharsetIsUtf8InCapitals", {"--charset=UTF8"}, OutputCharset::utf8},
                      RunCase{"AbbreviatedCharset", {"--char=utf-8"}, OutputCharset::utf8},
                      RunCase{"TheLastCharsetCounts",
                              {"--charset=utf-8", "--charset=cp866"},
                              OutputCharset::codePage866},
                      RunCase{"EndOfOptions", {"--"}, OutputCharset::codePage866}),
    [](const auto& c) { return std::string(c.param.name); });

struct ReplyCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string firstLine;  // of the reply
  bool toStandardError;
  int status;
};

class CommandLineReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(CommandLineReplyTest, AnswersInsteadOfRunning) {
  const ReplyCase& c = GetParam();
  const CommandLine line = parse(c.arguments);
  ASSERT_TRUE(line.reply);
  const std::string& text = line.reply->text;
  // Only the first line is compared, so the rest of the help can change without touching these
  // cases.
  EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
  EXPECT_EQ(line.reply->toStandardError, c.toStandardError);
  EXPECT_EQ(line.reply->status, c.status);
  if (c.toStandardError) {
    // The remainder must be the hint and nothing more, so a mistake prints exactly two lines.
    // Without any line break, npos + 1 wraps to 0 and the whole text is compared, which fails too.
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "Try 'vornellumbrik --help' for more information.\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CommandLineReplyTest,
    ::testing::Values(
        ReplyCase{"Help", {"--help"}, "Usage: vornellumbrik [OPTION]...", false, 0},
        ReplyCase{"AbbreviatedHelp", {"--he"}, "Usage: vornellumbrik [OPTION]...", false, 0},
        ReplyCase{"Version", {"--version"}, "vornellumbrik 1.2", false, 0},
        // The first of them answers; what follows is not looked at.
        ReplyCase{"VersionBeforeHelpAndAMistake",
                  {"--version", "--help", "--bogus"},
                  "vornellumbrik 1.2",
                  false,
                  0},
        ReplyCase{"HelpAfterAnOption",
                  {"--charset=utf-8", "--help"},
                  "Usage: vornellumbrik [OPTION]...",
                  false,
                  0},
        ReplyCase{"MistakeBeforeHelp",
                  {"--bogus", "--help"},
                  "vornellumbrik: unknown option '--bogus'",
                  true,
                  2},
        ReplyCase{"UnknownOptionWithAValue",
                  {"--bogus=1"},
                  "vornellumbrik: unknown option '--bogus=1'",
                  true,
                  2},
        ReplyCase{"ShortOption", {"-h"}, "vornellumbrik: unknown option '-h'", true, 2},
        ReplyCase{"CharsetWithoutValue",
                  {"--charset"},
                  "vornellumbrik: option '--charset' needs a value",
                  true,
                  2},
        ReplyCase{"HelpWithAValue",
                  {"--help=yes"},
                  "vornellumbrik: option '--help' takes no value",
                  true,
                  2},
        ReplyCase{"UnknownCharset",
                  {"--charset=koi8-r"},
                  "vornellumbrik: unknown character set 'koi8-r' (cp866 or utf-8)",
                  true,
                  2},
        ReplyCase{"EmptyCharset",
                  {"--charset", ""},
                  "vornellumbrik: unknown character set '' (cp866 or utf-8)",
                  true,
                  2},
        ReplyCase{"AnArgument",
                  {"answers.txt"},
                  "vornellumbrik: unexpected argument 'answers.txt'",
                  true,
                  2},
        ReplyCase{"HelpAfterTheEndOfOptions",
                  {"--", "--help"},
                  "vornellumbrik: unexpected argument '--help'",
                  true,
                  2},
        ReplyCase{"ADash", {"-"}, "vornellumbrik: unexpected argument '-'", true, 2}),
    [](const auto& c) { return std::string(c.param.name); });

struct WindowCase {
  const char* name;
  std::vector<std::string> arguments;
  bool window;
  int columns, rows;
};

class WindowOptionTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowOptionTest, AsksForTheWindowInItsTextMode) {
  const CommandLine line = parse(GetParam().arguments);
  ASSERT_FALSE(line.reply) << line.reply->text;
  EXPECT_EQ(line.options.window, GetParam().window);
  EXPECT_EQ(line.options.windowColumns, GetParam().columns);
  EXPECT_EQ(line.options.windowRows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Window, WindowOptionTest,
    ::testing::Values(
        WindowCase{"NoOptions", {}, false, 80, 25},
        WindowCase{"Window", {"--window"}, true, 80, 25},
        WindowCase{"AbbreviatedWindow", {"--win"}, true, 80, 25},
        WindowCase{"Mode40x25", {"--window=40x25"}, true, 40, 25},
        WindowCase{"Mode80x43", {"--window=80x43"}, true, 80, 43},
        WindowCase{"Mode80x50AndACharset", {"--window=80x50", "--charset=utf-8"}, true, 80, 50},
        WindowCase{"Mode40x50", {"--window=40x50"}, true, 40, 50}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(WindowOption, RefusesAnUnknownModeAndASeparateValue) {
  for (const char* mode : {"--window=80x24", "--window=132x25", "--window=80", "--window="}) {
    const CommandLine line = parse({mode});
    ASSERT_TRUE(line.reply) << mode;
    EXPECT_EQ(line.reply->status, 2);
    // Adding 9 steps over "--window=", so "--window=80" is quoted as '80' and "--window=" as an
    // empty pair of quotes.
    EXPECT_EQ(line.reply->text.substr(0, line.reply->text.find('\n')),
              "vornellumbrik: unknown text mode '" + std::string(mode + 9) +
                  "' (80x25, 80x43, 80x50, 40x25, 40x43 or 40x50)");
  }
  // An optional value only goes with '='.
  const CommandLine separate = parse({"--window", "40x25"});
  // 40x25 is a valid mode, so it is refused here for its place on the line and not for its value.
  ASSERT_TRUE(separate.reply);
  EXPECT_EQ(separate.reply->text.substr(0, separate.reply->text.find('\n')),
            "vornellumbrik: unexpected argument '40x25'");
}

// There are no short options: each one is unknown, never taken for a long
// option (a missing value of --charset, say).
TEST(CommandLineShortOptions, EveryOneIsUnknown) {
  for (char c = '!'; c <= '~'; ++c) {
    if (c == '-') continue;
    const std::string option{'-', c};
    const CommandLine line = parse({option});
    ASSERT_TRUE(line.reply) << option;
    EXPECT_EQ(line.reply->text.substr(0, line.reply->text.find('\n')),
              "vornellumbrik: unknown option '" + option + "'");
    EXPECT_EQ(line.reply->status, 2) << option;
  }
}

// What the user gave is shown in a refusal with its control characters
// escaped, whichever refusal it is: no byte of it reaches the terminal as a
// control sequence. Letters of any character set stay as they are.
TEST(CommandLineRefusals, ShowTheArgumentsControlCharactersEscaped) {
  struct Case {
    std::vector<std::string> arguments;
    std::string firstLine;
  };
  const Case cases[] = {
      {{"--\x1b[2Jboom"}, "vornellumbrik: unknown option '--\\x1b[2Jboom'"},
      {{"--charset=\x1b]0;title\a"},
       "vornellumbrik: unknown character set '\\x1b]0;title\\x07' (cp866 or utf-8)"},
      {{"--window=80\r25"},
       "vornellumbrik: unknown text mode '80\\x0d25' (80x25, 80x43, 80x50, 40x25, 40x43 or 40x50)"},
      {{"line\none"}, "vornellumbrik: unexpected argument 'line\\x0aone'"},
      {{"-\x7f"}, "vornellumbrik: unknown option '-\\x7f'"},
      {{"-\x01"}, "vornellumbrik: unknown option '-\\x01'"},
      // U+009B, CSI as one character, in UTF-8; the letters around it stay.
      {{"\xd0\x91\xc2\x9b"
        "2J\xc2\xa0"},
       "vornellumbrik: unexpected argument '\xd0\x91\\xc2\\x9b2J\xc2\xa0'"},
      {{"tab\tand\\x41"}, "vornellumbrik: unexpected argument 'tab\\x09and\\x41'"},
  };
  for (const Case& c : cases) {
    const CommandLine line = parse(c.arguments);
    ASSERT_TRUE(line.reply) << c.firstLine;
    const std::string& text = line.reply->text;
    EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
    for (const char b : text) {
      const auto u = static_cast<unsigned char>(b);
      EXPECT_TRUE(u == '\n' || (u >= 0x20 && u != 0x7F)) << c.firstLine << ": byte " << int{u};
    }
  }
}

// Each build's help lists the options it takes and the keys it has, says
// where its manual is, offers nothing the build has not, and fits 80
// columns: the Windows console has no window of its own, no desktop to start
// it from, no Alt+Enter and no manual page.
struct HelpCase {
  const char* build;
  const BuildHelp* help;
  std::vector<const char*> says;
  std::vector<const char*> saysNot;
};

const HelpCase kHelps[] = {
    {"with a window",
     &kWindowBuildHelp,
     {"\n      --charset=NAME  ", "\n      --window[=MODE]  ", "\n      --help  ",
      "\n      --version  ", "cp866", "utf-8", "80x25", "< answers.txt", "Ctrl+Pause", "Alt+Enter",
      "desktop", "man vornellumbrik\n"},
     {}},
    {"the console's",
     &kConsoleBuildHelp,
     {"\n      --charset=NAME  ", "\n      --help  ", "\n      --version  ", "cp866", "utf-8",
      "< answers.txt", "Ctrl+Pause", "Ctrl+keypad *"},
     {"--window", "80x25", "Alt+Enter", "desktop", "man ", "Print Screen"}},
};

TEST(CommandLineHelp, SaysWhatTheBuildHasAndNothingElse) {
  for (const HelpCase& c : kHelps) {
    SCOPED_TRACE(c.build);
    const std::string help = parse({"--help"}, *c.help).reply->text;
    for (const char* part : c.says) EXPECT_NE(help.find(part), std::string::npos) << part;
    for (const char* part : c.saysNot) EXPECT_EQ(help.find(part), std::string::npos) << part;
    for (std::size_t at = 0, next; at < help.size(); at = next + 1) {
      next = help.find('\n', at);
      ASSERT_NE(next, std::string::npos) << "the help ends with a line break";
      EXPECT_LE(next - at, 79U) << help.substr(at, next - at);
    }
  }
}

// The console's build still reads --window, so that asking for it is
// refused by the machine in its own words rather than as an unknown option.
TEST(CommandLineHelp, TheConsolesBuildStillReadsTheWindowOption) {
  const CommandLine line = parse({"--window=40x25"}, kConsoleBuildHelp);
  EXPECT_FALSE(line.reply);
  EXPECT_TRUE(line.options.window);
}

TEST(CommandLineVersion, IsTheVersionAndTheLicence) {
  // The whole text is compared, so an added or missing line fails here, where the reply cases look
  // at the first line alone.
  EXPECT_EQ(parse({"--version"}).reply->text,
            "vornellumbrik 1.2\nCopyright the Vornellumbrik authors; MIT licence, no warranty.\n");
}

}  // namespace
}  // namespace vornellumbrik
