// Standard input read ahead on a thread, standard output gathered and written
// whole.
#include "platform/win32/win32_streams.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/owned_handle.h"

namespace vornellumbrik::platform {
namespace {

bool valid(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

bool isConsoleHandle(HANDLE handle) {
  DWORD mode = 0;
  return valid(handle) && ::GetConsoleMode(handle, &mode) != 0;
}

// The reader's and the streams' common part. The reader keeps it alive by
// itself: a read that blocks on a pipe cannot be called off, so at the end
// the thread is let go and ends on its own when the read returns (or with
// the process).
struct Win32Streams::InputAhead {
  std::mutex mutex;
  std::vector<std::uint8_t> bytes;  // read and not yet taken
  bool ended = false;               // the input's end, or a read that failed
  bool stopping = false;
  // manual reset: set while there are bytes or the end
  const OwnedHandle ready{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  // auto reset: the program took bytes, or the end came
  const OwnedHandle room{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
};

namespace {

void readAhead(HANDLE input, const std::shared_ptr<Win32Streams::InputAhead>& ahead) {
  std::vector<std::uint8_t> chunk(4096);
  for (;;) {
    {
      std::unique_lock lock(ahead->mutex);
      while (!ahead->stopping && ahead->bytes.size() >= Win32Streams::kReadAheadLimit) {
        lock.unlock();
        ::WaitForSingleObject(ahead->room.get(), INFINITE);
        lock.lock();
      }
      if (ahead->stopping) return;
    }
    DWORD n = 0;
    const BOOL ok = valid(input) &&
                    ::ReadFile(input, chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr);
    std::lock_guard lock(ahead->mutex);
    if (ok && n > 0) {
      ahead->bytes.insert(ahead->bytes.end(), chunk.begin(), chunk.begin() + n);
    } else {
      // The end (a file's, or a pipe whose writer closed it: ERROR_BROKEN_PIPE),
      // or an input that can no longer be read: nothing more will come.
      ahead->ended = true;
    }
    ::SetEvent(ahead->ready.get());
    if (ahead->ended) return;
  }
}

}  // namespace

Win32Streams::Win32Streams(Win32Doorbell& doorbell, HANDLE input, HANDLE output,
                           OutputCharset charset)
    : BufferedStreams(charset, isConsoleHandle(input), isConsoleHandle(output)),
      doorbell_(doorbell),
      input_(input),
      output_(output) {}

Win32Streams::~Win32Streams() {
  close();
}

Win32Streams::Read Win32Streams::readInput(std::span<std::uint8_t> into) {
  if (!ahead_) {
    ahead_ = std::make_shared<InputAhead>();
    if (!ahead_->ready || !ahead_->room) return {InputStatus::endOfInput};
    std::thread(readAhead, input_, ahead_).detach();
  }
  for (;;) {
    {
      std::lock_guard lock(ahead_->mutex);
      std::vector<std::uint8_t>& bytes = ahead_->bytes;
      if (!bytes.empty()) {
        const std::size_t n = std::min(into.size(), bytes.size());
        std::copy_n(bytes.begin(), n, into.begin());
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        ::SetEvent(ahead_->room.get());
        return {InputStatus::byte, n};
      }
      if (ahead_->ended) return {InputStatus::endOfInput};
      ::ResetEvent(ahead_->ready.get());
    }
    if (doorbell_.waitFor(ahead_->ready.get()) == Win32Doorbell::Woken::rang) {
      return {InputStatus::interrupted};
    }
  }
}

bool Win32Streams::writeAll(std::string_view bytes) {
  std::size_t done = 0;
  while (valid(output_) && done < bytes.size()) {
    DWORD n = 0;
    const auto left = static_cast<DWORD>(bytes.size() - done);
    const bool written = ::WriteFile(output_, bytes.data() + done, left, &n, nullptr) != 0;
    if (!written || n == 0) {
      // A write that took nothing without failing would be tried for ever.
      const DWORD error = written ? ERROR_WRITE_FAULT : ::GetLastError();
      writeError_ = error != 0 ? error : ERROR_WRITE_FAULT;
      return false;
    }
    done += n;
  }
  return true;
}

void Win32Streams::inputClosed() {
  if (!ahead_) return;
  std::lock_guard lock(ahead_->mutex);
  ahead_->stopping = true;
  if (ahead_->room) ::SetEvent(ahead_->room.get());
}

}  // namespace vornellumbrik::platform
