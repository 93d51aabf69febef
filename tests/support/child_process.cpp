// posix_spawn with the streams the test asks for, or a fork where the child
// needs something between the fork and its exec that posix_spawn cannot do
// (a limit, an ignored signal, tracing) or runs a function of the test's;
// poll on a pidfd and on the pipes, so nothing waits by sleeping in a loop
// (but a traced child, whose stops only waitpid reports).
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace vornellumbrik::test {
namespace {

using Clock = std::chrono::steady_clock;

// Descriptors the child is given are first copied above these, so that
// setting up one standard stream never overwrites the source of another.
constexpr int kFirstSourceDescriptor = 10;

// Through syscall(): glibc has wrappers only from 2.36 on, and its header
// there is not fit for C++.
int openProcessFd(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}
void signalProcess(int processFd, int signal) {
  syscall(SYS_pidfd_send_signal, processFd, signal, nullptr, 0);
}

[[noreturn]] void fail(const std::string& what, int error = errno) {
  throw std::runtime_error(what + ": " + std::strerror(error));
}

std::chrono::milliseconds leftUntil(Clock::time_point deadline) {
  return std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()),
                  std::chrono::milliseconds(0));
}

std::string nameOf(std::string_view assignment) {
  return std::string(assignment.substr(0, assignment.find('=')));
}

}  // namespace

std::vector<std::string> environmentFor(const ChildOptions& options) {
  std::vector<std::string> env;
  if (options.inheritEnvironment) {
    const auto listed = [](const std::vector<std::string>& names, const std::string& name) {
      return std::any_of(names.begin(), names.end(),
                         [&](const std::string& n) { return nameOf(n) == name; });
    };
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string name = nameOf(*e);
      if (!listed(options.unset, name) && !listed(options.environment, name)) env.emplace_back(*e);
    }
  }
  env.insert(env.end(), options.environment.begin(), options.environment.end());
  return env;
}

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// The program's file as execve needs it: argv[0] itself when it has a slash,
// else the first executable of that name in the test's PATH.
std::string programPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return name;
    dirs.remove_prefix(colon + 1);
  }
}

// A descriptor that is closed once, by its owner.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    reset();
    fd_ = std::exchange(other.fd_, -1);
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A close-on-exec copy of `fd` numbered from kFirstSourceDescriptor up.
Descriptor sourceCopy(int fd) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, kFirstSourceDescriptor);
  if (copy < 0) fail("cannot copy descriptor " + std::to_string(fd));
  return Descriptor(copy);
}

// One standard stream as the child is to get it: what to open, or which
// source to duplicate onto it.
struct StreamSetUp {
  Stream::Kind kind = Stream::Kind::null;
  std::string path;  // null, file, terminal
  int flags = 0;
  Descriptor source;  // descriptor, pipe: the child's end
};

// The child's side of the standard streams, and the test's ends of the pipes.
struct StreamPlan {
  std::array<StreamSetUp, 3> streams;
  std::array<Descriptor, 3> testEnds;  // input: the writing end; output, error: reading ends
  Descriptor passed;
  bool terminal = false;

  explicit StreamPlan(const ChildOptions& options) {
    const Stream* given[3] = {&options.input, &options.output, &options.error};
    for (int i = 0; i < 3; ++i) {
      const Stream& s = *given[i];
      StreamSetUp& up = streams[static_cast<std::size_t>(i)];
      up.kind = s.kind;
      switch (s.kind) {
        case Stream::Kind::null:
          up.path = "/dev/null";
          up.flags = i == 0 ? O_RDONLY : O_WRONLY;
          break;
        case Stream::Kind::file:
          up.path = s.path;
          up.flags = s.flags;
          break;
        case Stream::Kind::terminal:
          up.path = s.path;
          up.flags = O_RDWR;
          terminal = true;
          break;
        case Stream::Kind::descriptor:
          up.source = sourceCopy(s.fd);
          break;
        case Stream::Kind::pipe: {
          int ends[2];
          if (pipe2(ends, O_CLOEXEC) != 0) fail("pipe2");
          Descriptor read(ends[0]);
          Descriptor write(ends[1]);
          Descriptor& child = i == 0 ? read : write;
          Descriptor& test = i == 0 ? write : read;
          up.source = sourceCopy(child.get());
          testEnds[static_cast<std::size_t>(i)] = sourceCopy(test.get());
          break;
        }
        case Stream::Kind::output:
          if (i != 2) throw std::invalid_argument("only standard error can be standard output");
          break;
        case Stream::Kind::closed:
        case Stream::Kind::inherited:
          break;
      }
    }
    if (options.passDescriptor >= 0) passed = sourceCopy(options.passDescriptor);
  }

