// A batch run of the binary on a held input pipe.
#include "e2e/support/held_batch_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace vornellumbrik::test {
namespace {

// The signals whose actions the run starts with at their defaults, whatever
// the test's (a shell starts background jobs with some of them ignored).
constexpr int kDefaultSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                                   SIGUSR1, SIGUSR2, SIGALRM, SIGPROF, SIGVTALRM,
                                   SIGXCPU, SIGXFSZ, SIGPWR,  SIGPOLL, SIGSTKFLT};

}  // namespace

HeldBatchRun::HeldBatchRun(std::vector<std::string> environment) {
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  }
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  // Nothing else of the test's: what the run holds is its own.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : kDefaultSignals) sigaddset(&defaults, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&defaults, s);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char binary[] = VORNELLUMBRIK_BINARY;
  char* argv[] = {binary, nullptr};
  const int spawned = posix_spawn(&pid_, binary, &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(in[0]);
  close(out[1]);
  input_ = in[1];
  outputFd_ = out[0];
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(spawned));
  }
}

HeldBatchRun::~HeldBatchRun() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (input_ >= 0) close(input_);
  close(outputFd_);
}

bool HeldBatchRun::readSome(int timeoutMs) {
  pollfd p{outputFd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(outputFd_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool HeldBatchRun::waitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (output_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    readSome(10);
  }
  return true;
}

void HeldBatchRun::answer(std::string_view answers) {
  if (write(input_, answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) {
    throw std::runtime_error("cannot write the answers");
  }
  close(input_);
  input_ = -1;
}

void HeldBatchRun::signal(int number) {
  kill(pid_, number);
}

std::optional<int> HeldBatchRun::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!status_ && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
    } else {
      readSome(10);
    }
  }
  while (status_ && readSome(0)) {
  }
  return status_;
}

}  // namespace vornellumbrik::test
