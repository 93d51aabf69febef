// Key records to PC keys: the key, the modifiers, the character.
#include "platform/win32/win32_keys.h"

#include <optional>

#include "charset/code_page_866.h"

namespace vornellumbrik::platform {
namespace {

constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;

// The make codes the PC shares between two keys, the second one sent after
// E0h: that one is the enhanced key of its own (the keypad's Enter and
// slash, the right Ctrl and Alt, Print Screen beside keypad *). The cursor
// block's enhanced keys are taken as the keypad's keys, character 0 and all.
pc::Key enhancedKey(std::uint8_t scan) {
  switch (scan) {
    case 0x1C:
    case 0x1D:
    case 0x35:
    case 0x37:
    case 0x38:
      return pc::extendedKey(scan);
    default:
      return scan;
  }
}

bool held(const KEY_EVENT_RECORD& record, DWORD bits) {
  return (record.dwControlKeyState & bits) != 0;
}

// A printable character of the record, in code page 866; nothing for none
// or for a control character (the key's own code stands for it).
std::optional<std::uint8_t> textOf(char16_t c) {
  if (c < 0x20) return std::nullopt;
  return codePage866FromUnicode(c);
}

// AltGr is Right Alt with Left Ctrl: a character typed with it is text, as
// the layout makes it, not an Alt or Ctrl code.
bool typedWithAltGr(const KEY_EVENT_RECORD& record) {
  return record.uChar.UnicodeChar >= 0x20 && held(record, kCtrl) && held(record, kAlt);
}

std::optional<pc::KeyDelivery> deliveryOf(const KEY_EVENT_RECORD& record, pc::Modifiers mods) {
  const char16_t c = static_cast<char16_t>(record.uChar.UnicodeChar);
  const std::optional<std::uint8_t> text = textOf(c);
  std::optional<pc::KeyDelivery> d = pc::keyDelivery(pcKeyOf(record), mods, text, !record.bKeyDown);
  // A character the code page lacks: its key's own code would be another
  // character.
  if (d && c >= 0x20 && !text && !mods.ctrl && !mods.alt) d->buffered.reset();
  return d;
}

}  // namespace

pc::Key pcKeyOf(const KEY_EVENT_RECORD& record) {
  switch (record.wVirtualKeyCode) {
    case VK_PAUSE:
      return pc::kPause;
    case VK_NUMLOCK:
      return pc::kNumLock;
    case VK_CANCEL:  // Ctrl+Pause, or Ctrl+Scroll Lock: the Break key
      return pc::kScrollLock;
    case VK_SNAPSHOT:
      return pc::kPrintScreen;
    case VK_PACKET:
      return pc::kNoKey;
    default:
      break;
  }
  const auto scan = static_cast<std::uint8_t>(record.wVirtualScanCode & 0xFF);
  if (scan == 0) return pc::kNoKey;
  return held(record, ENHANCED_KEY) ? enhancedKey(scan) : scan;
}

pc::Modifiers modifiersOf(const KEY_EVENT_RECORD& record) {
  pc::Modifiers mods{
      .shift = held(record, SHIFT_PRESSED), .ctrl = held(record, kCtrl), .alt = held(record, kAlt)};
  // The state a record carries already counts its own key; the other key of
  // the pair still counts.
  const bool right = held(record, ENHANCED_KEY);
  const bool before = !record.bKeyDown;
  switch (record.wVirtualKeyCode) {
    case VK_SHIFT:
      mods.shift = before;
      break;
    case VK_CONTROL:
      mods.ctrl = before || held(record, right ? LEFT_CTRL_PRESSED : RIGHT_CTRL_PRESSED);
      break;
    case VK_MENU:
      mods.alt = before || held(record, right ? LEFT_ALT_PRESSED : RIGHT_ALT_PRESSED);
      break;
    default:
      break;
  }
  if (typedWithAltGr(record)) mods.ctrl = mods.alt = false;
  return mods;
}

std::vector<pc::KeyDelivery> keyDeliveries(const KEY_EVENT_RECORD& record) {
  std::vector<pc::KeyDelivery> out;
  const pc::Modifiers mods = modifiersOf(record);
  if (const std::optional<pc::KeyDelivery> d = deliveryOf(record, mods)) {
    const int times = record.bKeyDown && record.wRepeatCount > 1 ? record.wRepeatCount : 1;
    out.assign(static_cast<std::size_t>(times), *d);
  }
  // The console puts a character composed with Alt on the keypad into the
  // release of Alt, as the BIOS does: a character with no key.
  if (!record.bKeyDown && record.wVirtualKeyCode == VK_MENU && record.uChar.UnicodeChar != 0) {
    const std::optional<std::uint8_t> text =
        textOf(static_cast<char16_t>(record.uChar.UnicodeChar));
    if (text) {
      if (auto composed = pc::keyDelivery(pc::kNoKey, {}, text, false)) out.push_back(*composed);
    }
  }
  return out;
}

}  // namespace vornellumbrik::platform
