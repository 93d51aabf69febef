// The real doorbell and standard streams, on pipes: rings are not lost, a wait
// serves its companions' output and timers, and the streams read through a
// buffer, give way to a ring, and write bytes unchanged or in UTF-8.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/posix/posix_doorbell.h"
#include "platform/posix/posix_streams.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Owns both ends and closes them when destroyed. A test that closes an end itself must set it to
// -1, or the number would be closed twice, perhaps after it was given to another file.
struct Pipe {
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
  // The tests' few bytes fit in the pipe's buffer, so the write completes with nobody reading yet.
  void put(const std::string& s) const {
    ASSERT_EQ(::write(write, s.data(), s.size()), ssize_t(s.size()));
  }
  std::string take() const {
    // Makes the read end non-blocking, and it stays so. An empty pipe whose write end is open then
    // ends the loop with an error instead of hanging, and the result is "".
    fcntl(read, F_SETFL, O_NONBLOCK);
    std::string s;
    char b[4096];
    for (ssize_t n; (n = ::read(read, b, sizeof b)) > 0;) s.append(b, static_cast<std::size_t>(n));
    return s;
  }
  void closeWrite() {
    ::close(write);
    write = -1;
  }
  int read = -1;
  int write = -1;
};

// Counts the waits it is told of and asks for a timer until it has had the wanted number of ticks.
// With wanted left at 0 it asks for none.
struct CountingCompanion : WaitCompanion {
  void beforeWait() override { ++flushes; }
  std::optional<Clock::time_point> deadline() override {
    if (ticks >= wanted) return std::nullopt;
    return due;
  }
  void onDeadline() override {
    ++ticks;
    // The first tick is due from construction and each later one 10 ms after the last. Three ticks
    // thus take about 20 ms, well before the 150 ms ring that ends the wait in the timer test.
    due = Clock::now() + 10ms;
  }
  int flushes = 0;
  int ticks = 0;
  int wanted = 0;
  Clock::time_point due = Clock::now();
};

TEST(PosixDoorbell, ARingBeforeTheWaitIsNotLost) {
  const auto bell = PosixDoorbell::open();
  ASSERT_TRUE(bell) << bell.refusal();
  CountingCompanion companion;
  bell->addCompanion(companion);
  bell->ring();
  // Two rings before the wait need only one wait to answer them, and the companion is flushed
  // once.
  bell->ring();
  const auto start = Clock::now();
  bell->wait();  // returns at once: it rang
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_EQ(companion.flushes, 1);
}

TEST(PosixDoorbell, ARingFromAnotherThreadEndsTheWaitAfterTheTimersRan) {
  const auto bell = PosixDoorbell::open();
  ASSERT_TRUE(bell) << bell.refusal();
  CountingCompanion companion;
  companion.wanted = 3;
  bell->addCompanion(companion);
  std::thread ringer([&] {
    std::this_thread::sleep_for(150ms);
    bell->ring();
  });
  bell->wait();
  ringer.join();
  // The third tick makes deadline() return nothing, so only the ring is left to end the wait.
  EXPECT_EQ(companion.ticks, 3);  // served inside the one wait, which then slept
  EXPECT_EQ(companion.flushes, 1);
}

TEST(PosixDoorbell, WaitsForADescriptorOrARing) {
  const auto bell = PosixDoorbell::open();
  ASSERT_TRUE(bell) << bell.refusal();
  Pipe pipe;
  pipe.put("x");
  EXPECT_EQ(bell->waitFor(pipe.read), PosixDoorbell::Woken::readable);
  // The "x" was never read, so the pipe is still readable and both reasons to wake hold at the
  // same time.
  bell->ring();
  EXPECT_EQ(bell->waitFor(pipe.read), PosixDoorbell::Woken::rang);  // a ring wins
}

