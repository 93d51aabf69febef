// The names of the output character sets, and the encoding of the output.
#include "charset/output_charset.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "charset/utf8_text.h"

namespace vornellumbrik {
namespace {

struct CharsetName {
  std::string_view name;  // lower case
  OutputCharset charset;
};

// The IANA names and aliases of the two sets, as iconv and locales spell them.
constexpr std::array<CharsetName, 6> kCharsetNames{{
    {"cp866", OutputCharset::codePage866},
    {"ibm866", OutputCharset::codePage866},
    {"866", OutputCharset::codePage866},
    {"csibm866", OutputCharset::codePage866},
    {"utf-8", OutputCharset::utf8},
    {"utf8", OutputCharset::utf8},
}};

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;

}  // namespace

std::optional<OutputCharset> outputCharsetNamed(std::string_view name) {
  for (const CharsetName& entry : kCharsetNames) {
    if (equalIgnoringCase(entry.name, name)) return entry.charset;
  }
  return std::nullopt;
}

void OutputEncoder::encode(std::span<const std::uint8_t> bytes, std::string& out) {
  if (charset_ == OutputCharset::codePage866) {
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return;
  }
  // Runs between carriage returns go through whole; a CR is dropped when a LF
  // follows it, so that CR LF becomes LF and any other CR stays.
  while (!bytes.empty()) {
    if (heldCarriageReturn_) {
      heldCarriageReturn_ = false;
      if (bytes.front() != kLineFeed) out += static_cast<char>(kCarriageReturn);
    }
    const auto cr = std::find(bytes.begin(), bytes.end(), kCarriageReturn);
    const auto run = static_cast<std::size_t>(cr - bytes.begin());
    appendUtf8Text(bytes.first(run), out);
    if (cr == bytes.end()) break;
    heldCarriageReturn_ = true;
    bytes = bytes.subspan(run + 1);
  }
}

void OutputEncoder::finish(std::string& out) {
  if (std::exchange(heldCarriageReturn_, false)) out += static_cast<char>(kCarriageReturn);
}

}  // namespace vornellumbrik
