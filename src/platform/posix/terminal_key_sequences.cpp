// The tables of terminal key sequences, each a list of rows looked up by the
// byte or number that names the key.
#include "platform/posix/terminal_key_sequences.h"

#include <algorithm>
#include <iterator>

namespace vornellumbrik::platform {
namespace {

using namespace pc;

// xterm and friends: CSI 1 ; m <final> and SS3 <final> name the same cursor
// and function keys. Besides those, CSI has rxvt's shifted arrows (CSI a-d),
// and SS3 rxvt's Ctrl arrows (SS3 a-d) and the keypad in application mode.
struct FinalKey {
  char final;
  KeyChord key;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', {kUp}},
    {'B', {kDown}},
    {'C', {kRight}},
    {'D', {kLeft}},
    {'H', {kHome}},
    {'F', {kEnd}},
    {'E', {kKeypadCentre}},
    {'P', {functionKey(1)}},
    {'Q', {functionKey(2)}},
    {'R', {functionKey(3)}},
    {'S', {functionKey(4)}},
};
constexpr FinalKey kCsiOnlyFinalKeys[] = {
    {'G', {kKeypadCentre}},           {'Z', {kTab, {.shift = true}}},
    {'a', {kUp, {.shift = true}}},    {'b', {kDown, {.shift = true}}},
    {'c', {kRight, {.shift = true}}}, {'d', {kLeft, {.shift = true}}},
};
constexpr FinalKey kSs3OnlyFinalKeys[] = {
    {'a', {kUp, {.ctrl = true}}},
    {'b', {kDown, {.ctrl = true}}},
    {'c', {kRight, {.ctrl = true}}},
    {'d', {kLeft, {.ctrl = true}}},
    {'M', {kKeypadEnter}},
    {'j', {kKeypadStar}},
    {'k', {kKeypadPlus}},
    {'m', {kKeypadMinus}},
    {'o', {kKeypadSlash}},
    {'n', {kDelete}},
    {'p', {kInsert}},
    {'q', {kEnd}},
    {'r', {kDown}},
    {'s', {kPageDown}},
    {'t', {kLeft}},
    {'u', {kKeypadCentre}},
    {'v', {kRight}},
    {'w', {kHome}},
    {'x', {kUp}},
    {'y', {kPageUp}},
};
// The Linux console's F1-F5: CSI [ A to CSI [ E.
constexpr FinalKey kLinuxConsoleKeys[] = {
    {'A', {functionKey(1)}}, {'B', {functionKey(2)}}, {'C', {functionKey(3)}},
    {'D', {functionKey(4)}}, {'E', {functionKey(5)}},
};

// VT220 and friends: CSI n ~ (with ; m for modifiers; rxvt ends with $ for
// Shift, ^ for Ctrl, @ for both instead). F13-F20 are Shift + F3 to F10 on
// rxvt and the Linux console.
struct NumberKey {
  int number;
  KeyChord key;
};
constexpr NumberKey kTildeKeys[] = {
    {1, {kHome}},
    {2, {kInsert}},
    {3, {kDelete}},
    {4, {kEnd}},
    {5, {kPageUp}},
    {6, {kPageDown}},
    {7, {kHome}},
    {8, {kEnd}},
    {11, {functionKey(1)}},
    {12, {functionKey(2)}},
    {13, {functionKey(3)}},
    {14, {functionKey(4)}},
    {15, {functionKey(5)}},
    {17, {functionKey(6)}},
    {18, {functionKey(7)}},
    {19, {functionKey(8)}},
    {20, {functionKey(9)}},
    {21, {functionKey(10)}},
    {23, {kF11}},
    {24, {kF12}},
    {25, {functionKey(3), {.shift = true}}},
    {26, {functionKey(4), {.shift = true}}},
    {28, {functionKey(5), {.shift = true}}},
    {29, {functionKey(6), {.shift = true}}},
    {31, {functionKey(7), {.shift = true}}},
    {32, {functionKey(8), {.shift = true}}},
    {33, {functionKey(9), {.shift = true}}},
    {34, {functionKey(10), {.shift = true}}},
};

// The progressive keyboard protocol's numbers for keys that have no
// character (CSI number u); the others are the Unicode character of the key.
struct ProtocolKey {
  int number;
  Key key;
};
constexpr ProtocolKey kProtocolKeys[] = {
    {27, kEsc},
    {13, kEnter},
    {9, kTab},
    {127, kBackspace},
    {8, kBackspace},
    {32, kSpace},
    {57358, kCapsLock},
    {57359, kScrollLock},
    {57360, kNumLock},
    {57361, kPrintScreen},
    {57362, kPause},
    // The keypad: 0-9, then . / * - + Enter.
    {57399, kInsert},
    {57400, kEnd},
    {57401, kDown},
    {57402, kPageDown},
    {57403, kLeft},
    {57404, kKeypadCentre},
    {57405, kRight},
    {57406, kHome},
    {57407, kUp},
    {57408, kPageUp},
    {57409, kDelete},
    {57410, kKeypadSlash},
    {57411, kKeypadStar},
    {57412, kKeypadMinus},
    {57413, kKeypadPlus},
    {57414, kKeypadEnter},
    // The keypad's cursor keys, with Num Lock off.
    {57417, kLeft},
    {57418, kRight},
    {57419, kUp},
    {57420, kDown},
    {57421, kPageUp},
    {57422, kPageDown},
    {57423, kHome},
    {57424, kEnd},
    {57425, kInsert},
    {57426, kDelete},
    {57427, kKeypadCentre},
    // The modifier keys themselves.
    {57441, kLeftShift},
    {57442, kLeftCtrl},
    {57443, kLeftAlt},
    {57447, kRightShift},
    {57448, kRightCtrl},
    {57449, kRightAlt},
};

// terminfo's standard key capabilities (term.h: key_dc is Strings[59]).
// clang-format off
constexpr TerminfoKey kTerminfoStandardKeys[] = {
    {59, {kDelete}},                  // kdch1
    {61, {kDown}},                    // kcud1
    {66, {functionKey(1)}},           // kf1
    {67, {functionKey(10)}},          // kf10
    {68, {functionKey(2)}},           // kf2
    {69, {functionKey(3)}},           // kf3
    {70, {functionKey(4)}},           // kf4
    {71, {functionKey(5)}},           // kf5
    {72, {functionKey(6)}},           // kf6
    {73, {functionKey(7)}},           // kf7
    {74, {functionKey(8)}},           // kf8
    {75, {functionKey(9)}},           // kf9
    {76, {kHome}},                    // khome
    {77, {kInsert}},                  // kich1
    {79, {kLeft}},                    // kcub1
    {81, {kPageDown}},                // knp
    {82, {kPageUp}},                  // kpp
    {83, {kRight}},                   // kcuf1
    {87, {kUp}},                      // kcuu1
    {139, {kHome}},                   // ka1: the keypad's upper left
    {140, {kPageUp}},                 // ka3: upper right
    {141, {kKeypadCentre}},           // kb2: centre
    {142, {kEnd}},                    // kc1: lower left
    {143, {kPageDown}},               // kc3: lower right
    {148, {kTab, {.shift = true}}},   // kcbt
    {164, {kEnd}},                    // kend
    {165, {kKeypadEnter}},            // kent
    {191, {kDelete, {.shift = true}}},    // kDC
    {194, {kEnd, {.shift = true}}},       // kEND
    {199, {kHome, {.shift = true}}},      // kHOM
    {200, {kInsert, {.shift = true}}},    // kIC
    {201, {kLeft, {.shift = true}}},      // kLFT
    {204, {kPageDown, {.shift = true}}},  // kNXT
    {206, {kPageUp, {.shift = true}}},    // kPRV
    {210, {kRight, {.shift = true}}},     // kRIT
    {216, {kF11}},                    // kf11
    {217, {kF12}},                    // kf12
};
// clang-format on

// The keys of the extended capabilities, each with the modifiers 3 (Alt) to
// 8 (Shift, Alt and Ctrl) after its name.
struct ExtendedKeyName {
  std::string_view name;
  Key key;
};
constexpr ExtendedKeyName kExtendedKeyNames[] = {
    {"kDC", kDelete}, {"kEND", kEnd}, {"kHOM", kHome}, {"kIC", kInsert},  {"kLFT", kLeft},
    {"kRIT", kRight}, {"kUP", kUp},   {"kDN", kDown},  {"kPRV", kPageUp}, {"kNXT", kPageDown},
};
constexpr int kFirstExtendedModifier = 3;
constexpr int kLastExtendedModifier = 8;

// st in its normal keypad mode (its Home is CSI H, which every table knows).
// clang-format off
const KeySequence kStNormalKeypadKeys[] = {
    {"\x1b[4h", {kInsert}},                        // insert mode on
    {"\x1b[4l", {kInsert, {.shift = true}}},       // insert mode off
    {"\x1b[L", {kInsert, {.ctrl = true}}},         // insert line
    {"\x1b[P", {kDelete}},                         // delete character
    {"\x1b[2K", {kDelete, {.shift = true}}},       // erase the line
    {"\x1b[M", {kDelete, {.ctrl = true}}},         // delete line
    {"\x1b[K", {kEnd, {.shift = true}}},           // erase to the end of the line
    {"\x1b[J", {kEnd, {.ctrl = true}}},            // erase to the end of the screen
    {"\x1b[2J", {kHome, {.shift = true}}},         // erase the screen
};
// clang-format on

template <typename Row, std::size_t N, typename Key>
const Row* findRow(const Row (&table)[N], Key wanted, Key Row::*field) {
  const auto at = std::find_if(std::begin(table), std::end(table),
                               [&](const Row& r) { return r.*field == wanted; });
  return at == std::end(table) ? nullptr : at;
}

template <typename Row, std::size_t N, typename Key>
std::optional<KeyChord> keyOfRow(const Row (&table)[N], Key wanted, Key Row::*field) {
  const Row* row = findRow(table, wanted, field);
  if (row == nullptr) return std::nullopt;
  return row->key;
}

}  // namespace

std::span<const TerminfoKey> terminfoStandardKeys() {
  return kTerminfoStandardKeys;
}

std::vector<TerminfoExtendedKey> terminfoExtendedKeys() {
  std::vector<TerminfoExtendedKey> keys;
  for (const ExtendedKeyName& base : kExtendedKeyNames) {
    for (int m = kFirstExtendedModifier; m <= kLastExtendedModifier; ++m) {
      keys.push_back(
          {std::string(base.name) + std::to_string(m), {base.key, modifiersFromParameter(m)}});
    }
  }
  // Up and Down with Shift have no standard capability: these two are
  // extended, without a number.
  keys.push_back({"kUP", {kUp, {.shift = true}}});
  keys.push_back({"kDN", {kDown, {.shift = true}}});
  return keys;
}

std::span<const KeySequence> stNormalKeypadKeys() {
  return kStNormalKeypadKeys;
}

std::optional<KeyChord> csiFinalKey(char final) {
  if (const auto key = keyOfRow(kFinalKeys, final, &FinalKey::final)) return key;
  return keyOfRow(kCsiOnlyFinalKeys, final, &FinalKey::final);
}

std::optional<KeyChord> ss3FinalKey(char final) {
  if (const auto key = keyOfRow(kFinalKeys, final, &FinalKey::final)) return key;
  return keyOfRow(kSs3OnlyFinalKeys, final, &FinalKey::final);
}

std::optional<KeyChord> linuxConsoleKey(char final) {
  return keyOfRow(kLinuxConsoleKeys, final, &FinalKey::final);
}

std::optional<KeyChord> tildeKey(int number) {
  return keyOfRow(kTildeKeys, number, &NumberKey::number);
}

std::optional<Key> protocolKey(int number) {
  const ProtocolKey* row = findRow(kProtocolKeys, number, &ProtocolKey::number);
  if (row == nullptr) return std::nullopt;
  return row->key;
}

}  // namespace vornellumbrik::platform
