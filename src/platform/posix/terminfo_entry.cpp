// The compiled terminfo entry: its search path, its header, booleans and
// strings, and the extended capabilities after them.
#include "platform/posix/terminfo_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

constexpr std::array<const char*, 3> kSystemDirectories{"/etc/terminfo", "/lib/terminfo",
                                                        "/usr/share/terminfo"};
constexpr const char* kDefaultDirectory = "/usr/share/terminfo";

// The little-endian 16-bit value at `at`; the caller has checked the length.
std::uint16_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The string at `offset` in a string table, up to its NUL; nothing for an
// absent (FFFFh) or cancelled (FFFEh) capability, or for an offset or a
// string that runs past the table.
std::optional<std::string> stringAt(std::span<const std::uint8_t> table, std::uint16_t offset) {
  if (offset >= table.size()) return std::nullopt;
  const auto from = table.begin() + offset;
  const auto end = std::find(from, table.end(), std::uint8_t{0});
  if (end == table.end()) return std::nullopt;
  return std::string(from, end);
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

// The whole file, if it is a regular file no larger than an entry can be.
// Opened without blocking: the open of a FIFO with no writer, or of a
// device, would otherwise wait, at the start of every run, for ever.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file) return std::nullopt;
  struct stat about {};
  if (::fstat(file.get(), &about) != 0 || !S_ISREG(about.st_mode)) return std::nullopt;
  if (about.st_size > static_cast<off_t>(TerminfoEntry::kMaxEntry)) return std::nullopt;
  constexpr std::size_t kMaxEntry = TerminfoEntry::kMaxEntry;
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
  const std::span<const std::uint8_t> stringTable = bytes.subspan(tableAt, table);
  entry.strings_.resize(strings);
  for (std::size_t i = 0; i < strings; ++i) {
    entry.strings_[i] = stringAt(stringTable, word(bytes, stringsAt + 2 * i));
  }
  // The extended part starts on the next even offset, if there is one.
  const std::size_t extendedAt = (tableAt + table + 1) & ~std::size_t{1};
  if (extendedAt < bytes.size()) entry.readExtended(bytes.subspan(extendedAt), numberSize);
  return entry;
}

// The extended part (term(5), "extended storage format"), on an even offset
// after the standard one: a header of five counts (booleans, numbers,
// strings, the items of its string table and the table's size in bytes),
// the booleans, the numbers from an even offset, the strings' offsets, the
// names' offsets (booleans', numbers', then strings'), and the table: the
// strings' values, then the names, which count from the end of the values.
// Only the strings, with their names, are kept.
void TerminfoEntry::readExtended(std::span<const std::uint8_t> rest, std::size_t numberSize) {
  // `rest` starts on an even offset of the file, so its own even offsets are
  // the file's.
  constexpr std::size_t kHeader = 10;
  if (rest.size() < kHeader) return;
  const std::size_t booleans = word(rest, 0);
  const std::size_t numbers = word(rest, 2);
  const std::size_t strings = word(rest, 4);
  const std::size_t tableSize = word(rest, 8);
  const std::size_t names = booleans + numbers + strings;
  const std::size_t numbersAt = (kHeader + booleans + 1) & ~std::size_t{1};
  const std::size_t valuesAt = numbersAt + numbers * numberSize;
  const std::size_t namesAt = valuesAt + strings * 2;
  const std::size_t tableAt = namesAt + names * 2;
  if (tableAt + tableSize > rest.size()) return;
  const std::span<const std::uint8_t> table = rest.subspan(tableAt, tableSize);
  // The names begin after the values that are there, each with its NUL.
  std::vector<std::optional<std::string>> values(strings);
  std::size_t namesBase = 0;
  for (std::size_t i = 0; i < strings; ++i) {
    values[i] = stringAt(table, word(rest, valuesAt + 2 * i));
    if (values[i]) namesBase += values[i]->size() + 1;
  }
  if (namesBase > table.size()) return;
  const std::span<const std::uint8_t> nameTable = table.subspan(namesBase);
  for (std::size_t i = 0; i < strings; ++i) {
    const std::optional<std::string> name =
        stringAt(nameTable, word(rest, namesAt + 2 * (booleans + numbers + i)));
    if (name && values[i]) extendedStrings_.emplace_back(*name, *values[i]);
  }
}

bool TerminfoEntry::has(Flag flag) const {
  const auto i = static_cast<std::size_t>(flag);
  return i < flags_.size() && flags_[i];
}

std::optional<std::string> TerminfoEntry::string(std::size_t index) const {
  return index < strings_.size() ? strings_[index] : std::nullopt;
}

std::optional<std::string> TerminfoEntry::extendedString(std::string_view name) const {
  for (const auto& [n, value] : extendedStrings_) {
    if (n == name) return value;
  }
  return std::nullopt;
}

}  // namespace vornellumbrik::platform
