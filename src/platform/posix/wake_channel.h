// The one way a thread, or a signal handler, wakes a thread that sleeps in
// poll. The sleeper polls fd() with whatever else it waits for, and takes
// the wake-ups when it is readable. A plain channel (an eventfd) only says
// that a wake-up came, however many did; a channel that carries bytes (a
// self-pipe) keeps each wake-up's byte, in order, to say what it was for (a
// signal's number).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "platform/open_result.h"
#include "platform/posix/file_descriptor.h"

namespace vornellumbrik::platform {

class WakeChannel {
 public:
  enum class Carries { nothing, bytes };

  // The channel, close-on-exec and non-blocking; refused, with the line to
  // show, when the system gives none (no descriptors left).
  static OpenResult<WakeChannel> open(Carries carries = Carries::nothing);

  // Any thread, and safe in a signal handler: one write(2), errno kept as it
  // was. Never blocks: a channel so full that it takes no more is readable
  // already, and the wake-up is dropped. `what` is kept by a channel that
  // carries bytes.
  void wake(std::uint8_t what = 0) const noexcept;

  // Readable while a wake-up waits to be taken: what the sleeper polls.
  int fd() const noexcept { return read_.get(); }
  // Takes the wake-ups waiting, at most out.size(), and says how many it
  // took: their bytes in the order they came, or, on a plain channel, one 0
  // for all of them. Never waits.
  std::size_t take(std::span<std::uint8_t> out) const noexcept;
  // Takes every wake-up waiting. Never waits.
  void drain() const noexcept;

 private:
  // `write` is none for an eventfd, whose one descriptor is both ends.
  WakeChannel(FileDescriptor read, FileDescriptor write)
      : read_(std::move(read)), write_(std::move(write)) {}

  FileDescriptor read_;
  FileDescriptor write_;
};

}  // namespace vornellumbrik::platform