  // The standard stream that opened the terminal first, where later ones
  // take theirs from; -1 before it.
  int firstTerminal(int before) const {
    for (int i = 0; i < before; ++i) {
      if (streams[static_cast<std::size_t>(i)].kind == Stream::Kind::terminal) return i;
    }
    return -1;
  }

  // In the child, between fork and exec: only calls safe there. False (and
  // errno) when one failed.
  bool setUpInChild() const {
    for (int i = 0; i < 3; ++i) {
      const StreamSetUp& up = streams[static_cast<std::size_t>(i)];
      switch (up.kind) {
        case Stream::Kind::null:
        case Stream::Kind::file:
        case Stream::Kind::terminal: {
          if (up.kind == Stream::Kind::terminal && firstTerminal(i) >= 0) {
            if (dup2(firstTerminal(i), i) < 0) return false;
            break;
          }
          const int fd = open(up.path.c_str(), up.flags, 0600);
          if (fd < 0) return false;
          if (fd != i && (dup2(fd, i) < 0 || close(fd) < 0)) return false;
          break;
        }
        case Stream::Kind::descriptor:
        case Stream::Kind::pipe:
          if (dup2(up.source.get(), i) < 0) return false;
          break;
        case Stream::Kind::output:
          if (dup2(1, 2) < 0) return false;
          break;
        case Stream::Kind::closed:
          close(i);
          break;
        case Stream::Kind::inherited:
          break;
      }
    }
    return passed.get() < 0 || dup2(passed.get(), 3) >= 0;
  }

  // The same as posix_spawn's file actions.
  void addTo(posix_spawn_file_actions_t* actions) const {
    for (int i = 0; i < 3; ++i) {
      const StreamSetUp& up = streams[static_cast<std::size_t>(i)];
      switch (up.kind) {
        case Stream::Kind::null:
        case Stream::Kind::file:
        case Stream::Kind::terminal:
          if (up.kind == Stream::Kind::terminal && firstTerminal(i) >= 0) {
            posix_spawn_file_actions_adddup2(actions, firstTerminal(i), i);
          } else {
            posix_spawn_file_actions_addopen(actions, i, up.path.c_str(), up.flags, 0600);
          }
          break;
        case Stream::Kind::descriptor:
        case Stream::Kind::pipe:
          posix_spawn_file_actions_adddup2(actions, up.source.get(), i);
          break;
        case Stream::Kind::output:
          posix_spawn_file_actions_adddup2(actions, 1, 2);
          break;
        case Stream::Kind::closed:
          posix_spawn_file_actions_addclose(actions, i);
          break;
        case Stream::Kind::inherited:
          break;
      }
    }
    if (passed.get() >= 0) posix_spawn_file_actions_adddup2(actions, passed.get(), 3);
    // Nothing else of the test's: what the child holds is its own.
    posix_spawn_file_actions_addclosefrom_np(actions, passed.get() >= 0 ? 4 : 3);
  }
};

// Every signal but the two that cannot be caught.
sigset_t everySignal() {
  sigset_t all;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  return all;
}

