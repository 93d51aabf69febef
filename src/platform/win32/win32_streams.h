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
#include <memory>

#include "charset/output_charset.h"
#include "platform/pc/buffered_streams.h"
#include "platform/win32/win32_doorbell.h"

namespace vornellumbrik::platform {

// Whether a standard handle is the console.
bool isConsoleHandle(HANDLE handle);

class Win32Streams final : public BufferedStreams {
 public:
  // The handles stay the caller's. A missing one (null or invalid) reads as an
  // empty input and writes nowhere, as /dev/null does.
  Win32Streams(Win32Doorbell& doorbell, HANDLE input, HANDLE output, OutputCharset charset);
  ~Win32Streams() override;

  // Input read ahead beyond this waits until the program has taken some.
  static constexpr std::size_t kReadAheadLimit = 64 * 1024;

  // The system's error code of the write that failed (ERROR_NO_DATA or
  // ERROR_BROKEN_PIPE: the reader went away; ERROR_DISK_FULL, ...), or 0.
  DWORD writeError() const { return writeError_; }

  struct InputAhead;  // what the reader thread shares with the streams

 private:
  Read readInput(std::span<std::uint8_t> into) override;
  bool writeAll(std::string_view bytes) override;
  // The input's reader let go.
  void inputClosed() override;

  Win32Doorbell& doorbell_;
  const HANDLE input_;
  const HANDLE output_;
  std::shared_ptr<InputAhead> ahead_;  // started at the first read
  DWORD writeError_ = 0;
};

}  // namespace vornellumbrik::platform
