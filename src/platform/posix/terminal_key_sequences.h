// What terminals send for the PC keys: the final bytes of xterm's CSI and SS3
// keys, the Linux console's F1-F5, the numbers of VT220's CSI n ~ keys, the
// progressive keyboard protocol's key numbers, and the modifier parameter
// they all share; and the keys of one terminal in particular, by the whole
// sequence it sends: those its terminfo entry names, and st's editing keys.
// Only tables and their look-ups; the parsing is the terminal decoder's.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// A whole sequence that the terminal in use sends for a PC key.
struct KeySequence {
  std::string bytes;
  pc::KeyChord key;
};

// The key capabilities of terminfo that name a PC key: the standard ones by
// their place in the entry's string table (term.h's order), the extended
// ones by their names (kDC5 is Delete with Ctrl: xterm's modifier parameter
// after the key's name, as in kUP3 or kEND6; kUP and kDN alone are with
// Shift). Not the function keys past F12, which terminals number each their
// own way, nor the editing keys that entries give to different keys (kel,
// ked).
struct TerminfoKey {
  std::size_t index;
  pc::KeyChord key;
};
std::span<const TerminfoKey> terminfoStandardKeys();
struct TerminfoExtendedKey {
  std::string name;
  pc::KeyChord key;
};
std::vector<TerminfoExtendedKey> terminfoExtendedKeys();

// What st sends for its editing keys in its normal keypad mode, where they
// are the editing functions of its own output (insert mode for Ins, delete
// character for Del, erase to the end of the screen for Ctrl+End, ...), none
// of which its terminfo entry gives: the entry describes the keypad
// transmit mode, which would also make the keypad's digits sequences.
std::span<const KeySequence> stNormalKeypadKeys();

// The modifier parameter of xterm and the CSI u protocol: 1 + bits (Shift 1,
// Alt 2, Ctrl 4; Super, Hyper, Meta and the lock states have no PC meaning).
constexpr pc::Modifiers modifiersFromParameter(int parameter) {
  const int bits = parameter > 0 ? parameter - 1 : 0;
  return {.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 2) != 0};
}

}  // namespace vornellumbrik::platform