// In a forked child: each signal at its default action, or ignored, and
// none blocked.
void resetSignalsInChild(const std::vector<int>& ignored) {
  for (int s = 1; s < NSIG; ++s) {
    if (s == SIGKILL || s == SIGSTOP) continue;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int i : ignored) {
      if (i == s) action.sa_handler = SIG_IGN;
    }
    sigaction(s, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The VmHWM line of /proc/PID/status, in KiB.
std::optional<long> highWaterKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

// Writes all of `bytes` to `fd`, SIGPIPE kept from the test: false when the
// reader has gone.
bool writeWithoutSigpipe(int fd, std::string_view bytes, const std::function<void()>& meanwhile) {
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  bool written = true;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      meanwhile();
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      written = false;
      break;
    }
  }
  if (!written) {
    // Take the SIGPIPE this thread was sent, if it was, before unblocking.
    const timespec none{0, 0};
    sigtimedwait(&pipeSignal, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return written;
}

}  // namespace

Stream Stream::readFrom(std::string path) {
  return of(Kind::file, std::move(path), O_RDONLY);
}
Stream Stream::writeTo(std::string path) {
  return of(Kind::file, std::move(path), O_WRONLY | O_CREAT | O_TRUNC);
}
Stream Stream::appendTo(std::string path) {
  return of(Kind::file, std::move(path), O_WRONLY | O_CREAT | O_APPEND);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
  if (argv.empty()) throw std::invalid_argument("ChildProcess: no program");
  start(&argv, nullptr, options);
}

ChildProcess::ChildProcess(const std::function<int()>& body, const ChildOptions& options) {
  start(nullptr, &body, options);
}

void ChildProcess::start(const std::vector<std::string>* argv, const std::function<int()>* body,
                         const ChildOptions& options) {
  StreamPlan plan(options);
  const bool session = options.newSession || plan.terminal;
  const bool needsFork = body != nullptr || options.fileSizeLimit ||
                         !options.ignoredSignals.empty() || options.measurePeakMemory;
  std::vector<std::string> args = argv != nullptr ? *argv : std::vector<std::string>{};
  std::vector<std::string> env = environmentFor(options);
  std::vector<char*> argp = pointers(args);
  std::vector<char*> envp = pointers(env);

  if (!needsFork) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    plan.addTo(&actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    const sigset_t all = everySignal();
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (session) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);
    startedAt_ = Clock::now();
    const int error = posix_spawnp(&pid_, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
      pid_ = -1;
      fail("cannot start " + args[0], error);
    }
  } else {
    const std::string path = argv != nullptr ? programPath(args[0]) : std::string();
    // The errno of a failed exec; closed by a successful one.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) fail("pipe2");
    Descriptor reportRead = sourceCopy(Descriptor(report[0]).get());
    Descriptor reportWrite = sourceCopy(Descriptor(report[1]).get());
    const std::optional<rlim_t> limit = options.fileSizeLimit;
    const bool traced = options.measurePeakMemory;
    // The child starts with nothing of the test's buffered output to write
    // again.
    std::fflush(nullptr);
    startedAt_ = Clock::now();
    pid_ = fork();
    if (pid_ < 0) fail("fork");
    if (pid_ == 0) {
      // The child: only what is safe between fork and exec, unless it runs
      // the test's function.
      resetSignalsInChild(options.ignoredSignals);
      bool ok = (!session || setsid() >= 0) && plan.setUpInChild();
      if (ok && body != nullptr) {
        close(reportWrite.get());
        const int status = (*body)();
        std::fflush(nullptr);
        _exit(status);
      }
      if (ok && limit) {
        const rlimit size{*limit, *limit};
        ok = setrlimit(RLIMIT_FSIZE, &size) == 0;
      }
      if (ok && traced) ok = ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0;
      if (ok) {
        // Nothing else of the test's, but the report, closed by the exec.
        const auto first = static_cast<unsigned>(plan.passed.get() >= 0 ? 4 : 3);
        const auto kept = static_cast<unsigned>(reportWrite.get());
        close_range(first, kept - 1, 0);
        close_range(kept + 1, ~0U, 0);
        execve(path.c_str(), argp.data(), envp.data());
      }
      const int error = errno;
      [[maybe_unused]] const ssize_t n = ::write(reportWrite.get(), &error, sizeof error);
      _exit(127);
    }
    reportWrite.reset();
    if (body == nullptr) {
      int error = 0;
      ssize_t n = 0;
      while ((n = read(reportRead.get(), &error, sizeof error)) < 0 && errno == EINTR) {
      }
      if (n > 0) {
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        fail("cannot start " + args[0], error);
      }
    }
    if (traced) {
      // Stopped at its exec: from now on its end stops it once more.
      int status = 0;
      if (waitpid(pid_, &status, __WALL) != pid_ || !WIFSTOPPED(status)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, __WALL);
        pid_ = -1;
        throw std::runtime_error("cannot trace " + args[0]);
      }
      ptrace(PTRACE_SETOPTIONS, pid_, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
      ptrace(PTRACE_CONT, pid_, nullptr, 0);
      traced_ = true;
    }
  }
  inputFd_ = plan.testEnds[0].release();
  outputFd_ = plan.testEnds[1].release();
  errorFd_ = plan.testEnds[2].release();
  if (inputFd_ >= 0) fcntl(inputFd_, F_SETFL, fcntl(inputFd_, F_GETFL) | O_NONBLOCK);
  processFd_ = openProcessFd(pid_);
  if (processFd_ < 0) {
    const int error = errno;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, __WALL);
    waitStatus_ = 128 + SIGKILL;
    fail("pidfd_open", error);
  }
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      startedAt_(other.startedAt_),
      processFd_(std::exchange(other.processFd_, -1)),
      inputFd_(std::exchange(other.inputFd_, -1)),
      outputFd_(std::exchange(other.outputFd_, -1)),
      errorFd_(std::exchange(other.errorFd_, -1)),
      traced_(other.traced_),
      output_(std::move(other.output_)),
      errors_(std::move(other.errors_)),
      lineStart_(other.lineStart_),
      waitStatus_(other.waitStatus_),
      peakKiB_(other.peakKiB_) {}

