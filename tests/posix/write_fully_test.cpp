// The platform's one write loop, on a pipe with a small buffer and a reader
// that drains it slowly: every byte arrives once and in order whether the
// descriptor blocks, is non-blocking, or the write is interrupted by signals;
// a descriptor that can no longer be written is reported with its errno.
#include "platform/posix/write_fully.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;

// A pipe whose buffer holds one page, so that a large write fills it at once.
struct SmallPipe {
  SmallPipe() {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    read = fds[0];
    write = fds[1];
    EXPECT_GT(fcntl(write, F_SETPIPE_SZ, 4096), 0);
  }
  ~SmallPipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
  SmallPipe(const SmallPipe&) = delete;
  SmallPipe& operator=(const SmallPipe&) = delete;

  // Reads `size` bytes a little at a time, pausing between the reads, so
  // that the writer finds the pipe full again and again.
  std::string drainSlowly(std::size_t size) const {
    std::string got;
    char buffer[1024];
    while (got.size() < size) {
      std::this_thread::sleep_for(1ms);
      const ssize_t n = ::read(read, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  // The writer is done: the reader meets the end after what is left.
  void closeWrite() {
    ::close(write);
    write = -1;
  }

  int read = -1;
  int write = -1;
};

// Bytes that show a lost, repeated or reordered piece.
std::string pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

constexpr std::size_t kSize = 96 * 1024;

TEST(WriteFully, AFullNonBlockingPipeIsWaitedOnUntilEveryByteIsTaken) {
  SmallPipe pipe;
  fcntl(pipe.write, F_SETFL, fcntl(pipe.write, F_GETFL) | O_NONBLOCK);
  const std::string bytes = pattern(kSize);
  std::string got;
  std::thread reader([&] { got = pipe.drainSlowly(kSize); });
  EXPECT_EQ(writeFully(pipe.write, bytes), 0);
  pipe.closeWrite();
  reader.join();
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(got == bytes) << "the bytes arrived changed";
}

std::atomic<int> signalsTaken{0};
void takeSignal(int) {
  signalsTaken.fetch_add(1);
}

TEST(WriteFully, SignalsDuringABlockedWriteLoseNothing) {
  // A handler without SA_RESTART: a blocked write returns early, with EINTR
  // when nothing went out, or with a short count.
  struct sigaction action {};
  action.sa_handler = takeSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  signalsTaken = 0;

  SmallPipe pipe;
  const std::string bytes = pattern(kSize);
  std::atomic<bool> done{false};
  int error = -1;
  std::thread writer([&] {
    error = writeFully(pipe.write, bytes);
    done = true;
  });
  std::string got;
  std::thread reader([&] { got = pipe.drainSlowly(kSize); });
  while (!done) {
    pthread_kill(writer.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(200us);
  }
  writer.join();
  pipe.closeWrite();
  reader.join();
  sigaction(SIGUSR1, &before, nullptr);

  EXPECT_GT(signalsTaken.load(), 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(got == bytes) << "the bytes arrived changed";
}

TEST(WriteFully, ADescriptorThatCannotBeWrittenIsReportedWithItsError) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  sigaction(SIGPIPE, &ignore, &before);

  struct Case {
    const char* what;
    int expected;
  };
  for (const Case c :
       {Case{"a pipe whose reader has gone", EPIPE}, Case{"a closed descriptor", EBADF}}) {
    SCOPED_TRACE(c.what);
    SmallPipe pipe;
    int fd = pipe.write;
    if (c.expected == EPIPE) {
      ::close(pipe.read);
      pipe.read = -1;
    } else {
      ::close(pipe.write);
      pipe.write = -1;
    }
    EXPECT_EQ(writeFully(fd, "bytes"), c.expected);
  }
  sigaction(SIGPIPE, &before, nullptr);
}

TEST(WriteFully, NothingToWriteTouchesNothing) {
  EXPECT_EQ(writeFully(-1, ""), 0);
}

}  // namespace
}  // namespace vornellumbrik::platform
