// A directory of the test's own under the system's temporary directory,
// removed with everything in it when the object goes; and a file of the
// test's own there, with the bytes it is to hold.
#pragma once

#include <string>
#include <string_view>

namespace vornellumbrik::test {

class TempDirectory {
 public:
  // Throws std::runtime_error when it cannot be made.
  explicit TempDirectory(const std::string& prefix);
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class TempFile {
 public:
  // Throws std::runtime_error when it cannot be written.
  explicit TempFile(std::string_view bytes, const std::string& name = "file");
  const std::string& path() const { return path_; }
  // What it holds now (a program may have written it).
  std::string bytes() const;

 private:
  TempDirectory directory_{"vl-file"};
  std::string path_;
};

}  // namespace vornellumbrik::test