ChildProcess::~ChildProcess() {
  terminate();
  for (const int fd : {processFd_, inputFd_, outputFd_, errorFd_}) {
    if (fd >= 0) close(fd);
  }
}

void ChildProcess::sendInput(std::string_view bytes, bool close) {
  if (inputFd_ < 0) throw std::logic_error("the child's input is no pipe of the test's");
  const bool written = writeWithoutSigpipe(inputFd_, bytes, [&] {
    // The child is not reading yet: keep its output flowing meanwhile.
    pollfd p{inputFd_, POLLOUT, 0};
    if (!pump(0ms)) poll(&p, 1, 10);
  });
  if (close || !written) closeInput();
}

void ChildProcess::closeInput() {
  if (inputFd_ >= 0) ::close(inputFd_);
  inputFd_ = -1;
}

void ChildProcess::closeOutput() {
  if (outputFd_ >= 0) ::close(outputFd_);
  outputFd_ = -1;
}

bool ChildProcess::readFrom(int& fd, std::string& into) {
  char chunk[65536];
  const ssize_t n = read(fd, chunk, sizeof chunk);
  if (n > 0) {
    into.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  close(fd);  // ended: every writer has closed it
  fd = -1;
  return false;
}

bool ChildProcess::pump(std::chrono::milliseconds timeout) {
  pollfd p[2] = {{outputFd_, POLLIN, 0}, {errorFd_, POLLIN, 0}};
  if (outputFd_ < 0 && errorFd_ < 0) return false;
  const int ready = poll(p, 2, static_cast<int>(timeout.count()));
  if (ready <= 0) return false;
  bool read = false;
  if (p[0].revents != 0) read = readFrom(outputFd_, output_) || read;
  if (p[1].revents != 0) read = readFrom(errorFd_, errors_) || read;
  return read;
}

bool ChildProcess::waitForIn(const std::string& in, std::string_view text,
                             std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (in.find(text) == std::string::npos) {
    if (Clock::now() >= deadline || (outputFd_ < 0 && errorFd_ < 0)) return false;
    pump(leftUntil(deadline));
  }
  return true;
}

bool ChildProcess::waitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
  return waitForIn(output_, text, timeout);
}

bool ChildProcess::waitForErrors(std::string_view text, std::chrono::milliseconds timeout) {
  return waitForIn(errors_, text, timeout);
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const std::size_t end = output_.find('\n', lineStart_);
    if (end != std::string::npos) {
      std::string line = output_.substr(lineStart_, end - lineStart_);
      lineStart_ = end + 1;
      return line;
    }
    if (outputFd_ < 0) {
      // The output has ended: what is left is its last, unfinished line.
      if (lineStart_ >= output_.size()) return std::nullopt;
      std::string line = output_.substr(lineStart_);
      lineStart_ = output_.size();
      return line;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    pump(leftUntil(deadline));
  }
}

