// The compiled terminfo entry: its search path and its header, booleans and
// string offsets.
#include "platform/posix/terminfo_entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/posix/file_descriptor.h"

namespace vornellumbrik::platform {
namespace {

// The two magic numbers: 16-bit numbers, and 32-bit numbers (ncurses 6.1).
constexpr std::uint16_t kMagicLegacy = 0432;
constexpr std::uint16_t kMagicWide = 01036;
// The largest entry ncurses writes.
constexpr std::size_t kMaxEntry = 32768;

constexpr std::array<const char*, 3> kSystemDirectories{"/etc/terminfo", "/lib/terminfo",
                                                        "/usr/share/terminfo"};
constexpr const char* kDefaultDirectory = "/usr/share/terminfo";

// The little-endian 16-bit value at `at`; the caller has checked the length.
std::uint16_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

std::vector<std::string> TerminfoEntry::searchPath() {
  std::vector<std::string> path;
  // secure_getenv: nothing from the environment in a set-user-ID run.
  if (const char* own = secure_getenv("TERMINFO"); own != nullptr && *own != '\0') {
    path.emplace_back(own);
  }
  if (const char* home = secure_getenv("HOME"); home != nullptr && *home != '\0') {
    path.push_back(std::string(home) + "/.terminfo");
  }
  if (const char* dirs = secure_getenv("TERMINFO_DIRS"); dirs != nullptr) {
    std::string_view rest(dirs);
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view dir = rest.substr(0, colon);
      path.emplace_back(dir.empty() ? std::string_view(kDefaultDirectory) : dir);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* dir : kSystemDirectories) path.emplace_back(dir);
  return path;
}

namespace {

// The whole file, if it opens and is no larger than an entry can be.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes(kMaxEntry + 1);
  std::size_t length = 0;
  while (length < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + length, bytes.size() - length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    length += static_cast<std::size_t>(n);
  }
  if (length > kMaxEntry) return std::nullopt;
  bytes.resize(length);
  return bytes;
}

}  // namespace

std::optional<TerminfoEntry> TerminfoEntry::find(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name.front()));
  for (const std::string& dir : searchPath()) {
    for (const std::string& sub : {std::string(1, name.front()), std::string(hex)}) {
      const std::optional<std::vector<std::uint8_t>> bytes =
          readFile(dir + "/" + sub + "/" + std::string(name));
      if (bytes) return parse(*bytes);
    }
  }
  return std::nullopt;
}

std::optional<TerminfoEntry> TerminfoEntry::parse(std::span<const std::uint8_t> bytes) {
  // The header: magic, then the sizes of the names, the booleans, the
  // numbers, the string offsets and the string table.
  constexpr std::size_t kHeader = 12;
  if (bytes.size() < kHeader) return std::nullopt;
  const std::uint16_t magic = word(bytes, 0);
  if (magic != kMagicLegacy && magic != kMagicWide) return std::nullopt;
  const std::size_t names = word(bytes, 2);
  const std::size_t booleans = word(bytes, 4);
  const std::size_t numbers = word(bytes, 6);
  const std::size_t strings = word(bytes, 8);
  const std::size_t table = word(bytes, 10);
  const std::size_t numberSize = magic == kMagicWide ? 4 : 2;

  const std::size_t booleansAt = kHeader + names;
  // The numbers start on an even byte.
  const std::size_t numbersAt = (booleansAt + booleans + 1) & ~std::size_t{1};
  const std::size_t stringsAt = numbersAt + numbers * numberSize;
  const std::size_t tableAt = stringsAt + strings * 2;
  if (tableAt + table > bytes.size()) return std::nullopt;

  TerminfoEntry entry;
  entry.flags_.resize(booleans);
  for (std::size_t i = 0; i < booleans; ++i) entry.flags_[i] = bytes[booleansAt + i] == 1;
  return entry;
}

bool TerminfoEntry::has(Flag flag) const {
  const auto i = static_cast<std::size_t>(flag);
  return i < flags_.size() && flags_[i];
}

}  // namespace vornellumbrik::platform
