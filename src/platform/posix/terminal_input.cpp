// The keyboard of a real terminal: its reader thread, and the queries and
// protocol switches it sends.
#include "platform/posix/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "platform/posix/terminal_sequences.h"
#include "platform/posix/write_fully.h"

namespace vornellumbrik::platform {
namespace {

namespace seq = sequences;

// CSI > flags u: the flags asked for put in force.
std::string pushKeyboardProtocol() {
  std::string push(seq::kPushKeyboardProtocol);
  push += std::to_string(TerminalInput::kProtocolFlags);
  push += seq::kKeyboardProtocolFinal;
  return push;
}

}  // namespace

OpenResult<TerminalInput> TerminalInput::open(int ttyFd, Doorbell& doorbell,
                                              const TerminalTraits& traits,
                                              TerminalGiveBack* giveBack) {
  // What can fail comes before anything the terminal would see.
  OpenResult<WakeChannel> wake = WakeChannel::open();
  if (!wake) return OpenResult<TerminalInput>::refused(wake.refusal());
  OpenResult<RawMode> rawMode = RawMode::enter(ttyFd);
  if (!rawMode) return OpenResult<TerminalInput>::refused(rawMode.refusal());
  OpenResult<TerminalInput> input = assemble<TerminalInput>([&] {
    return std::unique_ptr<TerminalInput>(new TerminalInput(
        ttyFd, doorbell, std::move(rawMode).take(), std::move(wake).take(), traits, giveBack));
  });
  if (input) input->askAtStart();
  return input;
}

TerminalInput::TerminalInput(int ttyFd, Doorbell& doorbell, std::unique_ptr<RawMode> rawMode,
                             std::unique_ptr<WakeChannel> wake, const TerminalTraits& traits,
                             TerminalGiveBack* giveBack)
    : tty_(ttyFd),
      ownGiveBack_(giveBack != nullptr ? nullptr
                                       : std::make_unique<TerminalGiveBack>(traits.linuxConsole)),
      giveBack_(giveBack != nullptr ? *giveBack : *ownGiveBack_),
      asksStrings_(!traits.linuxConsole),
      mouseReporting_(traits.wheelTypesKeys),
      keys_(doorbell),
      rawMode_(std::move(rawMode)),
      wake_(std::move(wake)),
      decoder_(rawMode_->original().c_cc[VERASE] == 0x08 ? std::uint8_t{0x08} : std::uint8_t{0x7F},
               traits.charset, traits.keys) {
  giveBack_.rawModeTaken(tty_, rawMode_->original());
  try {
    reader_ = std::thread([this] { readerLoop(); });
  } catch (...) {
    giveBack_.rawModeGivenBack();
    throw;
  }
}

TerminalInput::~TerminalInput() {
  close();
}

void TerminalInput::send(std::string_view sequence) {
  // A terminal that can no longer be written answers nothing: the waits for
  // its answers time out, and the screen, which writes to it too, reports
  // the failure.
  static_cast<void>(writeFully(tty_, sequence));
}

void TerminalInput::askAtStart() {
  // One write: a terminal answers in order, the cursor's shape and colour
  // where it knows them, the keyboard protocol's flags where it knows that,
  // and then the device attributes, which every terminal answers.
  std::string queries;
  if (asksStrings_) {
    queries += seq::kQueryCursorShape;
    queries += seq::kQueryCursorColour;
  }
  queries += seq::kQueryKeyboardProtocol;
  queries += seq::kQueryDeviceAttributes;
  if (mouseReporting_) {
    std::lock_guard lock(mutex_);
    queries += seq::kMouseReportsOn;
    giveBack_.mouseReports(true);
  }
  send(queries);
}

// What the keyboard side changed on the terminal, given back (for a stop or
// the end): the mouse reports off and the keyboard protocol popped.
void TerminalInput::giveBackKeyboard() {
  std::string out;
  giveBack_.appendKeyboard(out);
  if (!out.empty()) send(out);
  giveBack_.mouseReports(false);
  giveBack_.keyboardProtocol(false);
}

// And taken again after a stop.
void TerminalInput::takeKeyboardAgain() {
  std::string out;
  if (protocolActive_) {
    out += pushKeyboardProtocol();
    giveBack_.keyboardProtocol(true);
  }
  if (mouseReporting_) {
    out += seq::kMouseReportsOn;
    giveBack_.mouseReports(true);
  }
  if (!out.empty()) send(out);
}

// On the reader thread: the terminal's answer to a keyboard protocol query.
// The first one says that it knows the protocol: the flags asked for are
// pushed, and it is asked again what is now in effect, as a terminal may
// take only some flags. Until that second answer, releases count as reported.
void TerminalInput::takeProtocolFlags(int flags) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  if (flagsAnswered_) {
    flagsConfirmed_ = true;
    reportsReleases_ = (flags & 2) != 0;
  } else {
    flagsAnswered_ = true;
    reportsReleases_ = true;
    protocolActive_ = true;
    // While the terminal is handed back for a stop, resume() pushes them.
    if (!suspended_) {
      std::string push = pushKeyboardProtocol();
      push += seq::kQueryKeyboardProtocol;
      send(push);
      giveBack_.keyboardProtocol(true);
    }
  }
  answered_.notify_all();
}

