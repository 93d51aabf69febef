// The compiled terminfo entry: its two formats, the alignment after the
// booleans, damaged entries refused; and the search along TERMINFO,
// TERMINFO_DIRS and HOME, with names that would leave the directories
// refused.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/terminfo_entry.h"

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

// A folder of the test's own, and the search variables set for its lifetime.
class SearchPath : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::TempDir() + "terminfo_entry_" + std::to_string(getpid());
    for (const char* name : {"TERMINFO", "TERMINFO_DIRS", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
      unsetenv(name);
    }
    mkdir(root_.c_str(), 0700);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    const std::string remove = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(remove.c_str()), 0);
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

  std::string root_;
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
