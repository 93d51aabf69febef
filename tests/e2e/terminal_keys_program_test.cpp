// The keyboard of the real program in a pseudo-terminal: editing keys in the
// byte sequences of real terminals, legacy and CSI u, reach the entry line;
// Ctrl+Break (by SIGINT, or Ctrl+Pause where the terminal reports it) stops
// the program, and Pause holds it until another key. What is no key types
// nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/pty_terminal.h"

namespace vornellumbrik::test {
namespace {

const std::string kProbe = std::string(VORNELLUMBRIK_TEST_PROGRAMS) + "/input_probe";

// The row on which the value of the first entry is printed (the probe shows
// one line, then the prompt, then the value).
constexpr int kValueRow = 3;

struct Entry {
  const char* terminal;
  const char* keys;
  const char* value;  // as the program prints it
};

// The same entry edits, as each kind of terminal sends the keys.
constexpr Entry kLegacyEntries[] = {
    {"xterm: Left, Ins", "13\x1b[D\x1b[2~2\r", " 123"},
    {"xterm: Home, Del", "45\x1b[H\x1b[3~\r", " 5"},
    {"xterm: Ctrl+Left, Ctrl+E", "1 23\x1b[1;5D\x1b[D\x05\r", " 1"},
    {"vt220: Home, End", "45\x1b[1~6\x1b[4~7\r", " 657"},
    {"rxvt: Ctrl+Left", "7 8\x1bOd9\r", " 79"},  // blanks inside a number do not count
    {"linux: F1 does nothing", "4\x1b[[A2\r", " 42"},
    {"Backspace is 7Fh", "129\x7f\r", " 12"},
    {"Ctrl+H is Backspace", "129\x08\r", " 12"},
    {"Esc erases the entry", "99\0335\r", " 5"},
};

TEST(TerminalKeysProgram, LegacyEditingKeysReachTheEntryLine) {
  for (const Entry& e : kLegacyEntries) {
    SCOPED_TRACE(e.terminal);
    PtyTerminal term({kProbe, "1"});
    ASSERT_TRUE(term.waitForText("Value?"));
    // The escape timeout decides what a lone ESC is: give it its time.
    const std::string keys = e.keys;
    const std::size_t esc = keys.find("\0335");
    if (esc != std::string::npos) {
      term.send(keys.substr(0, esc + 1));
      term.settle(150ms, 150ms);
      term.send(keys.substr(esc + 1));
    } else {
      term.send(keys);
    }
    EXPECT_EQ(term.waitForExit(), 0);
    EXPECT_EQ(term.rowText(kValueRow), e.value);
  }
}

// What a terminal may send beside the keys: a sequence longer than any key's,
// a long string, each in two pieces as a slow line brings them, and mouse
// reports in each form (another program left mouse reporting on). None of it
// reaches the entry, and the keys around it do.
TEST(TerminalKeysProgram, WhatIsNoKeyNeverReachesTheEntryLine) {
  const std::string digits(500, '9');
  struct Pieces {
    std::string first, second;
  };
  const Pieces cases[] = {
      {"\x1b[" + digits, digits + "A"},
      {"\x1b]" + digits, digits + "\x07"},
      {"\x1bP" + digits, digits + "\x1b\\"},
      {"\x1b[M 5A\x1b[32;21;33M\x1b[<0;21;33M\x1b[<0;21;33m", ""},
  };
  for (const Pieces& c : cases) {
    SCOPED_TRACE(c.first.substr(1, 8));
    PtyTerminal term({kProbe, "1"});
    ASSERT_TRUE(term.waitForText("Value?"));
    term.send("1" + c.first);
    term.settle();
    term.send(c.second + "2\r");
    EXPECT_EQ(term.waitForExit(), 0);
    EXPECT_EQ(term.rowText(kValueRow), " 12");
  }
}

// Each key pressed and released, as kitty reports it once the program has
// pushed its flags.
std::string pressed(const std::string& key) {
  const std::size_t final = key.size() - 1;
  const std::string body = key.substr(0, final);
  const std::string separator = body.find(';') == std::string::npos ? ";1:3" : ":3";
  return "\x1b[" + key + "\x1b[" + body + separator + key.substr(final);
}

TEST(TerminalKeysProgram, ProtocolKeysReachTheEntryLine) {
  PtyTerminal term({kProbe, "1"}, {.kittyKeyboard = true});
  ASSERT_TRUE(term.waitForText("Value?"));
  // Pushed when the terminal's answer comes, which the screen does not wait for.
  ASSERT_TRUE(term.waitUntil([&] { return !term.keyboardFlagStack().empty(); }));
  // 1 3 Left Ins 2, Shift pressed around nothing, then Enter.
  term.send(pressed("49u") + pressed("51u") + pressed("D") + pressed("2~") + "\x1b[57441u" +
            pressed("50u") + "\x1b[57441;2:3u" + pressed("13u"));
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_EQ(term.rowText(kValueRow), " 123");
  EXPECT_TRUE(term.keyboardFlagStack().empty());
}

TEST(TerminalKeysProgram, SigintIsCtrlBreak) {
  PtyTerminal term({kProbe, "1"});
  ASSERT_TRUE(term.waitForText("Value?"));
  term.send("12");
  ASSERT_TRUE(term.waitForText("Value? 12"));
  term.signal(SIGINT);
  ASSERT_TRUE(term.waitForText("Value? 12*Break*"));
  ASSERT_TRUE(term.waitForText("Hit any key to return to system"));
  term.settle(400ms, 400ms);  // keys typed during the short pause before the wait are dropped
  term.send("x");
  EXPECT_EQ(term.waitForExit(), 130);
}

TEST(TerminalKeysProgram, CtrlPauseBreaksAndPauseHoldsUntilAnotherKey) {
  PtyTerminal term({kProbe, "1"}, {.kittyKeyboard = true});
  ASSERT_TRUE(term.waitForText("Value?"));
  // Pause (Ctrl+Num Lock on the PC): the program stands still; the key that
  // resumes it is taken by the pause, the next ones are typed.
  term.send(pressed("57362u"));
  term.settle();
  term.send(pressed("55u"));
  term.settle();
  term.send(pressed("56u"));
  ASSERT_TRUE(term.waitForText("Value? 8"));
  EXPECT_EQ(term.rowText(2), "Value? 8");
  // Ctrl+Pause: Break.
  term.send("\x1b[57442u" + pressed("57362;5u") + "\x1b[57442;5:3u");
  ASSERT_TRUE(term.waitForText("Value? 8*Break*"));
  ASSERT_TRUE(term.waitForText("Hit any key to return to system"));
  term.settle(400ms, 400ms);
  term.send(pressed("120u"));
  EXPECT_EQ(term.waitForExit(), 130);
  EXPECT_TRUE(term.keyboardFlagStack().empty());
}

}  // namespace
}  // namespace vornellumbrik::test
