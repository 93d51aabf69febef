// The PC keyboard's own code (scan code set 1) of each key SDL names by its
// place on the keyboard: what the keyboard controller hands the BIOS, so that
// a window gives the program the same keys as a PC.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

namespace vornellumbrik::platform {

enum class ScanPrefix : std::uint8_t {
  none,
  // An extended key, sent after E0h: the grey editing and cursor keys, the
  // right Ctrl and Alt, keypad Enter and /, Print Screen, the Windows keys.
  // Its make code is that of the older key it doubles (E0h 47h is Home,
  // 47h alone keypad 7).
  e0,
  // Pause, the one key sent after E1h: E1h 1Dh 45h, the make codes of Ctrl
  // and Num Lock, by which the BIOS knows it. It has no release.
  e1,
};

struct PcScanCode {
  std::uint8_t make = 0;  // the release sends make | 80h
  ScanPrefix prefix = ScanPrefix::none;

  bool extended() const { return prefix == ScanPrefix::e0; }
  friend bool operator==(const PcScanCode&, const PcScanCode&) = default;
};

// Nothing for a key the PC keyboard does not have (F13, the media keys, ...).
std::optional<PcScanCode> pcScanCode(SDL_Scancode key);

}  // namespace vornellumbrik::platform