void ChildProcess::reaped(int waitStatus) {
  waitStatus_ = waitStatus;
  // What the pipes still hold (a child of its own may keep them open: only
  // what is there now).
  while (pump(0ms)) {
  }
}

// A traced child's next event: its stops are passed on, its exit's stop
// gives its peak memory. Whether there was one.
bool ChildProcess::traceStep() {
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG | __WALL) != pid_) return false;
  if (WIFEXITED(status) || WIFSIGNALED(status)) {
    reaped(status);
  } else if (WIFSTOPPED(status)) {
    int pass = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peakKiB_ = highWaterKiB(pid_);
    } else {
      pass = WSTOPSIG(status);  // a signal of its own: handed on
    }
    ptrace(PTRACE_CONT, pid_, nullptr, pass);
  }
  return true;
}

bool ChildProcess::reapIfEnded() {
  if (waitStatus_) return true;
  if (traced_) {
    while (traceStep() && !waitStatus_) {
    }
    return waitStatus_.has_value();
  }
  int status = 0;
  pid_t r = 0;
  while ((r = waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (r == pid_) reaped(status);
  return waitStatus_.has_value();
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = Clock::now() + timeout;
  while (!reapIfEnded()) {
    if (Clock::now() >= deadline) return std::nullopt;
    if (traced_) {
      // Its stops come through waitpid alone: look again in a moment.
      pollfd p{outputFd_, POLLIN, 0};
      if (!pump(0ms)) poll(outputFd_ >= 0 ? &p : nullptr, outputFd_ >= 0 ? 1 : 0, 1);
      continue;
    }
    pollfd p[3] = {{processFd_, POLLIN, 0}, {outputFd_, POLLIN, 0}, {errorFd_, POLLIN, 0}};
    const int ready = poll(p, 3, static_cast<int>(leftUntil(deadline).count()));
    if (ready < 0 && errno != EINTR) fail("poll");
    if (ready > 0 && (p[1].revents != 0 || p[2].revents != 0)) pump(0ms);
  }
  return statusOf(*waitStatus_);
}

bool ChildProcess::running() {
  return pid_ > 0 && !reapIfEnded();
}

bool ChildProcess::stopped() const {
  if (pid_ <= 0 || waitStatus_) return false;
  // The state letter follows the parenthesised command name in /proc/pid/stat.
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  const std::string text{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
  const std::size_t at = text.rfind(')');
  return at != std::string::npos && at + 2 < text.size() && text[at + 2] == 'T';
}

bool ChildProcess::waitForStop(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!stopped()) {
    if (!running() || Clock::now() >= deadline) return false;
    // The kernel tells a stop only to waitpid: look again in a moment, or at
    // once when it ends instead.
    pollfd p{processFd_, POLLIN, 0};
    poll(&p, 1, 5);
  }
  return true;
}

void ChildProcess::signal(int number) {
  if (processFd_ >= 0 && !waitStatus_) signalProcess(processFd_, number);
}

void ChildProcess::terminate(std::chrono::milliseconds grace) {
  if (pid_ <= 0 || processFd_ < 0 || reapIfEnded()) return;
  signalProcess(processFd_, SIGTERM);
  if (stopped()) signalProcess(processFd_, SIGCONT);
  if (!wait(grace)) {
    signalProcess(processFd_, SIGKILL);
    wait(grace);
  }
}

int statusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

std::string describeWaitStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) {
    return "killed by signal " + std::to_string(WTERMSIG(waitStatus)) + " (" +
           strsignal(WTERMSIG(waitStatus)) + ")";
  }
  return "wait status " + std::to_string(waitStatus);
}

RunResult runProgram(const std::vector<std::string>& argv, ChildOptions options,
                     std::chrono::milliseconds timeout) {
  options.output = Stream::pipe();
  ChildProcess child(argv, options);
  RunResult result;
  const std::optional<int> status = child.wait(timeout);
  if (!status) child.terminate(0ms);
  // The output of a child that ended may still be held by one of its own.
  while (child.pump(0ms)) {
  }
  result.status = status.value_or(-1);
  result.output = child.output();
  result.errors = child.errors();
  return result;
}

}  // namespace vornellumbrik::test
