// Turns the bytes a terminal sends into PC key events: UTF-8 text, control
// bytes, the escape sequences of xterm, VT220, rxvt and the Linux console, the
// progressive keyboard protocol (CSI u), the sequences of the terminal in use
// (its terminfo entry's keys, st's editing keys), and the terminal's answers
// to our queries (cursor report, device attributes, keyboard-protocol flags,
// the cursor's shape and colour). What is no key (other strings, mouse
// reports, unknown sequences of any length) is skipped whole.
//
// Push-based and pure: feed() takes whatever bytes arrived and never blocks;
// bytes that may still be the start of a longer sequence are kept in the
// object. The caller owns the timeouts: when no more bytes came in time it
// calls flush(), which decodes the kept bytes as they stand (a lone ESC is
// the Esc key). partial() says which wait applies: a short one for a lone
// ESC, which may be the Esc key, and a longer one for a sequence, a string
// or a character that has begun, whose rest a slow link may bring late.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "charset/terminal_charset.h"
#include "platform/keyboard.h"
#include "platform/pc/pc_keyboard.h"
#include "platform/posix/terminal_key_sequences.h"

namespace vornellumbrik::platform {

// What the decoder makes of the bytes: a key event, or one of the
// terminal's answers.
struct TerminalToken {
  enum class Kind : std::uint8_t {
    key,               // a key press or release
    cursorReport,      // CSI row ; column R, while a report was expected
    deviceAttributes,  // CSI ? ... c, the answer to CSI c
    keyboardFlags,     // CSI ? flags u, the answer to CSI ? u
    cursorShape,       // DCS 1 $ r n SP q ST, the answer to DECRQSS for DECSCUSR
    cursorColour,      // OSC 12 ; colour ST, the answer to OSC 12 ; ?
  };
  Kind kind = Kind::key;
  pc::KeyDelivery key;   // key
  int row = 0;           // cursorReport
  int column = 0;        // cursorReport
  int flags = 0;         // keyboardFlags
  int shape = 0;         // cursorShape: DECSCUSR's parameter
  std::string colour{};  // cursorColour: the colour as the terminal wrote it
};

class TerminalDecoder {
 public:
  // The byte of the terminal's Backspace key, taken from its erase
  // character: 7Fh on nearly every terminal, 08h where it was set up so.
  // Both bytes delete whatever it is: 7Fh is the Backspace key (a login
  // script's `stty erase ^H` does not change what the key sends), and 08h is
  // Ctrl+H, which the PC takes as Backspace. The erase character only says
  // which key the watcher sees for 08h: Backspace, or H with Ctrl.
  // Ctrl+Backspace is known only through the keyboard protocol (CSI u).
  //
  // Typed text is in `charset`: UTF-8, or one byte a character in an 8-bit
  // set (where a byte that is no character is a Meta key, as a byte that
  // starts no UTF-8 sequence is in UTF-8).
  //
  // `terminalKeys` are the terminal's own sequences for PC keys, each taken
  // before what the built-in tables would make of it; only those that read
  // as one CSI or SS3 sequence are used.
  explicit TerminalDecoder(std::uint8_t backspaceByte = 0x7F,
                           TerminalCharset charset = TerminalCharset::utf8,
                           const std::vector<KeySequence>& terminalKeys = {});

  // Whether the terminal reports key releases (the CSI u protocol with event
  // types): otherwise every key press is followed at once by its release.
  void setReportsReleases(bool reports) { reportsReleases_ = reports; }

  // Decodes `bytes`, appending what they make to `out`.
  void feed(std::span<const std::uint8_t> bytes, std::vector<TerminalToken>& out);
  // No more bytes came in time: decodes the kept bytes as they stand.
  void flush(std::vector<TerminalToken>& out);
  // Whether bytes are kept, waiting for more or for the escape timeout.
  bool hasPartial() const { return !pending_.empty(); }
  std::size_t partialSize() const { return pending_.size(); }
  // What the kept bytes wait for: nothing; the rest of a lone ESC, which is
  // the Esc key when nothing follows soon; or the rest of a sequence, a
  // string or a character that has begun (ESC [, ESC O, ESC ], a UTF-8 lead
  // byte, ...), which is worth a longer wait.
  enum class Partial : std::uint8_t { none, escape, sequence };
  Partial partial() const;

  // While a cursor report is expected, CSI row ; column R is taken as one;
  // otherwise it is xterm's F3 with modifiers (CSI 1 ; m R). The expectation
  // lasts to the end of the bytes that bring a report: a terminal answers in
  // order, so a second report in them is the answer to the query now asked,
  // behind the late answer to one given up.
  void expectCursorReport(bool expected) { expectCursorReport_ = expected; }

  // The longest sequence kept; anything longer is not a sequence of ours and
  // is discarded whole as it comes, however long, up to its end. The escape
  // timeout does not cut it short (a terminal sends a sequence at once), but
  // an ESC alone at the timeout ends a string.
  static constexpr std::size_t kMaxSequence = 256;

 private:
  using Bytes = std::span<const std::uint8_t>;
  using Tokens = std::vector<TerminalToken>;
  struct Sequence;  // a CSI or SS3 sequence, read up to its final byte

  void decodePending(bool final, Tokens& out);

  // Each of these decodes one thing from the front of `in` and returns the
  // bytes it used: 0 when they may be the start of something longer (never
  // 0 when `final`, which says no more bytes will come in time).
  std::size_t decodeOne(Bytes in, bool final, Tokens& out);
  std::size_t plainKey(Bytes in, bool final, pc::Modifiers extra, Tokens& out);
  std::size_t text(Bytes in, bool final, pc::Modifiers extra, Tokens& out);
  std::size_t escape(Bytes in, bool final, Tokens& out);
  std::size_t controlSequence(Bytes in, bool final, Tokens& out);
  std::size_t linuxConsoleFunctionKey(Bytes in, bool final, Tokens& out);
  std::size_t mouseReport(Bytes in, bool final);
  std::size_t skipString(Bytes in, bool final, Tokens& out);
  void stringAnswer(std::uint8_t introducer, Bytes content, Tokens& out);
  const pc::KeyChord* terminalKey(Bytes sequence) const;
  std::size_t discard(Bytes in);

  // The kinds of sequence, once read whole.
  void ss3(const Sequence& s, Tokens& out);
  void csi(const Sequence& s, Tokens& out);
  bool answer(const Sequence& s, Tokens& out);
  void protocolKeyEvent(const Sequence& s, Tokens& out);
  void numberKey(const Sequence& s, Tokens& out);

  // What they make: a key press (followed by its release where the terminal
  // reports none), a release, or a key typed with Alt.
  void controlByte(std::uint8_t b, pc::Modifiers extra, Tokens& out);
  void emitKey(pc::Key key, pc::Modifiers mods, std::optional<std::uint8_t> typed, bool released,
               Tokens& out);
  void altKey(std::uint8_t c, Tokens& out);

  std::vector<KeySequence> terminalKeys_;
  std::vector<std::uint8_t> pending_;
  // A sequence or string too long to keep, whose rest is being discarded.
  enum class Discarding : std::uint8_t { nothing, controlSequence, string };
  Discarding discarding_ = Discarding::nothing;
  std::uint8_t backspaceByte_;
  TerminalCharset charset_;
  bool expectCursorReport_ = false;
  bool cursorReportTaken_ = false;  // in the bytes being decoded
  bool reportsReleases_ = false;
  // The modifier keys held (one bit each for left and right Shift, Ctrl and
  // Alt), as the CSI u modifier key events report them.
  std::uint8_t modifiersHeld_ = 0;
};

}  // namespace vornellumbrik::platform