bool TerminalInput::waitForAnswers(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return answered_.wait_for(lock, timeout, [this] {
    return attributesAnswered_ && (!flagsAnswered_ || flagsConfirmed_);
  });
}

std::optional<std::pair<int, int>> TerminalInput::queryCursorPosition(
    std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (closed_) return std::nullopt;
  cursorAnswer_.reset();
  expectingCursor_ = true;
  wakeReader();  // the decoder learns of the expected answer before it comes
  send(seq::kQueryCursorPosition);
  answered_.wait_for(lock, timeout, [this] { return cursorAnswer_.has_value(); });
  expectingCursor_ = false;
  return cursorAnswer_;
}

void TerminalInput::suspend() {
  std::lock_guard lock(mutex_);
  if (closed_ || suspended_) return;
  suspended_ = true;
  readingPaused_ = true;
  wakeReader();
  giveBackKeyboard();
  rawMode_->restore();
  giveBack_.rawModeGivenBack();
  giveBack_.handedBack(true);
}

void TerminalInput::resume() {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  // Also after a stop we did not see coming (SIGSTOP): the shell may have
  // changed the modes meanwhile.
  rawMode_->reapply();
  giveBack_.rawModeTaken(tty_, rawMode_->original());
  if (suspended_) takeKeyboardAgain();
  giveBack_.handedBack(false);
  suspended_ = false;
  readingPaused_ = false;
  wakeReader();
}

void TerminalInput::close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
  }
  stopping_ = true;
  wakeReader();
  if (reader_.joinable()) reader_.join();
  {
    std::lock_guard lock(mutex_);
    if (!suspended_) giveBackKeyboard();
    protocolActive_ = false;
    rawMode_->restore();
    giveBack_.rawModeGivenBack();
    giveBack_.handedBack(true);
  }
}

void TerminalInput::wakeReader() {
  wake_->wake();
}

void TerminalInput::readerLoop() {
  std::array<std::uint8_t, 4096> bytes{};
  std::vector<TerminalToken> events;
  bool ttyOpen = true;
  while (!stopping_) {
    const bool reading = ttyOpen && !readingPaused_;
    std::array<pollfd, 2> fds{pollfd{wake_->fd(), POLLIN, 0},
                              pollfd{reading ? tty_ : -1, POLLIN, 0}};
    const TerminalDecoder::Partial partial = decoder_.partial();
    const std::chrono::milliseconds wait =
        partial == TerminalDecoder::Partial::escape ? kEscapeTimeout : kSequenceTimeout;
    const int timeout =
        partial == TerminalDecoder::Partial::none ? -1 : static_cast<int>(wait.count());
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    decoder_.expectCursorReport(expectingCursor_);
    decoder_.setReportsReleases(reportsReleases_);
    if (ready == 0) {
      decoder_.flush(events);  // the escape timeout: decode what is kept
      dispatch(events);
      continue;
    }
    if ((fds[0].revents & POLLIN) != 0) wake_->drain();
    if ((fds[1].revents & POLLIN) != 0) {
      const ssize_t n = ::read(tty_, bytes.data(), bytes.size());
      if (n > 0) {
        decoder_.feed({bytes.data(), static_cast<std::size_t>(n)}, events);
        dispatch(events);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        ttyOpen = false;  // hung up: nothing more will come
      }
    } else if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      ttyOpen = false;
    }
  }
}

void TerminalInput::dispatch(std::vector<TerminalToken>& events) {
  // Of the cursor reports that come together, the last answers the query: the
  // terminal answers in order, and one before it is a late answer to a query
  // that was given up.
  std::optional<std::pair<int, int>> report;
  for (const TerminalToken& e : events) {
    switch (e.kind) {
      case TerminalToken::Kind::key:
        keys_.deliver(e.key);
        break;
      case TerminalToken::Kind::cursorReport:
        report = std::pair{e.row, e.column};
        break;
      case TerminalToken::Kind::keyboardFlags:
        takeProtocolFlags(e.flags);
        break;
      case TerminalToken::Kind::cursorShape:
        giveBack_.cursorShapeFound(e.shape);
        break;
      case TerminalToken::Kind::cursorColour:
        giveBack_.cursorColourFound(e.colour);
        break;
      case TerminalToken::Kind::deviceAttributes: {
        std::lock_guard lock(mutex_);
        attributesAnswered_ = true;
        answered_.notify_all();
        break;
      }
    }
  }
  events.clear();
  if (report) {
    std::lock_guard lock(mutex_);
    if (expectingCursor_) cursorAnswer_ = report;
    expectingCursor_ = false;
    answered_.notify_all();
  }
}

}  // namespace vornellumbrik::platform
