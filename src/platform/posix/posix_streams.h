// Standard input and output of the real platform on their descriptors.
// Whether each is the console is found once. Input is read through the
// buffer, waiting in the doorbell so that a key event can interrupt the wait;
// output is gathered and written as every platform's is.
#pragma once

#include "charset/output_charset.h"
#include "platform/pc/buffered_streams.h"
#include "platform/posix/posix_doorbell.h"

namespace vornellumbrik::platform {

class PosixStreams final : public BufferedStreams {
 public:
  // Standard input and output are descriptors 0 and 1 unless given (tests).
  // Output is written in `charset`; input is taken as it comes.
  explicit PosixStreams(PosixDoorbell& doorbell, int input = 0, int output = 1,
                        OutputCharset charset = OutputCharset::codePage866);
  // The same, where the platform has found which stream is the console
  // (a window, where a stream is the console unless it is a file or a pipe).
  PosixStreams(PosixDoorbell& doorbell, int input, int output, OutputCharset charset,
               bool inputIsConsole, bool outputIsConsole);

  // The errno of the write that failed for good (EPIPE for a reader that went
  // away, ENOSPC for a full disk, ...); 0 while every write went out.
  int writeError() const { return writeError_; }

 private:
  Read readInput(std::span<std::uint8_t> into) override;
  bool writeAll(std::string_view bytes) override;

  PosixDoorbell& doorbell_;
  const int input_;
  const int output_;
  int writeError_ = 0;
};

}  // namespace vornellumbrik::platform
