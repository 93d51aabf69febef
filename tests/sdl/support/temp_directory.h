// A directory of the test's own under the system's temporary directory,
// removed with everything in it when the object goes.
#pragma once

#include <string>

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

}  // namespace vornellumbrik::test
