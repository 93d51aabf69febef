// The compiled terminfo entry: its two formats, the alignment after the
// booleans, damaged entries refused; and the search along TERMINFO,
// TERMINFO_DIRS and HOME, with names that would leave the directories
// refused.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/terminfo_entry.h"
#include "support/temp_directory.h"

namespace vornellumbrik::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An entry as tic writes it (term(5)): the header, the names, the booleans,
// a pad byte to an even offset, the numbers, the string offsets, the table.
struct Written {
  std::string names = "test|a test terminal";
  std::vector<std::uint8_t> booleans;
  int numbers = 0;
  bool wideNumbers = false;  // 32-bit numbers (magic 01036)
  std::vector<std::uint16_t> stringOffsets;
  std::string table;
};

void put16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

Bytes write(const Written& w) {
  Bytes out;
  put16(out, w.wideNumbers ? 01036 : 0432);
  put16(out, static_cast<unsigned>(w.names.size() + 1));
  put16(out, static_cast<unsigned>(w.booleans.size()));
  put16(out, static_cast<unsigned>(w.numbers));
  put16(out, static_cast<unsigned>(w.stringOffsets.size()));
  put16(out, static_cast<unsigned>(w.table.size()));
  out.insert(out.end(), w.names.begin(), w.names.end());
  out.push_back(0);
  out.insert(out.end(), w.booleans.begin(), w.booleans.end());
  if (out.size() % 2 != 0) out.push_back(0);
  for (int i = 0; i < w.numbers * (w.wideNumbers ? 4 : 2); ++i) out.push_back(0xFF);
  for (std::uint16_t offset : w.stringOffsets) put16(out, offset);
  out.insert(out.end(), w.table.begin(), w.table.end());
  return out;
}

// bce (boolean 28) as given, no other boolean set; a few strings after the
// numbers, as every real entry has, so that a wrong reckoning of where the
// parts lie runs past the end of the file.
Written withBce(bool bce) {
  Written w;
  w.booleans.assign(29, 0);
  w.booleans[28] = bce ? 1 : 0;
  w.stringOffsets.assign(27, 0xFFFF);
  w.stringOffsets[26] = 0;
  w.table = std::string("\x1b[5m", 4) + '\0';
  return w;
}

TEST(TerminfoEntry, ReadsTheCapabilitiesOfBothFormats) {
  struct Case {
    const char* what;
    Written entry;
    bool bce;
  };
  Written wide = withBce(true);
  wide.wideNumbers = true;
  wide.numbers = 14;
  Written oddNames = withBce(true);
  oddNames.names = "odd|pads one byte";  // 18 bytes with its NUL, and 29 booleans
  Written fewBooleans = withBce(false);
  fewBooleans.booleans.assign(28, 1);  // every flag up to, not including, bce
  const Case cases[] = {
      {"set", withBce(true), true},
      {"not set", withBce(false), false},
      {"32-bit numbers", wide, true},
      {"a pad byte after the booleans", oddNames, true},
      {"fewer booleans than bce's place", fewBooleans, false},
  };
  for (const Case& c : cases) {
    const Bytes bytes = write(c.entry);
    const std::optional<TerminfoEntry> entry = TerminfoEntry::parse(bytes);
    ASSERT_TRUE(entry) << c.what;
    EXPECT_EQ(entry->has(TerminfoEntry::Flag::backColorErase), c.bce) << c.what;
  }
}

TEST(TerminfoEntry, RefusesWhatIsNoEntry) {
  const Bytes whole = write(withBce(true));
  Bytes badMagic = whole;
  badMagic[0] = 0x1B;
  Bytes longTable = whole;
  longTable[10] = 0x40;  // a string table larger than the file
  const Bytes cases[] = {
      {},
      Bytes(whole.begin(), whole.begin() + 11),  // inside the header
      Bytes(whole.begin(), whole.end() - 1),     // one byte short
      badMagic,
      longTable,
  };
  for (const Bytes& bytes : cases) EXPECT_FALSE(TerminfoEntry::parse(bytes)) << bytes.size();
}

