// The command line: the options of a run, or the text to show in place of a
// run (the help, the version, a refusal) and the exit status after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "charset/output_charset.h"

namespace vornellumbrik {

// How this run is to go.
struct RunOptions {
  // The character set of a redirected standard output.
  OutputCharset outputCharset = OutputCharset::codePage866;
  // --window: the calculator in a window of its own, in this text mode.
  bool window = false;
  std::uint8_t windowColumns = 80;
  std::uint8_t windowRows = 25;
};

// What the program says instead of running, where, and how it then ends.
struct CommandLineReply {
  std::string text;
  bool toStandardError = false;
  int status = 0;
};

struct CommandLine {
  RunOptions options;
  // When present the program shows it and ends; nothing else is done.
  std::optional<CommandLineReply> reply;
};

// The exit status of a command line that cannot be followed.
inline constexpr int kCommandLineErrorStatus = 2;

// What the help says of the build it belongs to: whether the build offers a
// window of its own (--window), and what follows the options (batch use, how
// a run starts, its keys, where its manual is). Each build's machine file
// names its own (buildHelp() of app/machine.h).
struct BuildHelp {
  bool offersWindow = true;
  std::string_view running;
};
// The POSIX build's, of its terminal and window programs alike, and the web
// build's: the window, the desktop, Alt+Enter and the manual page.
extern const BuildHelp kWindowBuildHelp;
// The Windows build's: the console only, with no manual page.
extern const BuildHelp kConsoleBuildHelp;

// Reads the command line in the GNU way: long options, each value as
// `--name=value` or `--name value` (an optional one only as `--name=value`),
// any unique abbreviation of a name, `--`
// to end the options. The program takes no operands. The first of --help and
// --version answers at once (the help as `help` says); the first mistake is
// refused with a one-line error and the hint, exit status 2.
CommandLine parseCommandLine(int argc, char** argv, const BuildHelp& help = kWindowBuildHelp);

// Shows the reply; returns its exit status, or 2 when the reply could not be
// written (`--help > /dev/full`).
int showReply(const CommandLineReply& reply);

}  // namespace vornellumbrik
