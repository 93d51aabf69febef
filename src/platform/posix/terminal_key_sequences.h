// What terminals send for the PC keys: the final bytes of xterm's CSI and SS3
// keys, the Linux console's F1-F5, the numbers of VT220's CSI n ~ keys, the
// progressive keyboard protocol's key numbers, and the modifier parameter
// they all share. Only tables and their look-ups; the parsing is the
// terminal decoder's.
#pragma once

#include <optional>

#include "platform/pc/pc_keyboard.h"

namespace vornellumbrik::platform {

// Each look-up gives the key a sequence names, with the modifiers the
// sequence itself implies (rxvt's shifted arrows CSI a-d, say).

// CSI final, or CSI 1 ; m final (xterm, and rxvt's shifted arrows).
std::optional<pc::KeyChord> csiFinalKey(char final);
// SS3 final (xterm's application keys and keypad, rxvt's Ctrl arrows).
std::optional<pc::KeyChord> ss3FinalKey(char final);
// CSI [ final: the Linux console's F1-F5.
std::optional<pc::KeyChord> linuxConsoleKey(char final);
// CSI number ~ (VT220), or rxvt's CSI number ^, @ or $.
std::optional<pc::KeyChord> tildeKey(int number);
// CSI number u: the protocol's keys that have no character of their own.
std::optional<pc::Key> protocolKey(int number);

// The modifier parameter of xterm and the CSI u protocol: 1 + bits (Shift 1,
// Alt 2, Ctrl 4; Super, Hyper, Meta and the lock states have no PC meaning).
constexpr pc::Modifiers modifiersFromParameter(int parameter) {
  const int bits = parameter > 0 ? parameter - 1 : 0;
  return {.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 2) != 0};
}

}  // namespace vornellumbrik::platform
