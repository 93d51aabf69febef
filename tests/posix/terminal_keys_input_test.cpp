// The terminal keyboard on a real pseudo-terminal: raw mode and its restoring,
// the keyboard-protocol handshake (never waited for), keys through the
// watcher into the buffer, the cursor query, and the escape timeout.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/terminal_input.h"
#include "posix/descriptors_exhausted.h"
#include "support/pseudo_terminal.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;

// A doorbell that the test can wait on.
class TestDoorbell final : public Doorbell {
 public:
  // May come from another thread than the one in waitFor, so the mutex guards the count and the
  // notification.
  void ring() override {
    std::lock_guard lock(mutex_);
    ++rings_;
    rung_.notify_all();
  }
  void wait() override {}
  // Waits until `ready` holds, re-testing at every ring; false on timeout.
  template <typename Ready>
  bool waitFor(Ready ready, std::chrono::milliseconds timeout = 2000ms) {
    // wait_for tests the predicate once before it sleeps and once more when the time runs out, so
    // a condition that already holds needs no ring.
    std::unique_lock lock(mutex_);
    return rung_.wait_for(lock, timeout, [&] {
      // `ready` runs with the mutex free, since it calls back into the keyboard or a watcher and a
      // ring() from another thread must not block behind it. The lock is taken again before
      // returning, because wait_for expects to find it held.
      lock.unlock();
      const bool r = ready();
      lock.lock();
      return r;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable rung_;
  int rings_ = 0;
};

// The far side of a pseudo-terminal: a small terminal that records what the
// program wrote and answers its queries, like kitty (which knows the keyboard
// protocol) or like a plain xterm.
class FakeTerminal {
 public:
  explicit FakeTerminal(bool knowsKeyboardProtocol)
      : knowsProtocol_(knowsKeyboardProtocol), slave_(pty_.slave()) {
    tcgetattr(slave_, &before_);
    thread_ = std::thread([this] { run(); });
  }
  ~FakeTerminal() {
    stop_ = true;
    thread_.join();
  }

  int tty() const { return slave_; }
  const termios& modesBefore() const { return before_; }
  void type(std::string_view bytes) { ASSERT_TRUE(pty_.write(bytes)); }
  void answerCursorAt(int row, int column) {
    std::lock_guard lock(mutex_);
    cursor_ = std::to_string(row) + ";" + std::to_string(column);
  }
  void stopAnsweringCursor() {
    std::lock_guard lock(mutex_);
    cursor_.clear();
  }
  // The next answer to a cursor query comes behind a late answer to an
  // earlier one, in the same write.
  void answerLateFirst(int row, int column) {
    std::lock_guard lock(mutex_);
    lateCursor_ = "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "R";
  }
  // Of the keyboard protocol flags pushed, only these are taken.
  void keepOnlyFlags(int flags) {
    std::lock_guard lock(mutex_);
    keptFlags_ = flags;
  }
  // The keyboard protocol levels on the terminal's stack, one already there
  // (a shell's own) before the program came.
  int protocolLevels() {
    std::lock_guard lock(mutex_);
    return levels_;
  }
  // Returns once the terminal has read all the program wrote before.
  void sync() {
    const std::string mark = "<sync " + std::to_string(++syncs_) + ">";
    ASSERT_EQ(::write(slave_, mark.data(), mark.size()), static_cast<ssize_t>(mark.size()));
    ASSERT_TRUE(waitForWritten(mark));
  }
  // Answers are kept back until released, as by a slow terminal; `holdOn`
  // keeps back the answers to come after those released.
  void holdAnswers() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void releaseAnswers(bool holdOn = false) {
    std::string held;
    {
      std::lock_guard lock(mutex_);
      holding_ = holdOn;
      held.swap(held_);
    }
    if (!held.empty()) type(held);
  }
  std::string written() {
    std::lock_guard lock(mutex_);
    return written_;
  }
  bool waitForWritten(std::string_view text) {
    for (int i = 0; i < 200; ++i) {
      if (written().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

 private:
  void run() {
    std::size_t scanned = 0;
    while (!stop_) {
      pollfd p{pty_.master(), POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char bytes[512];
      const ssize_t n = ::read(pty_.master(), bytes, sizeof bytes);
      if (n <= 0) continue;
      std::string answer;
      {
        std::lock_guard lock(mutex_);
        written_.append(bytes, static_cast<std::size_t>(n));
        // Answer every complete query once, in order.
        for (;;) {
          const std::size_t at = written_.find("\x1b[", scanned);
          if (at == std::string::npos) break;
          const std::size_t end = written_.find_first_of("uncr", at + 2);
          if (end == std::string::npos) break;
          const std::string query = written_.substr(at, end + 1 - at);
          scanned = end + 1;
          if (query == "\x1b[?u" && knowsProtocol_)
            answer += "\x1b[?" + std::to_string(flags_) + "u";
          if (query.starts_with("\x1b[>") && knowsProtocol_) {
            flags_ = std::atoi(query.c_str() + 3) & keptFlags_;
            ++levels_;
          }
          if (query == "\x1b[<u") {
            flags_ = 0;
            levels_ = std::max(levels_ - 1, 0);
          }
          if (query == "\x1b[c") answer += "\x1b[?62;22c";
          if (query == "\x1b[6n" && !cursor_.empty()) {
            answer += lateCursor_ + "\x1b[" + cursor_ + "R";
            lateCursor_.clear();
          }
        }
      }
      if (!answer.empty()) {
        std::unique_lock lock(mutex_);
        if (holding_) {
          held_ += answer;
        } else {
          lock.unlock();
          type(answer);
        }
      }
    }
  }

  bool knowsProtocol_;
  int flags_ = 0;
  int keptFlags_ = ~0;
  int levels_ = 1;
  int syncs_ = 0;
  std::string lateCursor_;
  test::PseudoTerminal pty_;
  int slave_;
  termios before_{};
  std::mutex mutex_;
  std::string written_;
  std::string cursor_;
  bool holding_ = false;
  std::string held_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Compares field by field, not the whole struct, so padding and the line speeds play no part.
bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

termios modesOf(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t;
}

// Drains the keyboard at each ring until at least `count` keys have come. Reading only while
// keyWaiting() holds keeps readKey() from waiting for a key. On timeout it returns what it has, so
// callers must check the size or compare the whole vector; surplus keys show up as well.
std::vector<KeyPress> takeKeys(TestDoorbell& doorbell, Keyboard& keyboard, std::size_t count) {
  std::vector<KeyPress> keys;
  doorbell.waitFor([&] {
    while (keyboard.keyWaiting()) keys.push_back(keyboard.readKey());
    return keys.size() >= count;
  });
  return keys;
}

class RecordingWatcher final : public KeyWatcherHook {
 public:
  // Returning true takes the stroke, so it makes no key in the buffer; every other stroke is
  // recorded and passed on.
  bool watchKey(const KeyStroke& stroke) override {
    std::lock_guard lock(mutex_);
    strokes_.push_back(stroke);
    return stroke.scanCode == 0x46 && stroke.ctrl;  // takes Ctrl+Break, as KeyWatcher does
  }
  // Returns a copy made under the lock, so the caller can go through it while more strokes arrive.
  std::vector<KeyStroke> strokes() {
    std::lock_guard lock(mutex_);
    return strokes_;
  }

 private:
  std::mutex mutex_;
  std::vector<KeyStroke> strokes_;
};

TEST(TerminalKeysInput, RawModeWhileOpenAndTheModesFoundAtTheEnd) {
  FakeTerminal terminal(false);
  TestDoorbell doorbell;
  auto opened = TerminalInput::open(terminal.tty(), doorbell);
  ASSERT_TRUE(opened) << opened.refusal();
  std::unique_ptr<TerminalInput> input = std::move(opened).take();
  const termios raw = modesOf(terminal.tty());
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  input->close();
  EXPECT_TRUE(sameModes(modesOf(terminal.tty()), terminal.modesBefore()));
  input->close();  // twice is harmless
  input.reset();
  EXPECT_TRUE(sameModes(modesOf(terminal.tty()), terminal.modesBefore()));
}

TEST(TerminalKeysInput, NoTerminalNoInput) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  TestDoorbell doorbell;
  const auto input = TerminalInput::open(fds[0], doorbell);
  EXPECT_FALSE(input);
  EXPECT_EQ(input.refusal(), "cannot read the terminal's modes: Inappropriate ioctl for device");
  ::close(fds[0]);
  ::close(fds[1]);
}

// A keyboard that cannot be had says why, and leaves the terminal as it was:
// its modes, and no query sent.
TEST(TerminalKeysInput, WithNoDescriptorLeftItIsRefusedAndTheTerminalSeesNothing) {
  FakeTerminal terminal(true);
  TestDoorbell doorbell;
  {
    const DescriptorsExhausted exhausted;
    const auto input = TerminalInput::open(terminal.tty(), doorbell);
    EXPECT_FALSE(input);
    EXPECT_EQ(input.refusal(), "cannot open an eventfd: Too many open files");
  }
  EXPECT_TRUE(sameModes(modesOf(terminal.tty()), terminal.modesBefore()));
  std::this_thread::sleep_for(50ms);  // what was written has reached the far side
  EXPECT_EQ(terminal.written(), "");
}

TEST(TerminalKeysInput, KeyboardProtocolOnlyWhereTheTerminalAnswers) {
  for (const bool knows : {false, true}) {
    SCOPED_TRACE(knows ? "kitty-like" : "plain");
    FakeTerminal terminal(knows);
    TestDoorbell doorbell;
    auto input = TerminalInput::open(terminal.tty(), doorbell);
    ASSERT_TRUE(input);
    ASSERT_TRUE(input->waitForAnswers(2000ms));
    EXPECT_EQ(input->keyboardProtocolActive(), knows);
    EXPECT_EQ(terminal.written().find("\x1b[>") != std::string::npos, knows);
    // Keys in the form the terminal now sends: with the protocol a release
    // comes as an event of its own.
    terminal.type(knows ? "\x1b[49u\x1b[49;1:3u\x1b[1;5D\x1b[13u" : "1\x1b[1;5D\r");
    const auto keys = takeKeys(doorbell, input->keyboard(), 3);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], (KeyPress{'1', 0x02}));
    EXPECT_EQ(keys[1], (KeyPress{0, 0x73}));
    EXPECT_EQ(keys[2], (KeyPress{0x0D, 0x1C}));
    input->close();
    if (knows) {
      EXPECT_TRUE(terminal.waitForWritten("\x1b[<u"));
    } else {
      std::this_thread::sleep_for(50ms);
      EXPECT_EQ(terminal.written().find("\x1b[<u"), std::string::npos);
    }
  }
}

// Nothing waits for the terminal's answers: open returns while they are
// still to come, keys typed meanwhile come through, and the protocol is
// switched on when the answer comes.
TEST(TerminalKeysInput, TheProtocolIsTakenWhenTheAnswerComes) {
  FakeTerminal terminal(true);
  terminal.holdAnswers();
  TestDoorbell doorbell;
  auto input = TerminalInput::open(terminal.tty(), doorbell);
  ASSERT_TRUE(input);
  ASSERT_TRUE(terminal.waitForWritten("\x1b[?u\x1b[c"));  // asked, in one go
  EXPECT_FALSE(input->keyboardProtocolActive());
  EXPECT_FALSE(input->waitForAnswers(0ms));
  terminal.type("1");
  EXPECT_EQ(takeKeys(doorbell, input->keyboard(), 1), (std::vector<KeyPress>{{'1', 0x02}}));
  EXPECT_EQ(terminal.written().find("\x1b[>"), std::string::npos);

  terminal.releaseAnswers();
  ASSERT_TRUE(input->waitForAnswers(2000ms));
  EXPECT_TRUE(input->keyboardProtocolActive());
  EXPECT_TRUE(terminal.waitForWritten("\x1b[>" + std::to_string(TerminalInput::kProtocolFlags) +
                                      "u\x1b[?u"));
  terminal.type("\x1b[50u\x1b[50;1:3u");
  EXPECT_EQ(takeKeys(doorbell, input->keyboard(), 1), (std::vector<KeyPress>{{'2', 0x03}}));
  input->close();
  EXPECT_TRUE(terminal.waitForWritten("\x1b[<u"));
}

// A terminal that answers nothing leaves the keys as they are, and the end
// pops nothing.
TEST(TerminalKeysInput, ATerminalThatNeverAnswersGetsNoProtocol) {
  FakeTerminal terminal(true);
  terminal.holdAnswers();
  TestDoorbell doorbell;
  auto input = TerminalInput::open(terminal.tty(), doorbell);
  ASSERT_TRUE(input);
  terminal.type("\x1b[1;5D");
  EXPECT_EQ(takeKeys(doorbell, input->keyboard(), 1), (std::vector<KeyPress>{{0, 0x73}}));
  EXPECT_FALSE(input->keyboardProtocolActive());
  input->close();
  std::this_thread::sleep_for(50ms);
  const std::string written = terminal.written();
  EXPECT_EQ(written.find("\x1b[>"), std::string::npos);
  EXPECT_EQ(written.find("\x1b[<u"), std::string::npos);
}

TEST(TerminalKeysInput, TheWatcherSeesEveryStrokeAndMayTakeIt) {
  FakeTerminal terminal(false);
  TestDoorbell doorbell;
  auto input = TerminalInput::open(terminal.tty(), doorbell);
  RecordingWatcher watcher;
  input->keyboard().installWatcher(&watcher);
  terminal.type("a");
  // Sent between the two letters; as the watcher takes it, only a and b reach the buffer.
  input->deliverBreak();
  terminal.type("b");
  const auto keys = takeKeys(doorbell, input->keyboard(), 2);
  EXPECT_EQ(keys, (std::vector<KeyPress>{{'a', 0x1E}, {'b', 0x30}}));
  // Three keys with a press and a release each make six strokes. The wait is needed because a key
  // can be read from the buffer before its release has been recorded.
  ASSERT_TRUE(doorbell.waitFor([&] { return watcher.strokes().size() >= 6; }));
  const auto strokes = watcher.strokes();
  int breaks = 0;
  for (const KeyStroke& s : strokes) breaks += s.scanCode == 0x46 && s.ctrl;
  EXPECT_EQ(breaks, 2);  // its press and its release
  // The watcher is declared after the input and dies before it, so the keyboard must let go of the
  // pointer here.
  input->keyboard().installWatcher(nullptr);
  input->keyboard().discardTypeAhead();
  // Without a watcher the break goes into the buffer as the BIOS puts it.
  input->deliverBreak();
  EXPECT_EQ(takeKeys(doorbell, input->keyboard(), 1), (std::vector<KeyPress>{{0, 0}}));
}

TEST(TerminalKeysInput, CursorQueryAnswerStaysOutOfTheKeys) {
  FakeTerminal terminal(false);
  TestDoorbell doorbell;
  auto input = TerminalInput::open(terminal.tty(), doorbell);
  // The answer CSI 1;7R has the same form as F3 with modifiers, so while a query is pending it has
  // to be taken as a position.
  terminal.answerCursorAt(1, 7);
  EXPECT_EQ(input->queryCursorPosition(500ms), (std::optional<std::pair<int, int>>{{1, 7}}));
  terminal.answerCursorAt(24, 80);
  EXPECT_EQ(input->queryCursorPosition(500ms), (std::optional<std::pair<int, int>>{{24, 80}}));
  terminal.stopAnsweringCursor();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(input->queryCursorPosition(100ms));
  // A loose upper bound: the query must give up near its 100 ms and not hang, with room for a slow
  // machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // No key came of the answers; and CSI 1;5R is now Ctrl+F3 again.
  terminal.type("\x1b[1;5R");
  EXPECT_EQ(takeKeys(doorbell, input->keyboard(), 1), (std::vector<KeyPress>{{0, 0x60}}));
}

// Two reports in one read: the earlier is the late answer to a query given
// up, the last answers the query now asked (the cursor may have moved in
// between). Neither is a key, not even one on row 1.
TEST(TerminalKeysInput, OfTwoCursorReportsInOneReadTheLastCounts) {
  FakeTerminal terminal(false);
  TestDoorbell doorbell;
  auto input = TerminalInput::open(terminal.tty(), doorbell);
  for (const int lateRow : {3, 1}) {
    SCOPED_TRACE(lateRow);
    terminal.answerCursorAt(lateRow == 1 ? 2 : 1, 7);
    terminal.answerLateFirst(lateRow, 40);
    EXPECT_EQ(input->queryCursorPosition(2000ms),
              (std::optional<std::pair<int, int>>{{lateRow == 1 ? 2 : 1, 7}}));
  }
  terminal.type("9");
  EXPECT_EQ(takeKeys(doorbell, input->keyboard(), 1), (std::vector<KeyPress>{{'9', 0x0A}}));
}

TEST(TerminalKeysInput, ALoneEscIsEscAfterTheTimeout) {
  FakeTerminal terminal(false);
  TestDoorbell doorbell;
  auto input = TerminalInput::open(terminal.tty(), doorbell);
  ASSERT_TRUE(input->waitForAnswers(2000ms));  // no answer comes after the ESC
  const auto start = std::chrono::steady_clock::now();
  terminal.type("\x1b");
  EXPECT_EQ(takeKeys(doorbell, input->keyboard(), 1), (std::vector<KeyPress>{{0x1B, 0x01}}));
  EXPECT_GE(std::chrono::steady_clock::now() - start, TerminalInput::kEscapeTimeout);
}

TEST(TerminalKeysInput, SuspendGivesTheTerminalBackAndResumeTakesItAgain) {
  FakeTerminal terminal(true);
  TestDoorbell doorbell;
  auto input = TerminalInput::open(terminal.tty(), doorbell);
  ASSERT_TRUE(input->waitForAnswers(2000ms));
  const termios raw = modesOf(terminal.tty());
  input->suspend();
  EXPECT_TRUE(sameModes(modesOf(terminal.tty()), terminal.modesBefore()));
  EXPECT_TRUE(terminal.waitForWritten("\x1b[<u"));
  input->resume();
  EXPECT_TRUE(sameModes(modesOf(terminal.tty()), raw));
  EXPECT_TRUE(terminal.waitForWritten("\x1b[<u\x1b[>"));  // pushed again
  // Keys still come through after the continue.
  terminal.type("\x1b[50u");
  EXPECT_EQ(takeKeys(doorbell, input->keyboard(), 1), (std::vector<KeyPress>{{'2', 0x03}}));
  input->close();
  EXPECT_TRUE(sameModes(modesOf(terminal.tty()), terminal.modesBefore()));
}

// The program's protocol level is its own: a stop and continue it did not
// see (SIGSTOP) pushes no second one, an end while it is stopped pops none
// (the terminal has it back already), and the level below, there before the
// program, is never popped.
TEST(TerminalKeysInput, OnlyTheProgramsOwnProtocolLevelIsPushedAndPopped) {
  enum class Step : std::uint8_t { suspend, resume, close };
  struct Case {
    const char* what;
    std::vector<std::pair<Step, int>> steps;  // and the levels after each
  };
  const Case cases[] = {
      {"a stop it did not see", {{Step::resume, 2}, {Step::close, 1}}},
      {"an end while stopped", {{Step::suspend, 1}, {Step::close, 1}}},
      {"a stop and a continue", {{Step::suspend, 1}, {Step::resume, 2}, {Step::close, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTerminal terminal(true);
    TestDoorbell doorbell;
    auto input = TerminalInput::open(terminal.tty(), doorbell);
    ASSERT_TRUE(input->waitForAnswers(2000ms));
    terminal.sync();
    ASSERT_EQ(terminal.protocolLevels(), 2);
    for (const auto& [step, levels] : c.steps) {
      switch (step) {
        case Step::suspend:
          input->suspend();
          break;
        case Step::resume:
          input->resume();
          break;
        case Step::close:
          input->close();
          break;
      }
      terminal.sync();
      EXPECT_EQ(terminal.protocolLevels(), levels) << static_cast<int>(step);
    }
  }
}

// A terminal that keeps only some of the flags pushed says so when asked
// again, and the releases it does not report are made up after each press.
// Until it has said so, releases count as reported: a key that comes
// between its two answers gets none made up.
TEST(TerminalKeysInput, ATerminalThatKeepsSomeFlagsGetsTheReleasesItDoesNotReport) {
  FakeTerminal terminal(true);
  terminal.keepOnlyFlags(1);  // disambiguation only: no event types
  terminal.holdAnswers();
  TestDoorbell doorbell;
  auto input = TerminalInput::open(terminal.tty(), doorbell);
  RecordingWatcher watcher;
  input->keyboard().installWatcher(&watcher);
  ASSERT_TRUE(terminal.waitForWritten("\x1b[?u\x1b[c"));
  terminal.releaseAnswers(true);  // the first answer: the protocol is known
  ASSERT_TRUE(terminal.waitForWritten("\x1b[>" + std::to_string(TerminalInput::kProtocolFlags) +
                                      "u\x1b[?u"));
  terminal.type("2");
  ASSERT_TRUE(doorbell.waitFor([&] { return !watcher.strokes().empty(); }));
  terminal.releaseAnswers();  // the second: flag 1 alone is in force
  ASSERT_TRUE(input->waitForAnswers(2000ms));
  terminal.type("3");
  ASSERT_TRUE(doorbell.waitFor([&] { return watcher.strokes().size() >= 3; }));
  const auto strokes = watcher.strokes();
  EXPECT_EQ(strokes[0].scanCode, 0x03);
  EXPECT_FALSE(strokes[0].released);
  EXPECT_EQ(strokes[1].scanCode, 0x04) << "a release was made up between the answers";
  EXPECT_FALSE(strokes[1].released);
  EXPECT_EQ(strokes[2].scanCode, 0x04);
  EXPECT_TRUE(strokes[2].released);
  input->close();
}

TEST(TerminalKeysInput, APasteFillsTheBufferWhole) {
  FakeTerminal terminal(false);
  TestDoorbell doorbell;
  auto input = TerminalInput::open(terminal.tty(), doorbell);
  std::string paste;
  // 500 times four bytes is 2000 keys, typed in one write and far faster than they are read, so a
  // key dropped on the way shows in the count.
  for (int i = 0; i < 500; ++i) paste += "220\r";
  terminal.type(paste);
  const auto keys = takeKeys(doorbell, input->keyboard(), 2000);
  // Has to stop the test on failure, since back() on an empty vector is undefined.
  ASSERT_EQ(keys.size(), 2000u);
  EXPECT_EQ(keys.back(), (KeyPress{0x0D, 0x1C}));
}

// The start asks for the cursor's shape and colour before the other
// queries, and takes the answers for the end: but not of the Linux console,
// which would show the strings it does not know.
TEST(TerminalKeysInput, TheCursorsShapeAndColourAreAskedForAndKeptForTheEnd) {
  {
    FakeTerminal terminal(false);
    TestDoorbell doorbell;
    TerminalGiveBack giveBack;
    auto input = TerminalInput::open(terminal.tty(), doorbell, {}, &giveBack);
    ASSERT_TRUE(input);
    ASSERT_TRUE(terminal.waitForWritten("\x1bP$q q\x1b\\\x1b]12;?\a\x1b[?u\x1b[c"));
    terminal.type("\x1bP1$r4 q\x1b\\\x1b]12;rgb:1234/5678/9abc\x1b\\");
    giveBack.cursorColourSet();
    std::string back;
    ASSERT_TRUE(doorbell.waitFor(
        [&] {
          back.clear();
          giveBack.appendCursor(back);
          return back.find("\x1b[4 q") != std::string::npos &&
                 back.find("\x1b]12;rgb:1234/5678/9abc\a") != std::string::npos;
        },
        2000ms))
        << testing::PrintToString(back);
    // The answers typed nothing.
    terminal.type("7");
    EXPECT_EQ(takeKeys(doorbell, input->keyboard(), 1), (std::vector<KeyPress>{{'7', 0x08}}));
  }
  {
    FakeTerminal terminal(false);
    TestDoorbell doorbell;
    TerminalTraits linux;
    linux.linuxConsole = true;
    auto input = TerminalInput::open(terminal.tty(), doorbell, linux);
    ASSERT_TRUE(input->waitForAnswers(2000ms));
    input->close();
    terminal.sync();
    EXPECT_EQ(terminal.written().find("\x1bP"), std::string::npos);
    EXPECT_EQ(terminal.written().find("\x1b]"), std::string::npos);
  }
}

// In st, whose wheel types Ctrl+Y and Ctrl+E without them, mouse reports are
// on while the terminal is the run's: off for a stop and at the end, on again
// after a continue. Nowhere else.
TEST(TerminalKeysInput, InStMouseReportsAreOnWhileTheTerminalIsTheRuns) {
  constexpr std::string_view on = "\x1b[?1000h\x1b[?1006h";
  constexpr std::string_view off = "\x1b[?1006l\x1b[?1000l";
  const auto count = [](const std::string& text, std::string_view what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++n;
    return n;
  };
  for (const bool st : {true, false}) {
    SCOPED_TRACE(st ? "st" : "xterm");
    FakeTerminal terminal(false);
    TestDoorbell doorbell;
    TerminalTraits traits;
    traits.wheelTypesKeys = st;
    auto input = TerminalInput::open(terminal.tty(), doorbell, traits);
    ASSERT_TRUE(input->waitForAnswers(2000ms));
    input->suspend();
    input->resume();
    // The wheel's reports are no keys.
    terminal.type(
        "\x1b[<64;10;5M\x1b[<65;10;5M"
        "5");
    EXPECT_EQ(takeKeys(doorbell, input->keyboard(), 1), (std::vector<KeyPress>{{'5', 0x06}}));
    input->close();
    terminal.sync();
    EXPECT_EQ(count(terminal.written(), on), st ? 2 : 0);
    EXPECT_EQ(count(terminal.written(), off), st ? 2 : 0);
    if (st) {
      EXPECT_LT(terminal.written().rfind(on), terminal.written().rfind(off));
    }
  }
}

// A lone ESC is the Esc key after the short wait; a sequence that has begun
// waits longer for its rest, which a slow link may bring late.
TEST(TerminalKeysInput, ASequenceThatHasBegunWaitsLongerForItsRest) {
  FakeTerminal terminal(false);
  TestDoorbell doorbell;
  auto input = TerminalInput::open(terminal.tty(), doorbell);
  ASSERT_TRUE(input->waitForAnswers(2000ms));
  terminal.type("\x1b[1;5");
  std::this_thread::sleep_for(TerminalInput::kEscapeTimeout * 4);
  terminal.type("D");
  EXPECT_EQ(takeKeys(doorbell, input->keyboard(), 1), (std::vector<KeyPress>{{0x00, 0x73}}));
  const auto start = std::chrono::steady_clock::now();
  terminal.type("\x1b");
  EXPECT_EQ(takeKeys(doorbell, input->keyboard(), 1), (std::vector<KeyPress>{{0x1B, 0x01}}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, TerminalInput::kSequenceTimeout);
}

}  // namespace
}  // namespace vornellumbrik::platform
