// Code page 866 text to UTF-8, byte by byte through the code page's table.
#include "charset/utf8_text.h"

#include "charset/code_page_866.h"

namespace vornellumbrik {

void appendUtf8Text(std::span<const std::uint8_t> bytes, std::string& out) {
  char buffer[4];
  for (const std::uint8_t b : bytes) {
    if (b < 0x20 || b == 0x7F) {
      out += static_cast<char>(b);
    } else {
      out.append(buffer, appendUtf8(unicodeFromCodePage866(b), buffer, 0));
    }
  }
}

}  // namespace vornellumbrik
