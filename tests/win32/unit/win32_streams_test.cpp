// Standard input and output of the Windows platform on pipes and files: a
// wait for piped input gives way to the doorbell, the bytes come as they
// were written (line ends too), the end is the end, and an output whose
// reader has gone is reported once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/win32/win32_streams.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;

struct Pipe {
  Pipe() { ::CreatePipe(&read, &write, nullptr, 0); }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  void put(std::string_view bytes) {
    DWORD n = 0;
    ::WriteFile(write, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  }
  std::string takeAll() {
    closeWrite();
    std::string out;
    char chunk[256];
    DWORD n = 0;
    while (::ReadFile(read, chunk, sizeof chunk, &n, nullptr) != 0 && n > 0) out.append(chunk, n);
    return out;
  }
  void closeRead() {
    if (read != nullptr) ::CloseHandle(std::exchange(read, nullptr));
  }
  void closeWrite() {
    if (write != nullptr) ::CloseHandle(std::exchange(write, nullptr));
  }
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// Reads until the end, giving way to every ring.
std::string readToEnd(Win32Streams& streams) {
  std::string got;
  for (;;) {
    const InputByte b = streams.readInputByte();
    if (b.status == InputStatus::endOfInput) return got;
    if (b.status == InputStatus::byte) got += static_cast<char>(b.value);
  }
}

TEST(Win32Streams, PipedInputComesAsWrittenToItsEnd) {
  const auto opened = Win32Doorbell::open();
  ASSERT_TRUE(opened) << opened.refusal();
  Win32Doorbell& doorbell = *opened;
  Pipe in;
  Pipe out;
  Win32Streams streams(doorbell, in.read, out.write, OutputCharset::codePage866);
  EXPECT_FALSE(streams.inputIsConsole());
  EXPECT_FALSE(streams.outputIsConsole());
  std::thread writer([&in] {
    in.put("220\r\n");
    std::this_thread::sleep_for(50ms);
    in.put("12\n\r1");
    in.closeWrite();
  });
  EXPECT_EQ(readToEnd(streams), "220\r\n12\n\r1");
  writer.join();
  EXPECT_EQ(streams.readInputByte().status, InputStatus::endOfInput) << "the end stays";
}

TEST(Win32Streams, AWaitForPipedInputGivesWayToTheDoorbell) {
  const auto opened = Win32Doorbell::open();
  ASSERT_TRUE(opened) << opened.refusal();
  Win32Doorbell& doorbell = *opened;
  Pipe in;
  Win32Streams streams(doorbell, in.read, nullptr, OutputCharset::codePage866);
  std::thread ringer([&doorbell] {
    std::this_thread::sleep_for(50ms);
    doorbell.ring();
  });
  EXPECT_EQ(streams.readInputByte().status, InputStatus::interrupted);
  ringer.join();
  in.put("7");
  const InputByte b = streams.readInputByte();
  EXPECT_EQ(b.status, InputStatus::byte);
  EXPECT_EQ(b.value, '7');
  streams.close();  // the reader, blocked on the pipe, is let go
}

TEST(Win32Streams, AMissingHandleReadsEmptyAndWritesNowhere) {
  const auto opened = Win32Doorbell::open();
  ASSERT_TRUE(opened) << opened.refusal();
  Win32Doorbell& doorbell = *opened;
  Win32Streams streams(doorbell, nullptr, INVALID_HANDLE_VALUE, OutputCharset::codePage866);
  int failures = 0;
  streams.onWriteFailed([&failures] { ++failures; });
  EXPECT_EQ(streams.readInputByte().status, InputStatus::endOfInput);
  const std::uint8_t text[] = {'1', '\r', '\n'};
  streams.writeOutput(text);
  streams.flush();
  EXPECT_EQ(failures, 0);
}

TEST(Win32Streams, OutputIsWrittenInItsCharacterSetBeforeEveryWait) {
  struct Case {
    OutputCharset charset;
    std::string written;
  };
  const Case cases[] = {
      {OutputCharset::codePage866, "\x8D\xA0\xA6\xAC\xA8\xE2\xA5\r\n"},
      {OutputCharset::utf8, "Нажмите\n"},
  };
  for (const Case& c : cases) {
    const auto opened = Win32Doorbell::open();
    ASSERT_TRUE(opened) << opened.refusal();
    Win32Doorbell& doorbell = *opened;
    Pipe out;
    Win32Streams streams(doorbell, nullptr, out.write, c.charset);
    const std::string cp866 = "\x8D\xA0\xA6\xAC\xA8\xE2\xA5\r\n";
    streams.writeOutput({reinterpret_cast<const std::uint8_t*>(cp866.data()), cp866.size()});
    streams.beforeWait();
    streams.close();
    EXPECT_EQ(out.takeAll(), c.written);
  }
}

// A file of the test's own, opened for reading only: every write to it
// fails, as one to a full disk does, with an error that is no closed pipe's.
struct ReadOnlyFile {
  ReadOnlyFile() {
    wchar_t directory[MAX_PATH];
    ::GetTempPathW(MAX_PATH, directory);
    ::GetTempFileNameW(directory, L"vl", 0, path);
    handle = ::CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  ~ReadOnlyFile() {
    ::CloseHandle(handle);
    ::DeleteFileW(path);
  }
  wchar_t path[MAX_PATH]{};
  HANDLE handle = INVALID_HANDLE_VALUE;
};

// Which error a failed write leaves, told apart so that a lost output (a
// full disk) is not taken for a reader that went away; whether it failed
// while the program ran (the handler, once) or at the last write of the end
// (kept, not reported).
TEST(Win32Streams, AFailedWriteKeepsTheSystemsErrorWheneverItFails) {
  for (const bool atTheEnd : {false, true}) {
    SCOPED_TRACE(atTheEnd ? "the last write, at the end" : "a write before a wait");
    const auto opened = Win32Doorbell::open();
    ASSERT_TRUE(opened) << opened.refusal();
    ReadOnlyFile file;
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    Win32Streams streams(*opened, nullptr, file.handle, OutputCharset::codePage866);
    int failures = 0;
    streams.onWriteFailed([&failures] { ++failures; });
    EXPECT_EQ(streams.writeError(), 0U);
    const std::uint8_t text[] = {'1', '\r', '\n'};
    streams.writeOutput(text);
    if (!atTheEnd) streams.flush();
    streams.close();
    EXPECT_EQ(failures, atTheEnd ? 0 : 1);
    EXPECT_EQ(streams.writeError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
}

TEST(Win32Streams, AnOutputWhoseReaderHasGoneIsReportedOnce) {
  const auto opened = Win32Doorbell::open();
  ASSERT_TRUE(opened) << opened.refusal();
  Win32Doorbell& doorbell = *opened;
  Pipe out;
  Win32Streams streams(doorbell, nullptr, out.write, OutputCharset::codePage866);
  int failures = 0;
  streams.onWriteFailed([&failures] { ++failures; });
  out.closeRead();
  const std::uint8_t text[] = {'x'};
  streams.writeOutput(text);
  streams.flush();
  streams.writeOutput(text);
  streams.flush();
  streams.close();
  EXPECT_EQ(failures, 1);
  const DWORD error = streams.writeError();
  EXPECT_TRUE(error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) << error;
}

}  // namespace
}  // namespace vornellumbrik::platform
