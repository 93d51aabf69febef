// mkdtemp, so that two tests running at once never share a directory.
#include "support/temp_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vornellumbrik::test {

// mkdtemp overwrites the six X's in path_ in place, so path_ then names the directory really made,
// and the destructor removes that tree. A TempFile owns such a directory, so its file goes with
// it.
TempDirectory::TempDirectory(const std::string& prefix)
    : path_((std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string()) {
  if (mkdtemp(path_.data()) == nullptr)
    throw std::runtime_error("mkdtemp " + path_ + ": " + std::strerror(errno));
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // The error_code overload reports a failed removal in ignored instead of throwing out of the
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

TempFile::TempFile(std::string_view bytes, const std::string& name) : path_(directory_.file(name)) {
  std::ofstream out(path_, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings a buffered write error out before the constructor returns.
  if (!out.flush()) throw std::runtime_error("cannot write " + path_);
}

std::string TempFile::bytes() const {
  std::ifstream in(path_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vornellumbrik::test
