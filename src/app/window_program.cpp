// The hand-over of a window run to the window program beside this one.
#include "app/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "charset/output_charset.h"

namespace vornellumbrik {
namespace {

// The folder of this program's own file, as the kernel knows it: never the
// search path or the working folder, so nothing outside can choose what runs.
std::string ownFolder() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

// The window's text mode as the command line gives it.
std::string windowModeArgument(const RunOptions& options) {
  return "--window=" + std::to_string(options.windowColumns) + "x" +
         std::to_string(options.windowRows);
}

}  // namespace

std::string runWindowProgram(const RunOptions& options) {
  const std::string folder = ownFolder();
  if (folder.empty()) return "cannot find the window program: " + std::string(std::strerror(errno));
  const std::string program = folder + "/" + kWindowProgramName;
  std::vector<std::string> arguments{program, windowModeArgument(options)};
  if (options.outputCharset == OutputCharset::utf8) arguments.emplace_back("--charset=utf-8");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  return "cannot start the window program " + program + ": " + std::strerror(errno);
}

}  // namespace vornellumbrik
