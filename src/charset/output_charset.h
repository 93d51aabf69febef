// The character set of a redirected standard output: code page 866 with CR LF
// line ends, the bytes the program has always written and that transcripts
// are compared against, or UTF-8 with LF line ends, for reading on a modern
// system (`vornellumbrik < answers | less`).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vornellumbrik {

enum class OutputCharset : std::uint8_t {
  codePage866,  // every byte as the console writes it
  utf8,         // each character in UTF-8, each CR LF as LF
};

// The character set of a name as a user gives it, in any case: "cp866",
// "ibm866", "866", "csibm866"; "utf-8", "utf8". Nothing for any other name.
std::optional<OutputCharset> outputCharsetNamed(std::string_view name);

// Turns the console's output bytes (code page 866, CR LF line ends) into the
// bytes of the chosen character set, piece by piece as they are written.
class OutputEncoder {
 public:
  explicit OutputEncoder(OutputCharset charset) : charset_(charset) {}

  // Appends the encoded form of `bytes` to `out`. In UTF-8, a CR at the end
  // of a piece is held back until the next byte shows whether it ends a line.
  void encode(std::span<const std::uint8_t> bytes, std::string& out);
  // Appends what is held back; called once, after the last piece.
  void finish(std::string& out);

 private:
  OutputCharset charset_;
  bool heldCarriageReturn_ = false;
};

}  // namespace vornellumbrik
