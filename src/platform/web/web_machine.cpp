// The web machine wired together: the parts for the host the module runs
// in, the end told to the host, and the hand-back.
#include "platform/web/web_machine.h"

#include <exception>
#include <memory>
#include <string>

#include "numeric/program_stop.h"
#include "platform/pc/assembled_machine.h"
#include "platform/pc/cell_screen.h"
#include "platform/pc/key_buffer.h"
#include "platform/web/web_host.h"
#include "platform/web/web_services.h"
#include "platform/web/web_tone.h"

namespace vornellumbrik::platform {
namespace {

// Not owned: set by WebMachine's constructor and cleared by its destructor, it also tells open
// that a machine exists.
WebMachine* gCurrent = nullptr;  // the host's calls come in through it

class WiredWeb final : public AssembledMachine<WebMachine, WebServices> {
 public:
  WiredWeb(const WebOptions& options, bool batch, std::unique_ptr<WebServices> web)
      : AssembledMachine(std::move(web)),
        keys_(services().doorbell()),
        keysIn_(keys_),
        tone_(services().doorbell()) {
    WebDoorbell& doorbell = services().doorbell();
    if (batch) {
      // The cell screen with nothing behind it: a batch run shows nothing.
      screen_ = std::make_unique<CellScreen>();
    } else {
      // The screen's bell goes to tone_, which is declared before screen_ and so is built before
      // it and outlives it.
      auto page = std::make_unique<WebScreen>(options.mode, [this] { tone_.beep(); });
      // Kept before the move, as screen_ knows it only as a TextScreen and paintLast needs the
      // WebScreen.
      page_ = page.get();
      screen_ = std::move(page);
      doorbell.addCompanion(*page_);
    }
  }

  // Closed here, while the members still exist: in a base's destructor they would be gone and a
  // virtual call would no longer reach this handBack.
  ~WiredWeb() override { close(); }

  Platform platform() override {
    return {*screen_, keys_, services().streams(),  services().printer(),
            tone_,    tone_, services().doorbell(), services().process()};
  }

  // The host is told of the end once on either path. The normal report stands outside the try, so
  // an exception from it is not reported as the program's failure.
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

  void keyEvent(const WebKeyEvent& event) override { keysIn_.key(event); }
  void typed(char32_t character) override { keysIn_.type(character); }
  void breakPressed() override { keys_.deliverBreak(); }
  void tonePump() override { tone_.pump(); }
  void terminate(Termination termination) override { services().requests().terminate(termination); }

 private:
  // The tone is closed before the services are handed back. In a batch run page_ is null and there
  // is no last picture to paint.
  void handBack() override {
    tone_.close();
    services().handBack([this] {
      if (page_ != nullptr) page_->paintLast();
    });
  }

  // The order of these members matters: keysIn_ holds a reference to keys_, and the page's screen
  // calls tone_.
  KeyBuffer keys_;
  WebKeys keysIn_;
  WebTone tone_;
  std::unique_ptr<TextScreen> screen_;
  WebScreen* page_ = nullptr;
};

}  // namespace

// This runs before WiredWeb's members are built, so current() already gives the machine during
// their construction. If that throws, the destructor below clears the pointer again.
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
  const bool batch = web::hostKind() == web::HostKind::batch;
  OpenResult<WebServices> services = WebServices::open(!batch, options.outputCharset);
  if (!services) return OpenResult<WebMachine>::refused(services.refusal());
  // The services are moved into the machine, so this maker can be run only once.
  return assemble<WebMachine>(
      [&] { return std::make_unique<WiredWeb>(options, batch, std::move(services).take()); });
}

std::string WebMachine::endInWords(int status) {
  // Zero is dealt with first because errorText(0) serves below as the mark of a number without a
  // text of its own.
  if (status == 0) return "The calculation has ended.";
  if (status == 130) return "Stopped by Ctrl+Break (exit status 130).";
  const std::string_view text = errorText(static_cast<std::uint8_t>(status));
  // The cast above keeps only the low 8 bits, so larger statuses are ruled out here: 300 would
  // look up error 44, but is reported as "Ended with exit status 300."
  if (status < 256 && text != errorText(0)) {
    return "Stopped by the run-time error " + std::to_string(status) + ", \"" + std::string(text) +
           "\" (exit status " + std::to_string(status) + ").";
  }
  return "Ended with exit status " + std::to_string(status) + ".";
}

}  // namespace vornellumbrik::platform
