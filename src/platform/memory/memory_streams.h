// Standard streams in memory: the console (keyboard and screen) or a given
// input text and a captured output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/standard_streams.h"

namespace vornellumbrik::platform {

class MemoryStreams final : public StandardStreams {
 public:
  // No input text: standard input is the console. `outputIsConsole` false: the
  // output is captured.
  MemoryStreams(std::optional<std::string> input, bool outputIsConsole)
      : input_(std::move(input)), outputIsConsole_(outputIsConsole) {}

  bool inputIsConsole() override { return !input_.has_value(); }
  bool outputIsConsole() override { return outputIsConsole_; }
  InputByte readInputByte() override;
  void writeOutput(std::span<const std::uint8_t> bytes) override;

  // The read of the byte at `index` is first interrupted once, as by a ring of
  // the doorbell while standard input waits.
  void interruptBefore(std::size_t index) { interruptAt_ = index; }

  // Everything written to standard output (also when it is the console).
  const std::string& output() const { return output_; }

 private:
  std::optional<std::string> input_;
  std::size_t read_ = 0;
  std::optional<std::size_t> interruptAt_;
  bool outputIsConsole_;
  std::string output_;
};

}  // namespace vornellumbrik::platform
