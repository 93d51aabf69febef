// The dialogue's only way to read the keyboard: a prompt, one edited entry line,
// converted to one single-precision number; anything that is not exactly one
// number is answered with "Redo from start" and asked again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/entry_keys.h"
#include "console/key_watcher.h"
#include "platform/doorbell.h"
#include "platform/keyboard.h"
#include "platform/standard_streams.h"

namespace vornellumbrik {

// The state of the line being edited; reset at the start of every entry.
struct EntryLine {
  static constexpr std::uint16_t kCapacity = 255;
  std::array<std::uint8_t, kCapacity + 1> text{};  // always followed by a zero byte
  std::uint16_t length = 0;
  std::uint16_t cursor = 0;
  bool insertMode = false;
  std::array<std::uint8_t, 16> pending{};
  std::uint8_t pendingCount = 0;
  bool finished = false;
  std::uint16_t markCursor = 0;
  std::uint16_t markFrom = 0;
  std::uint16_t markLength = 0;

  std::string_view view() const { return {reinterpret_cast<const char*>(text.data()), length}; }
};

class LineInput {
 public:
  LineInput(Console& console, platform::Keyboard& keyboard, platform::StandardStreams& streams,
            KeyWatcher& keyWatcher, platform::Doorbell& doorbell);

  // The prompt, "? " when asked for, one accepted number.
  float inputNumber(Text prompt, bool showQuestionMark);
  // The line editor; the entry starts at the console cursor.
  std::string_view readEntryLine();

 private:
  Console& console_;
  platform::Keyboard& keyboard_;
  platform::StandardStreams& streams_;
  KeyWatcher& keyWatcher_;
  platform::Doorbell& doorbell_;
  EntryLine entry_;
  // Redirected input: the last byte read was a CR, so an LF right after it
  // ends nothing (CR LF is one line end). Kept from one entry to the next.
  bool afterCarriageReturn_ = false;

  std::optional<float> accept(std::string_view entry) const;
  platform::KeyPress waitForKey();
  std::optional<KeyEvent> nextEvent();
  void carryOut(EditKey key);
  void addPending(std::uint8_t character);
  void putPending();
  void putRun(const std::uint8_t* characters, std::uint16_t n);
  void takeMarks();
  void removeAt(std::uint16_t index);
  void redraw();
  void rewriteToEnd();
  void stepBack(int cells);
  void rightEdge();
  void stepLeft();
  void stepRight();
  void moveToEnd();
  void finishEntry();
  bool bothRedirected() const;
};

}  // namespace vornellumbrik
