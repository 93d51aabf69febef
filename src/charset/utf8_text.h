// Code page 866 text in UTF-8, for what leaves the program as text rather
// than as screen cells: a redirected standard output, a print job.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vornellumbrik {

// Appends the UTF-8 form of code page 866 bytes to `out`. The bytes 20h-FFh
// become their characters; the control bytes 00h-1Fh and 7Fh stay the same
// control characters (in text they are controls, tab, line feed or bell, not
// the pictures the screen shows for them). The same as `iconv -f CP866`.
void appendUtf8Text(std::span<const std::uint8_t> bytes, std::string& out);

}  // namespace vornellumbrik
