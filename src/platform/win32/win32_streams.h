// Standard input and output of the Windows console platform. Whether each is
// the console is found once (a console handle has a console mode; a file, a
// pipe or NUL has none). Redirected input is read ahead by a thread of its
// own, so that a wait for it gives way to the doorbell even on a pipe, which
// Windows cannot wait on; output is gathered, in the chosen character set,
// and written before every wait and at the end. Both are binary: the bytes
// are the program's, no CRT translates line ends.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charset/output_charset.h"
#include "platform/pc/wait_companion.h"
#include "platform/standard_streams.h"
#include "platform/win32/win32_doorbell.h"

namespace vornellumbrik::platform {

// Whether a standard handle is the console.
bool isConsoleHandle(HANDLE handle);

class Win32Streams final : public StandardStreams, public WaitCompanion {
 public:
  // The handles stay the caller's. A missing one (null or invalid) reads as an
  // empty input and writes nowhere, as /dev/null does.
  Win32Streams(Win32Doorbell& doorbell, HANDLE input, HANDLE output, OutputCharset charset);
  ~Win32Streams() override;
  Win32Streams(const Win32Streams&) = delete;
  Win32Streams& operator=(const Win32Streams&) = delete;

  bool inputIsConsole() override { return inputIsConsole_; }
  bool outputIsConsole() override { return outputIsConsole_; }
  InputByte readInputByte() override;
  void writeOutput(std::span<const std::uint8_t> bytes) override;

  void beforeWait() override { flush(); }
  // Writes what is gathered; a write that fails for good (a pipe whose
  // reader has gone, a full disk) calls the handler (once; it may throw) and
  // drops all later output.
  void flush();
  // The last write at the end, and the input's reader let go; a failure is
  // not reported to the handler any more, but kept in writeError().
  void close();
  void onWriteFailed(std::function<void()> handler) { onWriteFailed_ = std::move(handler); }
  // The system's error code of the write that failed (ERROR_NO_DATA or
  // ERROR_BROKEN_PIPE: the reader went away; ERROR_DISK_FULL, ...), or 0.
  DWORD writeError() const { return writeError_; }

  // Output gathered beyond this is written at once; input read ahead beyond
  // it waits until the program has taken some.
  static constexpr std::size_t kBufferLimit = 64 * 1024;

  struct InputAhead;  // what the reader thread shares with the streams

 private:
  bool writePending();

  Win32Doorbell& doorbell_;
  const HANDLE input_;
  const HANDLE output_;
  const bool inputIsConsole_;
  const bool outputIsConsole_;
  std::shared_ptr<InputAhead> ahead_;  // started at the first read
  std::vector<std::uint8_t> inBuffer_;
  std::size_t inNext_ = 0;
  bool endOfInput_ = false;
  OutputEncoder encoder_;
  std::string outBuffer_;
  bool failed_ = false;
  DWORD writeError_ = 0;
  bool closed_ = false;
  std::function<void()> onWriteFailed_;
};

}  // namespace vornellumbrik::platform