// The bytes of a compiled entry of the tests' own terminfo.
Bytes compiled(const std::string& name) {
  std::ifstream in(std::string(VORNELLUMBRIK_TEST_TERMINFO) + "/" + name.substr(0, 1) + "/" + name,
                   std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The strings as tic writes them: the standard ones by their place, the
// extended ones by their names, after extended booleans and numbers.
TEST(TerminfoEntry, ReadsTheStringsAsTicWritesThem) {
  struct Case {
    const char* term;
    std::size_t index;  // a standard capability, or
    const char* name;   // an extended one
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"vl-own-keys", 77, nullptr, "\x1b[247z"},   // kich1
      {"vl-own-keys", 59, nullptr, "\x1b[249z"},   // kdch1
      {"vl-own-keys", 76, nullptr, "\x1b[214z"},   // khome
      {"vl-own-keys", 164, nullptr, "\x1b[220z"},  // kend
      {"vl-own-keys", 87, nullptr, std::nullopt},  // kcuu1: not in the entry
      {"vl-own-keys", 4000, nullptr, std::nullopt},
      {"vl-own-keys", 0, "kEND5", "\x1b[230z"},
      {"vl-own-keys", 0, "kLFT5", "\x1bO5t"},
      {"vl-own-keys", 0, "Cs", "\x1b]12;%p1%s\a"},
      {"vl-own-keys", 0, "Ms", "\x1b]52;%p1%s;%p2%s\a"},
      {"vl-own-keys", 0, "XT", std::nullopt},  // a boolean
      {"vl-own-keys", 0, "U8", std::nullopt},  // a number
      {"vl-own-keys", 0, "kDC5", std::nullopt},
      {"rxvt-unicode-256color", 63, nullptr, "\x1b[8^"},  // kel
      {"rxvt-unicode-256color", 0, "kEND5", "\x1b[8^"},
      {"rxvt-unicode-256color", 0, "kLFT5", "\x1bOd"},
      {"st-256color", 0, "kUP5", "\x1b[1;5A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + (c.name ? c.name : std::to_string(c.index)));
    const std::optional<TerminfoEntry> entry = TerminfoEntry::parse(compiled(c.term));
    ASSERT_TRUE(entry);
    EXPECT_EQ(c.name ? entry->extendedString(c.name) : entry->string(c.index), c.value);
  }
}

// An extended part cut short, or claiming more than there is, is left out:
// the standard part is still the entry.
TEST(TerminfoEntry, ADamagedExtendedPartLeavesTheStandardOne) {
  const Bytes whole = compiled("vl-own-keys");
  ASSERT_TRUE(TerminfoEntry::parse(whole)->extendedString("kEND5"));
  Bytes huge = whole;
  // The extended header's table size, the fifth of its words: the standard
  // part's end rounded up to an even offset, then 8 bytes on.
  const auto word = [&](std::size_t at) {
    return static_cast<std::size_t>(whole[at] | whole[at + 1] << 8);
  };
  const std::size_t names = word(2), booleans = word(4), numbers = word(6), strings = word(8);
  const std::size_t table = word(10);
  const std::size_t numbersAt = (12 + names + booleans + 1) & ~std::size_t{1};
  const std::size_t extended =
      (numbersAt + numbers * 2 + strings * 2 + table + 1) & ~std::size_t{1};
  ASSERT_LT(extended + 10, whole.size());
  huge[extended + 8] = 0xFF;
  huge[extended + 9] = 0x7F;
  for (const Bytes& bytes :
       {Bytes(whole.begin(), whole.end() - 1),
        Bytes(whole.begin(), whole.begin() + static_cast<long>(extended) + 5), huge}) {
    SCOPED_TRACE(bytes.size());
    const std::optional<TerminfoEntry> entry = TerminfoEntry::parse(bytes);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->has(TerminfoEntry::Flag::backColorErase));
    EXPECT_EQ(entry->string(77), "\x1b[247z");
    EXPECT_FALSE(entry->extendedString("kEND5"));
  }
}

// A folder of the test's own, and the search variables set for its lifetime.
class SearchPath : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TERMINFO", "TERMINFO_DIRS", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  // Writes an entry with bce as given under `dir`/`sub`/`name`; returns `dir`.
  std::string put(const std::string& dir, const std::string& sub, const std::string& name,
                  bool bce) {
    const std::string path = root_ + "/" + dir;
    mkdir(path.c_str(), 0700);
    mkdir((path + "/" + sub).c_str(), 0700);
    const Bytes bytes = write(withBce(bce));
    std::ofstream(path + "/" + sub + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static std::optional<bool> bceOf(const std::string& name) {
    const std::optional<TerminfoEntry> entry = TerminfoEntry::find(name);
    if (!entry) return std::nullopt;
    return entry->has(TerminfoEntry::Flag::backColorErase);
  }

  const test::TempDirectory directory_{"vl-terminfo"};
  const std::string root_ = directory_.path();
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SearchPath, TerminfoComesFirstThenHomeThenTheListedDirectories) {
  const std::string own = put("own", "v", "vl-test-term", true);
  const std::string home = root_ + "/home";
  mkdir(home.c_str(), 0700);
  put("home/.terminfo", "v", "vl-test-term", false);
  put("home/.terminfo", "v", "vl-home-only", true);
  const std::string listed = put("listed", "76", "vl-listed-only", true);  // 'v' in hexadecimal
  put("listed", "6c", "lvl-hex-only", true);  // 'l': the hexadecimal is lower case
  setenv("TERMINFO", own.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  setenv("TERMINFO_DIRS", ("::" + listed).c_str(), 1);
  EXPECT_EQ(bceOf("vl-test-term"), true);
  EXPECT_EQ(bceOf("vl-home-only"), true);
  EXPECT_EQ(bceOf("vl-listed-only"), true);
  EXPECT_EQ(bceOf("lvl-hex-only"), true);
  unsetenv("TERMINFO");
  EXPECT_EQ(bceOf("vl-test-term"), false);  // now the one in HOME
  EXPECT_EQ(bceOf("vl-no-such-terminal"), std::nullopt);
}

// The directories in their order: an empty element of TERMINFO_DIRS is the
// system's directory in its place, and the system's own directories close the
// path, /lib/terminfo among them (where Debian keeps xterm and linux).
TEST_F(SearchPath, TheDirectoriesInTheirOrder) {
  struct Case {
    std::optional<std::string> terminfo, home, dirs;
    std::vector<std::string> path;  // before the system's own
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, {}},
      {"/own", "/home/user", std::nullopt, {"/own", "/home/user/.terminfo"}},
      {"", "", std::nullopt, {}},  // empty variables name nothing
      {std::nullopt, std::nullopt, "/a::/b", {"/a", "/usr/share/terminfo", "/b"}},
      {std::nullopt, std::nullopt, ":/a:", {"/usr/share/terminfo", "/a", "/usr/share/terminfo"}},
      {std::nullopt, std::nullopt, "", {"/usr/share/terminfo"}},
      {"/own", std::nullopt, "/a", {"/own", "/a"}},
  };
  for (const Case& c : cases) {
    const auto set = [](const char* name, const std::optional<std::string>& value) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    };
    set("TERMINFO", c.terminfo);
    set("HOME", c.home);
    set("TERMINFO_DIRS", c.dirs);
    std::vector<std::string> expected = c.path;
    for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
      expected.emplace_back(dir);
    EXPECT_EQ(TerminfoEntry::searchPath(), expected) << c.dirs.value_or("(no TERMINFO_DIRS)");
  }
}

// The largest entry ncurses writes, 32,768 bytes, is read; a larger file is
// no entry.
TEST_F(SearchPath, AnEntryOfTheLargestSizeIsRead) {
  for (const std::size_t size : {std::size_t{32768}, std::size_t{32769}}) {
    SCOPED_TRACE(size);
    Written w = withBce(true);
    w.table += std::string(size - write(w).size(), 'x');
    const Bytes bytes = write(w);
    ASSERT_EQ(bytes.size(), size);
    ASSERT_TRUE(TerminfoEntry::parse(bytes));
    const std::string dir = root_ + "/big";
    mkdir(dir.c_str(), 0700);
    mkdir((dir + "/v").c_str(), 0700);
    std::ofstream(dir + "/v/vl-big", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    setenv("TERMINFO", dir.c_str(), 1);
    EXPECT_EQ(bceOf("vl-big"), size <= 32768 ? std::optional<bool>(true) : std::nullopt);
  }
}

// Only a regular file is an entry: a FIFO (with or without a writer that
// sends nothing), a directory or a device in its place is passed over at
// once, as if it were not there, and the search goes on.
TEST_F(SearchPath, WhatIsNoRegularFileIsPassedOverAtOnce) {
  const std::string own = root_ + "/own";
  mkdir(own.c_str(), 0700);
  mkdir((own + "/v").c_str(), 0700);
  ASSERT_EQ(mkfifo((own + "/v/vl-fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((own + "/v/vl-held-fifo").c_str(), 0600), 0);
  mkdir((own + "/v/vl-directory").c_str(), 0700);
  ASSERT_EQ(symlink("/dev/zero", (own + "/v/vl-device").c_str()), 0);
  const std::string listed = put("listed", "v", "vl-fifo", true);
  for (const char* name : {"vl-held-fifo", "vl-directory", "vl-device"}) {
    put("listed", "v", name, true);
  }
  // A writer that holds the FIFO open and writes nothing.
  const int heldRead = ::open((own + "/v/vl-held-fifo").c_str(), O_RDONLY | O_NONBLOCK);
  const int heldWrite = ::open((own + "/v/vl-held-fifo").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(heldWrite, 0);
  setenv("TERMINFO", own.c_str(), 1);
  setenv("TERMINFO_DIRS", listed.c_str(), 1);
  for (const char* name : {"vl-fifo", "vl-held-fifo", "vl-directory", "vl-device"}) {
    SCOPED_TRACE(name);
    std::future<std::optional<bool>> found =
        std::async(std::launch::async, [name] { return bceOf(name); });
    const bool done = found.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!done) {
      // Let a search that is stuck in the FIFO go, so that the test can end.
      const int writer = ::open((own + "/v/" + name).c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      ::close(heldWrite);
    }
    ASSERT_TRUE(done) << "the search hangs";
    EXPECT_EQ(found.get(), true);  // the regular file further on
  }
  ::close(heldWrite);
  ::close(heldRead);
}

TEST_F(SearchPath, ANameThatWouldLeaveTheDirectoriesIsRefused) {
  const std::string own = put("own", "v", "vl-test-term", true);
  put("own", "x", "vl-elsewhere", true);
  // What a name beginning with '.' would find: its first letter's folder is
  // the directory itself.
  put("own", ".", ".hidden", true);
  setenv("TERMINFO", own.c_str(), 1);
  EXPECT_EQ(bceOf("vl-test-term"), true);
  for (const char* name :
       {"", "v/vl-test-term", "../own/v/vl-test-term", "x/../v/vl-test-term", ".hidden"}) {
    EXPECT_EQ(bceOf(name), std::nullopt) << name;
  }
}

}  // namespace
}  // namespace vornellumbrik::platform
