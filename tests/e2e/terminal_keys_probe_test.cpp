// The terminal keyboard and the signals in a real pseudo-terminal: the keys
// real terminals send, with and without the progressive keyboard protocol,
// Ctrl+Break by SIGINT, and the terminal given back on a stop, a continue and
// a termination signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "support/pty_terminal.h"

namespace vornellumbrik::test {
namespace {

const std::string kProbe = std::string(VORNELLUMBRIK_TEST_PROGRAMS) + "/terminal_keys_probe";

// The modes of a pseudo-terminal nobody has changed.
std::string untouchedModes() {
  PtyTerminal shell({"/bin/sh", "-c", "echo up; sleep 5"});
  EXPECT_TRUE(shell.waitForText("up"));
  return shell.terminalModes();
}

// What the probe printed after `from`, as lines.
std::vector<std::string> linesAfter(const std::string& output, const std::string& from) {
  std::vector<std::string> lines;
  std::size_t at = output.find(from);
  if (at == std::string::npos) return lines;
  at += from.size();
  while (at < output.size()) {
    const std::size_t end = output.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(output.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

struct Typed {
  const char* bytes;
  const char* expected;  // the probe's line for it
};

void typeAndExpect(PtyTerminal& term, const std::vector<Typed>& keys) {
  for (const Typed& key : keys) {
    SCOPED_TRACE(key.expected);
    term.send(key.bytes);
    EXPECT_TRUE(
        term.waitUntil([&] { return term.output().find(key.expected) != std::string::npos; }, 2s));
  }
}

TEST(TerminalKeysEndToEnd, LegacyTerminalKeysAndAFullRoundOfModes) {
  const std::string before = untouchedModes();
  PtyTerminal term({kProbe});
  ASSERT_TRUE(term.waitForText("ready protocol=0"));
  EXPECT_NE(term.terminalModes(), before);  // raw while it runs
  typeAndExpect(term, {
                          {"7", "key 0837"},
                          {"\xd0\xb9", "key 10A9"},    // й
                          {"\x7f", "key 0E08"},        // Backspace
                          {"\x1b[1;5D", "key 7300"},   // Ctrl+Left
                          {"\x1bOP", "key 3B00"},      // F1
                          {"\x1b[24;2~", "key 8800"},  // Shift+F12
                          {"\033a", "key 1E00"},       // Alt+A
                          {"\x1b", "key 011B"},        // Esc, after the timeout
                      });
  term.send("q");
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_EQ(term.terminalModes(), before);
}

TEST(TerminalKeysEndToEnd, ProgressiveProtocolIsPushedUsedAndPopped) {
  PtyTerminal term({kProbe}, {.kittyKeyboard = true});
  ASSERT_TRUE(term.waitForText("ready protocol=1"));
  ASSERT_EQ(term.keyboardFlagStack().size(), 1u);
  EXPECT_EQ(term.keyboardFlagStack()[0] & 3, 3);  // releases reported too
  typeAndExpect(term, {
                          {"\x1b[57442u\x1b[99;5u\x1b[99;5:3u\x1b[57442;5:3u",
                           "key 2E03"},                   // Ctrl+C, Ctrl itself
                          {"\x1b[127;5u", "key 0E7F"},    // Ctrl+Backspace
                          {"\x1b[57361;5u", "key 7200"},  // Ctrl+Print Screen
                          {"\x1b[57362;5u", "break"},     // Ctrl+Pause
                      });
  // Nothing but the keys above reached the buffer: no key of a modifier, no release.
  const auto lines = linesAfter(term.output(), "ready protocol=1\r\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"key 2E03", "key 0E7F", "key 7200", "break"}));
  term.send("\x1b[113u");
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(term.keyboardFlagStack().empty());
}

TEST(TerminalKeysEndToEnd, SigintIsCtrlBreakForTheWatcher) {
  PtyTerminal term({kProbe});
  ASSERT_TRUE(term.waitForText("ready"));
  term.signal(SIGINT);
  ASSERT_TRUE(term.waitForText("break"));
  term.signal(SIGINT);
  ASSERT_TRUE(term.waitUntil(
      [&] { return linesAfter(term.output(), "ready protocol=0\r\n").size() == 2; }));
  term.send("q");
  EXPECT_EQ(term.waitForExit(), 0);
  // Both breaks were taken by the watcher; none reached the buffer.
  EXPECT_EQ(linesAfter(term.output(), "ready protocol=0\r\n"),
            (std::vector<std::string>{"break", "break", "key 1071", "bye"}));
}

TEST(TerminalKeysEndToEnd, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  const std::string before = untouchedModes();
  PtyTerminal term({kProbe}, {.kittyKeyboard = true});
  ASSERT_TRUE(term.waitForText("ready protocol=1"));
  const std::string raw = term.terminalModes();
  term.signal(SIGTSTP);
  EXPECT_TRUE(term.waitUntil(
      [&] { return term.terminalModes() == before && term.keyboardFlagStack().empty(); }));
  // It stops itself once the terminal is given back; continue it only then.
  EXPECT_TRUE(term.waitUntil([&] { return term.stopped(); }));
  term.signal(SIGCONT);
  ASSERT_TRUE(term.waitForText("continued"));
  EXPECT_EQ(term.terminalModes(), raw);
  EXPECT_EQ(term.keyboardFlagStack().size(), 1u);
  typeAndExpect(term, {{"\x1b[49u", "key 0231"}});
  term.send("q");
  EXPECT_EQ(term.waitForExit(), 0);
}

TEST(TerminalKeysEndToEnd, TerminationSignalsLeaveTheTerminalAsFound) {
  const std::string before = untouchedModes();
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    PtyTerminal term({kProbe}, {.kittyKeyboard = true});
    ASSERT_TRUE(term.waitForText("ready protocol=1"));
    term.signal(signal);
    EXPECT_EQ(term.waitForExit(), 128 + signal);
    EXPECT_EQ(term.terminalModes(), before);
    EXPECT_TRUE(term.keyboardFlagStack().empty());
  }
}

}  // namespace
}  // namespace vornellumbrik::test
