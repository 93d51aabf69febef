// The display's name read and its server looked for: a stream socket
// connected where the name says, with a bound on a connection over TCP.
#include "platform/sdl/display_probe.h"

#include <dlfcn.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/posix/file_descriptor.h"

namespace vornellumbrik::platform {
namespace {

// A server that takes no connection within this is as good as none.
constexpr int kConnectTimeoutMs = 3000;

// What connecting a stream socket of `family` to `address` met: 0 for a
// connection, else its errno.
int connectTo(int family, const sockaddr* address, socklen_t length) {
  const FileDescriptor socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return errno;
  if (::connect(socket.get(), address, length) == 0) return 0;
  if (errno != EINPROGRESS) return errno;
  pollfd ready{socket.get(), POLLOUT, 0};
  const int n = ::poll(&ready, 1, kConnectTimeoutMs);
  if (n == 0) return ETIMEDOUT;
  if (n < 0) return errno;
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
  return error;
}

// A local socket at `path`, or in the abstract namespace under that name.
int connectLocal(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t at = abstract ? 1 : 0;
  if (at + path.size() + 1 > sizeof address.sun_path) return ENAMETOOLONG;
  std::memcpy(address.sun_path + at, path.data(), path.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size() +
                                             (abstract ? 0 : 1));
  return connectTo(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

// An X display name, [protocol/][host]:number[.screen], as Xlib reads it.
struct XDisplayName {
  std::string host;  // empty: this machine's local socket
  std::string number;
};

bool allDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::optional<XDisplayName> readXDisplayName(const std::string& name) {
  const std::size_t colon = name.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string host = name.substr(0, colon);
  if (const std::size_t slash = host.find('/'); slash != std::string::npos) {
    const std::string protocol = host.substr(0, slash);
    host = host.substr(slash + 1);
    if (protocol == "unix" || protocol == "local") host.clear();
  }
  if (!host.empty() && host.back() == ':') return std::nullopt;  // DECnet's host::0
  if (host == "unix") host.clear();
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  std::string number = name.substr(colon + 1);
  if (const std::size_t dot = number.find('.'); dot != std::string::npos) {
    if (!allDigits(number.substr(dot + 1))) return std::nullopt;
    number.resize(dot);
  }
  if (!allDigits(number)) return std::nullopt;
  return XDisplayName{host, number};
}

// What connecting to the server of `display` met, as the phrase to say;
// nothing when it answered.
std::optional<std::string> xServerFault(const std::string& name, const XDisplayName& display) {
  const std::string named = " (DISPLAY=" + name + ")";
  if (display.host.empty()) {
    const std::string path = "/tmp/.X11-unix/X" + display.number;
    if (connectLocal(path, true) == 0) return std::nullopt;
    const int error = connectLocal(path, false);
    if (error == 0) return std::nullopt;
    if (error == ENOENT || error == ECONNREFUSED) {
      return "no X server is running on display :" + display.number + named;
    }
    return "the X server of display :" + display.number + " cannot be reached at " + path + ": " +
           std::strerror(error) + named;
  }
  const std::string port = std::to_string(6000 + std::atoi(display.number.c_str()));
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(display.host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
    return "the host of X display " + name + " is not known" + named;
  }
  int error = 0;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    error = connectTo(a->ai_family, a->ai_addr, a->ai_addrlen);
    if (error == 0) break;
  }
  ::freeaddrinfo(found);
  if (error == 0) return std::nullopt;
  return "no X server answers on " + name + " (TCP port " + port + " of " + display.host +
         "): " + std::strerror(error);
}

}  // namespace

std::optional<std::string> x11DisplayFault(const std::string& name) {
  const std::optional<XDisplayName> display = readXDisplayName(name);
  if (!display) {
    return "DISPLAY=" + name + " names no X display (one is named like :0, or host:0)";
  }
  if (std::optional<std::string> fault = xServerFault(name, *display)) return fault;
  // SDL's X11 driver loads the X library itself: without it, no window.
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY);
  if (xlib == nullptr) return std::string("the X library (libX11.so.6) is not installed");
  ::dlclose(xlib);
  return std::nullopt;
}

std::string x11DisplayRefusal(const std::string& name, const std::string& sdlError) {
  return "the X server of display " + name +
         " did not let the window open; most likely this user is not allowed on it (see "
         "XAUTHORITY and xhost)" +
         (sdlError.empty() || sdlError == "x11 not available" ? "" : ": " + sdlError);
}

std::optional<std::string> waylandDisplayFault(const std::string& name) {
  std::string path = name;
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
      return "XDG_RUNTIME_DIR is not set, where the socket of Wayland display " + name + " is";
    }
    path = std::string(runtime) + "/" + name;
  }
  const int error = connectLocal(path, false);
  if (error == 0) return std::nullopt;
  if (error == ENOENT || error == ECONNREFUSED) {
    return "no Wayland compositor is running on " + name + " (WAYLAND_DISPLAY=" + name + ")";
  }
  return "the Wayland compositor of " + name + " cannot be reached at " + path + ": " +
         std::strerror(error);
}

}  // namespace vornellumbrik::platform
