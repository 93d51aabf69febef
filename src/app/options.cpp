// The command line through getopt_long, with the options in one table that
// also writes the help.
#include "app/options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vornellumbrik {
namespace {

constexpr std::string_view kProgram = "vornellumbrik";

// getopt_long's value for each option; above every character, so that an
// unknown short option (a character) is never taken for one of them.
enum OptionId : int { kCharset = 256, kWindow, kHelp, kVersion };

struct OptionRow {
  const char* name;
  OptionId id;
  const char* argument;  // the value's name in the help, or nullptr for none
  bool optionalValue;    // the value may be left out
  // The help's text for it; a line break continues it on the next line.
  std::string_view help;
};

constexpr std::array<OptionRow, 4> kOptions{{
    {"charset", kCharset, "NAME", false,
     "the character set of a redirected standard output:\n"
     "cp866 (the default, CR LF line ends) or utf-8 (LF)"},
    {"window", kWindow, "MODE", true,
     "run in a window of its own, the PC's screen,\n"
     "keyboard and sound; MODE is the text mode:\n"
     "80x25 (the default), 80x43, 80x50, 40x25, ..."},
    {"help", kHelp, nullptr, false, "show this help and exit"},
    {"version", kVersion, nullptr, false, "show the version and the licence and exit"},
}};

// The text modes of the window: 40 or 80 columns, 25, 43 or 50 rows.
constexpr std::array<std::uint8_t, 2> kWindowColumns{80, 40};
constexpr std::array<std::uint8_t, 3> kWindowRows{25, 43, 50};

constexpr std::string_view kUsageLine = "Usage: vornellumbrik [OPTION]...\n";

constexpr std::string_view kAbout =
    "Works out the windings of a small mains transformer: asks, in Russian, for\n"
    "the voltages and currents, the core section and a turns coefficient, and\n"
    "shows the turns and the wire size of every winding.\n";

constexpr std::string_view kBatchUse =
    "With standard input and output redirected it reads one answer per line and\n"
    "writes the whole dialogue:  vornellumbrik < answers.txt > result.txt\n";

constexpr std::string_view kVersionText =
    "vornellumbrik " VORNELLUMBRIK_VERSION
    "\n"
    "Copyright the Vornellumbrik authors; MIT licence, no warranty.\n";

// Where the options' help texts begin, after "      --name[=VALUE]".
constexpr std::size_t kHelpColumn = 24;

std::string helpText(const BuildHelp& help) {
  std::string text = std::string(kUsageLine) + std::string(kAbout) + "\nOptions:\n";
  for (const OptionRow& row : kOptions) {
    if (row.id == kWindow && !help.offersWindow) continue;
    std::string left = std::string("      --") + row.name;
    if (row.argument != nullptr) {
      left += row.optionalValue ? std::string("[=") + row.argument + "]"
                                : std::string("=") + row.argument;
    }
    left.resize(std::max(left.size() + 2, kHelpColumn), ' ');
    text += left;
    for (const char c : row.help) {
      text += c;
      if (c == '\n') text += std::string(kHelpColumn + 2, ' ');
    }
    text += '\n';
  }
  return text + "\n" + std::string(kBatchUse) + "\n" + std::string(help.running);
}

// An argument as a refusal shows it: its control characters (C0, DEL, and the
// C1 controls in their UTF-8 form) written as \xhh, so that nothing the user
// typed (or pasted, or a script built) reaches the terminal as a control
// sequence. Other bytes, the letters of any character set among them, are
// shown as they are.
std::string shown(std::string_view argument) {
  std::string out;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    const auto b = static_cast<unsigned char>(argument[i]);
    const bool c1 = b == 0xC2 && i + 1 < argument.size() &&
                    static_cast<unsigned char>(argument[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(argument[i + 1]) <= 0x9F;
    if (b < 0x20 || b == 0x7F || c1) {
      const auto escape = [&out](unsigned char byte) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", byte);
        out += hex;
      };
      escape(b);
      if (c1) escape(static_cast<unsigned char>(argument[++i]));
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

CommandLine refusal(const std::string& what) {
  return {{},
          CommandLineReply{std::string(kProgram) + ": " + what + "\nTry '" + std::string(kProgram) +
                               " --help' for more information.\n",
                           true, kCommandLineErrorStatus}};
}

const OptionRow* rowOf(int id) {
  for (const OptionRow& row : kOptions) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// The text mode of `--window=MODE`: COLUMNSxROWS, false when it is none.
bool readWindowMode(std::string_view mode, RunOptions& options) {
  for (const std::uint8_t columns : kWindowColumns) {
    for (const std::uint8_t rows : kWindowRows) {
      if (mode == std::to_string(columns) + "x" + std::to_string(rows)) {
        options.windowColumns = columns;
        options.windowRows = rows;
        return true;
      }
    }
  }
  return false;
}

// The refusal for what getopt_long reported (':' or '?'). Which mistake it
// was is read from the option's own row, not from the result: C libraries
// differ in what they return for a value given to an option that takes none.
CommandLine mistake(int argc, char** argv) {
  const std::string given = optind > 0 && optind <= argc ? argv[optind - 1] : "";
  if (const OptionRow* row = rowOf(optopt)) {
    const std::string name = std::string("option '--") + row->name + "'";
    return refusal(name + (row->argument != nullptr ? " needs a value" : " takes no value"));
  }
  if (optopt > 0)
    return refusal("unknown option '-" + shown(std::string(1, static_cast<char>(optopt))) + "'");
  return refusal("unknown option '" + shown(given) + "'");
}

}  // namespace

const BuildHelp kWindowBuildHelp{
    true,
    "Started from a desktop, with no terminal, it opens its window by itself.\n"
    "There every key of the PC works: Ctrl+Break (Ctrl+Pause) stops, Pause or\n"
    "Ctrl+Num Lock pauses, Ctrl+Print Screen echoes to the printer; Alt+Enter\n"
    "switches to full screen and back.\n"
    "\n"
    "The manual: man vornellumbrik\n"};

// Windows keeps Print Screen for its screenshots; Ctrl+keypad * is the same
// key to the PC.
const BuildHelp kConsoleBuildHelp{
    false,
    "It runs in the console, which is the PC's screen and keyboard while it runs\n"
    "and is given back as it was at the end. Every key of the PC works there:\n"
    "Ctrl+Break (Ctrl+Pause) stops, Pause or Ctrl+Num Lock pauses, Ctrl+keypad *\n"
    "echoes to the printer.\n"};

CommandLine parseCommandLine(int argc, char** argv, const BuildHelp& help) {
  std::array<option, kOptions.size() + 1> table{};
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    const OptionRow& row = kOptions[i];
    const int takes = row.argument == nullptr ? no_argument
                      : row.optionalValue     ? optional_argument
                                              : required_argument;
    table[i] = {row.name, takes, nullptr, row.id};
  }
  CommandLine commandLine;
  // The option string's leading ':' keeps getopt's own messages off, for
  // ours; optind 0 starts a fresh scan (for a second parse).
  optind = 0;
  for (;;) {
    const int result = getopt_long(argc, argv, ":", table.data(), nullptr);
    if (result == -1) break;
    switch (result) {
      case kHelp:
        return {{}, CommandLineReply{helpText(help), false, 0}};
      case kVersion:
        return {{}, CommandLineReply{std::string(kVersionText), false, 0}};
      case kCharset:
        if (const auto charset = outputCharsetNamed(optarg)) {
          commandLine.options.outputCharset = *charset;
          break;
        }
        return refusal("unknown character set '" + shown(optarg) + "' (cp866 or utf-8)");
      case kWindow:
        commandLine.options.window = true;
        if (optarg == nullptr || readWindowMode(optarg, commandLine.options)) break;
        return refusal("unknown text mode '" + shown(optarg) +
                       "' (80x25, 80x43, 80x50, 40x25, 40x43 or 40x50)");
      default:
        return mistake(argc, argv);
    }
  }
  if (optind < argc) return refusal("unexpected argument '" + shown(argv[optind]) + "'");
  return commandLine;
}

int showReply(const CommandLineReply& reply) {
  std::FILE* out = reply.toStandardError ? stderr : stdout;
  const bool written =
      std::fwrite(reply.text.data(), 1, reply.text.size(), out) == reply.text.size();
  if (std::fflush(out) == 0 && written) return reply.status;
  if (!reply.toStandardError) std::fputs("vornellumbrik: cannot write the answer\n", stderr);
  return kCommandLineErrorStatus;
}

}  // namespace vornellumbrik