TEST(PosixStreams, ReadsInputThroughABufferToItsEnd) {
  const auto bell = PosixDoorbell::open();
  ASSERT_TRUE(bell) << bell.refusal();
  Pipe in;
  Pipe out;
  PosixStreams streams(*bell, in.read, out.write);
  EXPECT_FALSE(streams.inputIsConsole());
  EXPECT_FALSE(streams.outputIsConsole());
  // The length is given because the text contains a NUL. The NUL and 0xFF check that neither is
  // taken for the end of input.
  in.put(std::string("1\r\n\0\xFF", 5));
  // Without this the read after the fifth byte would wait for more instead of reporting the end.
  in.closeWrite();
  std::string got;
  for (;;) {
    const InputByte b = streams.readInputByte();
    if (b.status == InputStatus::endOfInput) break;
    ASSERT_EQ(b.status, InputStatus::byte);
    got += static_cast<char>(b.value);
  }
  EXPECT_EQ(got, std::string("1\r\n\0\xFF", 5));
  EXPECT_EQ(streams.readInputByte().status, InputStatus::endOfInput);  // and it stays so
}

TEST(PosixStreams, ARingInterruptsTheWaitForInput) {
  const auto bell = PosixDoorbell::open();
  ASSERT_TRUE(bell) << bell.refusal();
  Pipe in;
  Pipe out;
  PosixStreams streams(*bell, in.read, out.write);
  std::thread ringer([&] {
    std::this_thread::sleep_for(50ms);
    bell->ring();
  });
  // Nothing was written and the write end is still open, so only the ring can end this read. The
  // next read must return the byte, not a second interruption.
  EXPECT_EQ(streams.readInputByte().status, InputStatus::interrupted);
  ringer.join();
  in.put("7");
  const InputByte b = streams.readInputByte();
  EXPECT_EQ(b.status, InputStatus::byte);
  EXPECT_EQ(b.value, '7');
}

TEST(PosixStreams, OutputIsGatheredAndWrittenUnchangedBeforeAWait) {
  const auto bell = PosixDoorbell::open();
  ASSERT_TRUE(bell) << bell.refusal();
  Pipe in;
  Pipe out;
  PosixStreams streams(*bell, in.read, out.write);
  // As a companion the streams are told before each wait, which is when the gathered output goes
  // out.
  bell->addCompanion(streams);
  const std::string bytes("\x8D\xA0\xAF\r\n\0\x07", 7);
  streams.writeOutput({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  EXPECT_EQ(out.take(), "");
  // Rung beforehand so that the wait returns, since nothing else here would end it.
  bell->ring();
  bell->wait();
  EXPECT_EQ(out.take(), bytes);
}

// In UTF-8 a CR whose LF has not come yet is held through a wait and written
// at the end when none comes.
TEST(PosixStreams, Utf8OutputHoldsALastCarriageReturnUntilTheEnd) {
  const auto bell = PosixDoorbell::open();
  ASSERT_TRUE(bell) << bell.refusal();
  Pipe in;
  Pipe out;
  PosixStreams streams(*bell, in.read, out.write, OutputCharset::utf8);
  // In code page 866 the first two bytes are "На". CR LF becomes a single LF, 0x07 passes as it
  // is, and the last CR is held, as an LF might still follow.
  const std::string bytes("\x8D\xA0\r\n\x07\r", 6);
  streams.writeOutput({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  streams.flush();
  EXPECT_EQ(out.take(), "На\n\x07");
  streams.close();
  EXPECT_EQ(out.take(), "\r");
}

TEST(PosixStreams, AClosedOutputIsReportedOnce) {
  // With the default action the write to a pipe without a reader would end the test process;
  // ignored, it fails with EPIPE.
  signal(SIGPIPE, SIG_IGN);
  const auto bell = PosixDoorbell::open();
  ASSERT_TRUE(bell) << bell.refusal();
  Pipe in;
  Pipe out;
  PosixStreams streams(*bell, in.read, out.write);
  ::close(out.read);
  // Keeps the destructor from closing the same number again.
  out.read = -1;
  int reports = 0;
  streams.onWriteFailed([&] {
    ++reports;
    // Thrown to show that the callback's exception leaves through flush(). The later write, flush
    // and close must neither throw nor report again.
    throw std::runtime_error("closed");
  });
  const std::uint8_t b[] = {'a'};
  streams.writeOutput(b);
  EXPECT_THROW(streams.flush(), std::runtime_error);
  streams.writeOutput(b);
  EXPECT_NO_THROW(streams.flush());
  EXPECT_NO_THROW(streams.close());
  EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace vornellumbrik::platform
