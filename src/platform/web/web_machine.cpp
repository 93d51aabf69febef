// The web machine wired together: the parts for the host the module runs
// in, the end told to the host, and the hand-back.
#include "platform/web/web_machine.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "numeric/program_stop.h"
#include "platform/pc/cell_screen.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/termination_relay.h"
#include "platform/web/web_doorbell.h"
#include "platform/web/web_host.h"
#include "platform/web/web_printer.h"
#include "platform/web/web_process.h"
#include "platform/web/web_streams.h"
#include "platform/web/web_tone.h"

namespace vornellumbrik::platform {
namespace {

WebMachine* gCurrent = nullptr;  // the host's calls come in through it

// A reader that went away, as the host names it.
constexpr const char* kReaderGone = "EPIPE";
// EX_IOERR of sysexits.h, as on POSIX, and 128 + SIGPIPE.
constexpr int kOutputErrorStatus = 74;
constexpr int kReaderGoneStatus = 128 + 13;

class WiredWeb final : public WebMachine {
 public:
  explicit WiredWeb(const WebOptions& options)
      : batch_(web::hostKind() == web::HostKind::batch),
        keys_(doorbell_),
        keysIn_(keys_),
        tone_(doorbell_),
        streams_(!batch_, options.outputCharset),
        process_(doorbell_) {
    if (batch_) {
      // The cell screen with nothing behind it: a batch run shows nothing.
      screen_ = std::make_unique<CellScreen>();
    } else {
      auto page = std::make_unique<WebScreen>(options.mode, [this] { tone_.beep(); });
      page_ = page.get();
      screen_ = std::move(page);
      doorbell_.addCompanion(*page_);
      doorbell_.addCompanion(page_->blinkTurns());
    }
    doorbell_.addCompanion(streams_);
    streams_.onWriteFailed([this] {
      if (outputClosed_) outputClosed_();
    });
  }

  Platform platform() override {
    return {*screen_, keys_, streams_, printer_, tone_, tone_, doorbell_, process_};
  }

  int run(const std::function<int()>& program) override {
    int status = 0;
    try {
      status = program();
    } catch (...) {
      web::ended(70, "The program has failed.");
      throw;
    }
    web::ended(status, endInWords(status));
    return status;
  }

  void onTermination(std::function<void(Termination)> handler) override {
    terminations_.setHandler(std::move(handler));
  }
  void onOutputClosed(std::function<void()> handler) override {
    outputClosed_ = std::move(handler);
  }
  int outputClosedStatus() const override {
    return outputLost() ? kOutputErrorStatus : kReaderGoneStatus;
  }
  bool outputLost() const override {
    const std::optional<std::string>& error = streams_.writeError();
    return error && *error != kReaderGone;
  }

  void close() override {
    if (closed_) return;
    closed_ = true;
    tone_.close();
    streams_.close();
    if (page_ != nullptr) page_->paintLast();
    printer_.finishJob();
    if (outputLost()) {
      web::sayError("vornellumbrik: write error on standard output: " + *streams_.writeError() +
                    "; the output is incomplete");
    }
  }

  void keyEvent(const WebKeyEvent& event) override { keysIn_.key(event); }
  void typed(char32_t character) override { keysIn_.type(character); }
  void breakPressed() override { keys_.deliverBreak(); }
  void tonePump() override { tone_.pump(); }
  void terminate(Termination termination) override { terminations_.request(termination); }

 private:
  const bool batch_;
  WebDoorbell doorbell_;
  KeyBuffer keys_;
  WebKeys keysIn_;
  WebTone tone_;
  WebStreams streams_;
  WebPrinter printer_;
  WebProcess process_;
  std::unique_ptr<TextScreen> screen_;
  WebScreen* page_ = nullptr;
  TerminationRelay terminations_{doorbell_};
  std::function<void()> outputClosed_;
  bool closed_ = false;
};

}  // namespace

WebMachine::WebMachine() {
  gCurrent = this;
}

WebMachine::~WebMachine() {
  if (gCurrent == this) gCurrent = nullptr;
}

WebMachine* WebMachine::current() {
  return gCurrent;
}

OpenResult<WebMachine> WebMachine::open(const WebOptions& options) {
  if (gCurrent != nullptr) return OpenResult<WebMachine>::refused("the machine is open already");
  return OpenResult<WebMachine>(std::make_unique<WiredWeb>(options));
}

std::string WebMachine::endInWords(int status) {
  if (status == 0) return "The calculation has ended.";
  if (status == 130) return "Stopped by Ctrl+Break (exit status 130).";
  const std::string_view text = errorText(static_cast<std::uint8_t>(status));
  if (status < 256 && text != errorText(0)) {
    return "Stopped by the run-time error " + std::to_string(status) + ", \"" + std::string(text) +
           "\" (exit status " + std::to_string(status) + ").";
  }
  return "Ended with exit status " + std::to_string(status) + ".";
}

}  // namespace vornellumbrik::platform
