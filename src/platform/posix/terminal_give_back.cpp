// The sequences that give the terminal back, and the crash's record of them.
#include "platform/posix/terminal_give_back.h"

#include <algorithm>

#include "platform/posix/terminal_sequences.h"

namespace vornellumbrik::platform {

namespace seq = sequences;

TerminalGiveBack::~TerminalGiveBack() {
  std::lock_guard lock(mutex_);
  if (armed_) publishCrashRecord(nullptr);
}

void TerminalGiveBack::armForCrashes() {
  std::lock_guard lock(mutex_);
  armed_ = true;
  publish();
}

void TerminalGiveBack::cursorShapeFound(int shape) {
  std::lock_guard lock(mutex_);
  foundShape_ = shape;
  publish();
}

void TerminalGiveBack::cursorColourFound(const std::string& colour) {
  std::lock_guard lock(mutex_);
  foundColour_ = colour;
  publish();
}

void TerminalGiveBack::rawModeTaken(int fd, const termios& modes) {
  std::lock_guard lock(mutex_);
  fd_ = fd;
  modes_ = modes;
  raw_ = true;
  publish();
}

void TerminalGiveBack::rawModeGivenBack() {
  std::lock_guard lock(mutex_);
  raw_ = false;
  publish();
}

void TerminalGiveBack::drawn() {
  std::lock_guard lock(mutex_);
  if (drawn_) return;
  drawn_ = true;
  publish();
}

void TerminalGiveBack::cursorColourSet() {
  std::lock_guard lock(mutex_);
  if (colourSet_) return;
  colourSet_ = true;
  publish();
}

void TerminalGiveBack::mouseReports(bool on) {
  std::lock_guard lock(mutex_);
  mouse_ = on;
  publish();
}

void TerminalGiveBack::keyboardProtocol(bool pushed) {
  std::lock_guard lock(mutex_);
  protocol_ = pushed;
  publish();
}

void TerminalGiveBack::handedBack(bool back) {
  std::lock_guard lock(mutex_);
  handedBack_ = back;
  publish();
}

void TerminalGiveBack::appendCursor(std::string& out) const {
  std::lock_guard lock(mutex_);
  appendCursorLocked(out);
}

void TerminalGiveBack::appendKeyboard(std::string& out) const {
  std::lock_guard lock(mutex_);
  appendKeyboardLocked(out);
}

void TerminalGiveBack::appendCursorLocked(std::string& out) const {
  if (linuxConsole_) {
    out += seq::kLinuxCursorDefault;
  } else if (foundShape_) {
    out += seq::kCsi;
    out += std::to_string(*foundShape_);
    out += seq::kCursorShapeFinal;
  } else {
    out += seq::kCursorTerminalShape;
  }
  if (colourSet_) {
    if (foundColour_) {
      out += seq::kSetCursorColour;
      out += *foundColour_;
      out += seq::kOscEnd;
    } else {
      out += seq::kResetCursorColour;
    }
  }
  out += seq::kShowCursor;
}

void TerminalGiveBack::appendKeyboardLocked(std::string& out) const {
  if (mouse_) out += seq::kMouseReportsOff;
  if (protocol_) out += seq::kPopKeyboardProtocol;
}

// The crash's bytes: where the screen has drawn, the attributes and the
// scroll region reset (its reset homes the cursor, so the place is saved
// around it), the cursor as found, and the start of the next row for the
// shell; the keyboard side as found; and the modes.
void TerminalGiveBack::publish() {
  if (!armed_) return;
  CrashRecord& record = records_[1 - published_];
  record = CrashRecord{};
  const bool held = !handedBack_;
  std::string bytes;
  if (held && drawn_) {
    bytes += seq::kSaveCursor;
    bytes += seq::kResetScrollRegion;
    bytes += seq::kRestoreCursor;
    bytes += seq::kResetAttributes;
    appendCursorLocked(bytes);
  }
  if (held) appendKeyboardLocked(bytes);
  if (held && drawn_) bytes += seq::kNextRowStart;
  record.fd = fd_;
  record.restoreModes = held && raw_ && fd_ >= 0;
  record.modes = modes_;
  record.length = std::min(bytes.size(), record.bytes.size());
  std::copy_n(bytes.begin(), record.length, record.bytes.begin());
  // Nothing to write to without a terminal.
  if (fd_ < 0) record.length = 0;
  publishCrashRecord(&record);
  published_ = 1 - published_;
}

}  // namespace vornellumbrik::platform
