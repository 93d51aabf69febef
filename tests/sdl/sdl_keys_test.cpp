// The window's keyboard driven by SDL's own event queue (SDL_PushEvent on the
// offscreen driver): every key the console knows, pressed and released, with
// the shift state before it, becomes the stroke the key watcher sees and the
// BIOS code the type-ahead buffer takes, the character from the layout's
// text; and the PC's quirks: Pause without release, the grey keys' E0h, keys
// without text, text without keys, the lock states, Alt+Enter.
#include "platform/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sdl/support/offscreen_sdl.h"

namespace vornellumbrik::platform {
namespace {

constexpr int kNone = -1;

struct Pressed {
  int stroke;  // scan code, or kNone for no stroke at all
  bool ctrl, alt, shift;
  int buffered;  // scan << 8 | character, or kNone
};

class KeysTest : public ::testing::Test {
 protected:
  // Pushes the events into SDL's queue, then takes them out as the window's
  // loop does; what was delivered, in order.
  std::vector<pc::KeyDelivery> run(const std::vector<SDL_Event>& events) {
    for (SDL_Event e : events) EXPECT_EQ(SDL_PushEvent(&e), 1);
    delivered_.clear();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) EXPECT_TRUE(keys_.handle(e)) << e.type;
    return delivered_;
  }

  static SDL_Event key(SDL_Scancode code, Uint16 mod, bool released = false, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = released ? SDL_KEYUP : SDL_KEYDOWN;
    e.key.state = released ? SDL_RELEASED : SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    return e;
  }
  static SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
  }

  test::OffscreenSdl sdl_;
  std::vector<pc::KeyDelivery> delivered_;
  int fullScreenToggles_ = 0;
  SdlKeys keys_{[this](const pc::KeyDelivery& d) { delivered_.push_back(d); },
                [this] { ++fullScreenToggles_; }};
};

int codeOf(const std::optional<KeyPress>& press) {
  return press ? press->scanCode << 8 | press->character : kNone;
}

std::string describe(const pc::KeyDelivery& d) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %02X%s%s%s -> %04X", d.stroke.released ? "up" : "down",
                d.stroke.scanCode, d.stroke.ctrl ? " ctrl" : "", d.stroke.alt ? " alt" : "",
                d.stroke.shift ? " shift" : "", codeOf(d.buffered) & 0xFFFF);
  return d.buffered ? text : std::string(text, std::strlen(text) - 8);
}

std::string describe(const Pressed& p, bool released) {
  pc::KeyDelivery d;
  d.stroke.scanCode = static_cast<std::uint8_t>(p.stroke);
  d.stroke.released = released;
  d.stroke.ctrl = p.ctrl;
  d.stroke.alt = p.alt;
  d.stroke.shift = p.shift;
  if (!released && p.buffered != kNone) {
    d.buffered = KeyPress{static_cast<std::uint8_t>(p.buffered & 0xFF),
                          static_cast<std::uint8_t>(p.buffered >> 8)};
  }
  return describe(d);
}

struct KeyCase {
  const char* name;
  SDL_Scancode key;
  Uint16 mod;         // SDL's modifier state at the press
  const char* typed;  // the layout's text for the press; nullptr for none
  Pressed pressed;
};

constexpr Uint16 S = KMOD_LSHIFT;
constexpr Uint16 C = KMOD_LCTRL;
constexpr Uint16 A = KMOD_LALT;

// Every key the console's decoding knows (characters, the Ctrl codes, the
// editing keys by their key codes, the refused keys, the function keys) and
// the keys the key watcher takes.
const KeyCase kKeys[] = {
    // Characters, from the layout's text, with the scan code of their key.
    {"1", SDL_SCANCODE_1, 0, "1", {0x02, false, false, false, 0x0231}},
    {"0", SDL_SCANCODE_0, 0, "0", {0x0B, false, false, false, 0x0B30}},
    {".", SDL_SCANCODE_PERIOD, 0, ".", {0x34, false, false, false, 0x342E}},
    {"-", SDL_SCANCODE_MINUS, 0, "-", {0x0C, false, false, false, 0x0C2D}},
    {"+", SDL_SCANCODE_EQUALS, S, "+", {0x0D, false, false, true, 0x0D2B}},
    {"E", SDL_SCANCODE_E, S, "E", {0x12, false, false, true, 0x1245}},
    {"&", SDL_SCANCODE_7, S, "&", {0x08, false, false, true, 0x0826}},
    {"space", SDL_SCANCODE_SPACE, 0, " ", {0x39, false, false, false, 0x3920}},
    {"й on Q", SDL_SCANCODE_Q, 0, "й", {0x10, false, false, false, 0x10A9}},
    {"Ж on ;", SDL_SCANCODE_SEMICOLON, S, "Ж", {0x27, false, false, true, 0x2786}},
    {"№ on 3", SDL_SCANCODE_3, S, "№", {0x04, false, false, true, 0x04FC}},
    {"keypad 7, Num Lock on",
     SDL_SCANCODE_KP_7,
     KMOD_NUM,
     "7",
     {0x47, false, false, false, 0x4737}},
    {"keypad *", SDL_SCANCODE_KP_MULTIPLY, 0, "*", {0x37, false, false, false, 0x372A}},
    // The Ctrl codes.
    {"Ctrl+A", SDL_SCANCODE_A, C, nullptr, {0x1E, true, false, false, 0x1E01}},
    {"Ctrl+B", SDL_SCANCODE_B, C, nullptr, {0x30, true, false, false, 0x3002}},
    {"Ctrl+C", SDL_SCANCODE_C, C, nullptr, {0x2E, true, false, false, 0x2E03}},
    {"Ctrl+D", SDL_SCANCODE_D, C, nullptr, {0x20, true, false, false, 0x2004}},
    {"Ctrl+E", SDL_SCANCODE_E, C, nullptr, {0x12, true, false, false, 0x1205}},
    {"Ctrl+F", SDL_SCANCODE_F, C, nullptr, {0x21, true, false, false, 0x2106}},
    {"Ctrl+G", SDL_SCANCODE_G, C, nullptr, {0x22, true, false, false, 0x2207}},
    {"Ctrl+H", SDL_SCANCODE_H, C, nullptr, {0x23, true, false, false, 0x2308}},
    {"Ctrl+I", SDL_SCANCODE_I, C, nullptr, {0x17, true, false, false, 0x1709}},
    {"Ctrl+J", SDL_SCANCODE_J, C, nullptr, {0x24, true, false, false, 0x240A}},
    {"Ctrl+K", SDL_SCANCODE_K, C, nullptr, {0x25, true, false, false, 0x250B}},
    {"Ctrl+L", SDL_SCANCODE_L, C, nullptr, {0x26, true, false, false, 0x260C}},
    {"Ctrl+M", SDL_SCANCODE_M, C, nullptr, {0x32, true, false, false, 0x320D}},
    {"Ctrl+N", SDL_SCANCODE_N, C, nullptr, {0x31, true, false, false, 0x310E}},
    {"Ctrl+O", SDL_SCANCODE_O, C, nullptr, {0x18, true, false, false, 0x180F}},
    {"Ctrl+P", SDL_SCANCODE_P, C, nullptr, {0x19, true, false, false, 0x1910}},
    {"Ctrl+Q", SDL_SCANCODE_Q, C, nullptr, {0x10, true, false, false, 0x1011}},
    {"Ctrl+R", SDL_SCANCODE_R, C, nullptr, {0x13, true, false, false, 0x1312}},
    {"Ctrl+S", SDL_SCANCODE_S, C, nullptr, {0x1F, true, false, false, 0x1F13}},
    {"Ctrl+T", SDL_SCANCODE_T, C, nullptr, {0x14, true, false, false, 0x1414}},
    {"Ctrl+U", SDL_SCANCODE_U, C, nullptr, {0x16, true, false, false, 0x1615}},
    {"Ctrl+V", SDL_SCANCODE_V, C, nullptr, {0x2F, true, false, false, 0x2F16}},
    {"Ctrl+W", SDL_SCANCODE_W, C, nullptr, {0x11, true, false, false, 0x1117}},
    {"Ctrl+X", SDL_SCANCODE_X, C, nullptr, {0x2D, true, false, false, 0x2D18}},
    {"Ctrl+Y", SDL_SCANCODE_Y, C, nullptr, {0x15, true, false, false, 0x1519}},
    {"Ctrl+Z", SDL_SCANCODE_Z, C, nullptr, {0x2C, true, false, false, 0x2C1A}},
    {"Ctrl+[", SDL_SCANCODE_LEFTBRACKET, C, nullptr, {0x1A, true, false, false, 0x1A1B}},
    {"Ctrl+\\", SDL_SCANCODE_BACKSLASH, C, nullptr, {0x2B, true, false, false, 0x2B1C}},
    {"Ctrl+]", SDL_SCANCODE_RIGHTBRACKET, C, nullptr, {0x1B, true, false, false, 0x1B1D}},
    {"Ctrl+6 (^)", SDL_SCANCODE_6, C, nullptr, {0x07, true, false, false, 0x071E}},
    {"Ctrl+- (_)", SDL_SCANCODE_MINUS, C, nullptr, {0x0C, true, false, false, 0x0C1F}},
    {"Ctrl+2", SDL_SCANCODE_2, C, nullptr, {0x03, true, false, false, 0x0300}},
    {"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, C, nullptr, {0x0E, true, false, false, 0x0E7F}},
    {"Ctrl+Enter", SDL_SCANCODE_RETURN, C, nullptr, {0x1C, true, false, false, 0x1C0A}},
    // Only Alt+Enter is the window's: with Ctrl as well it is the program's.
    {"Ctrl+Alt+Enter", SDL_SCANCODE_RETURN, C | A, nullptr, {0x1C, true, true, false, 0x1C00}},
    // The keys with a code of their own.
    {"Backspace", SDL_SCANCODE_BACKSPACE, 0, nullptr, {0x0E, false, false, false, 0x0E08}},
    {"Tab", SDL_SCANCODE_TAB, 0, nullptr, {0x0F, false, false, false, 0x0F09}},
    {"Shift+Tab", SDL_SCANCODE_TAB, S, nullptr, {0x0F, false, false, true, 0x0F00}},
    {"Enter", SDL_SCANCODE_RETURN, 0, nullptr, {0x1C, false, false, false, 0x1C0D}},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, 0, nullptr, {0x1C, false, false, false, 0x1C0D}},
    {"Esc", SDL_SCANCODE_ESCAPE, 0, nullptr, {0x01, false, false, false, 0x011B}},
    // The grey editing and cursor keys: E0h, as the enhanced keyboard gives.
    {"Del", SDL_SCANCODE_DELETE, 0, nullptr, {0x53, false, false, false, 0x53E0}},
    {"Ins", SDL_SCANCODE_INSERT, 0, nullptr, {0x52, false, false, false, 0x52E0}},
    {"Home", SDL_SCANCODE_HOME, 0, nullptr, {0x47, false, false, false, 0x47E0}},
    {"End", SDL_SCANCODE_END, 0, nullptr, {0x4F, false, false, false, 0x4FE0}},
    {"Left", SDL_SCANCODE_LEFT, 0, nullptr, {0x4B, false, false, false, 0x4BE0}},
    {"Right", SDL_SCANCODE_RIGHT, 0, nullptr, {0x4D, false, false, false, 0x4DE0}},
    {"Up", SDL_SCANCODE_UP, 0, nullptr, {0x48, false, false, false, 0x48E0}},
    {"Down", SDL_SCANCODE_DOWN, 0, nullptr, {0x50, false, false, false, 0x50E0}},
    {"PgUp", SDL_SCANCODE_PAGEUP, 0, nullptr, {0x49, false, false, false, 0x49E0}},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, 0, nullptr, {0x51, false, false, false, 0x51E0}},
    {"Shift+Home", SDL_SCANCODE_HOME, S, nullptr, {0x47, false, false, true, 0x47E0}},
    {"Ctrl+Left", SDL_SCANCODE_LEFT, C, nullptr, {0x4B, true, false, false, 0x73E0}},
    {"Ctrl+Right", SDL_SCANCODE_RIGHT, C, nullptr, {0x4D, true, false, false, 0x74E0}},
    {"Ctrl+End", SDL_SCANCODE_END, C, nullptr, {0x4F, true, false, false, 0x75E0}},
    {"Ctrl+Home", SDL_SCANCODE_HOME, C, nullptr, {0x47, true, false, false, 0x77E0}},
    {"Ctrl+PgUp", SDL_SCANCODE_PAGEUP, C, nullptr, {0x49, true, false, false, 0x84E0}},
    {"Ctrl+PgDn", SDL_SCANCODE_PAGEDOWN, C, nullptr, {0x51, true, false, false, 0x76E0}},
    {"Alt+Home (00h with Alt)", SDL_SCANCODE_HOME, A, nullptr, {0x47, false, true, false, 0x9700}},
    // The keypad's twins, Num Lock off: character 00h.
    {"keypad Home", SDL_SCANCODE_KP_7, 0, nullptr, {0x47, false, false, false, 0x4700}},
    {"keypad End", SDL_SCANCODE_KP_1, 0, nullptr, {0x4F, false, false, false, 0x4F00}},
    {"keypad Left", SDL_SCANCODE_KP_4, 0, nullptr, {0x4B, false, false, false, 0x4B00}},
    {"keypad Right", SDL_SCANCODE_KP_6, 0, nullptr, {0x4D, false, false, false, 0x4D00}},
    {"keypad Ins", SDL_SCANCODE_KP_0, 0, nullptr, {0x52, false, false, false, 0x5200}},
    {"keypad Del", SDL_SCANCODE_KP_PERIOD, 0, nullptr, {0x53, false, false, false, 0x5300}},
    {"keypad Ctrl+Left", SDL_SCANCODE_KP_4, C, nullptr, {0x4B, true, false, false, 0x7300}},
    // Shift inverts Num Lock on the keypad, whatever the layout typed.
    {"Shift+keypad 7, Num Lock off: 7",
     SDL_SCANCODE_KP_7,
     S,
     nullptr,
     {0x47, false, false, true, 0x4737}},
    {"Shift+keypad Del, Num Lock off: the point",
     SDL_SCANCODE_KP_PERIOD,
     S,
     nullptr,
     {0x53, false, false, true, 0x532E}},
    {"Shift+keypad 0 with the layout's 0, Num Lock off",
     SDL_SCANCODE_KP_0,
     S,
     "0",
     {0x52, false, false, true, 0x5230}},
    {"Shift+keypad 7, Num Lock on: Home",
     SDL_SCANCODE_KP_7,
     S | KMOD_NUM,
     nullptr,
     {0x47, false, false, true, 0x4700}},
    {"Shift+keypad 7 with the layout's 7, Num Lock on: Home",
     SDL_SCANCODE_KP_7,
     S | KMOD_NUM,
     "7",
     {0x47, false, false, true, 0x4700}},
    {"keypad 5, Num Lock on, no text from the layout",
     SDL_SCANCODE_KP_5,
     KMOD_NUM,
     nullptr,
     {0x4C, false, false, false, 0x4C35}},
    {"Shift+Home of the cursor block stays Home",
     SDL_SCANCODE_HOME,
     S | KMOD_NUM,
     nullptr,
     {0x47, false, false, true, 0x47E0}},
    // The function keys, alone and with each modifier.
    {"F1", SDL_SCANCODE_F1, 0, nullptr, {0x3B, false, false, false, 0x3B00}},
    {"F10", SDL_SCANCODE_F10, 0, nullptr, {0x44, false, false, false, 0x4400}},
    {"F11", SDL_SCANCODE_F11, 0, nullptr, {0x57, false, false, false, 0x8500}},
    {"F12", SDL_SCANCODE_F12, 0, nullptr, {0x58, false, false, false, 0x8600}},
    {"Shift+F1", SDL_SCANCODE_F1, S, nullptr, {0x3B, false, false, true, 0x5400}},
    {"Ctrl+F1", SDL_SCANCODE_F1, C, nullptr, {0x3B, true, false, false, 0x5E00}},
    {"Alt+F1", SDL_SCANCODE_F1, A, nullptr, {0x3B, false, true, false, 0x6800}},
    // Alt with letters and digits: no character, whatever the text.
    {"Alt+A", SDL_SCANCODE_A, A, "a", {0x1E, false, true, false, 0x1E00}},
    {"Alt+1", SDL_SCANCODE_1, A, "1", {0x02, false, true, false, 0x7800}},
    {"Alt+-", SDL_SCANCODE_MINUS, A, nullptr, {0x0C, false, true, false, 0x8200}},
    {"Alt+=", SDL_SCANCODE_EQUALS, A, nullptr, {0x0D, false, true, false, 0x8300}},
    // What the key watcher takes.
    {"Ctrl+Print Screen", SDL_SCANCODE_PRINTSCREEN, C, nullptr, {0x37, true, false, false, 0x7200}},
    {"Ctrl+keypad *", SDL_SCANCODE_KP_MULTIPLY, C, nullptr, {0x37, true, false, false, 0x9600}},
    {"Pause: Ctrl+Num Lock", SDL_SCANCODE_PAUSE, 0, nullptr, {0x45, true, false, false, kNone}},
    {"Ctrl+Pause: Break", SDL_SCANCODE_PAUSE, C, nullptr, {0x46, true, false, false, 0x0000}},
    {"Ctrl+Scroll Lock: Break",
     SDL_SCANCODE_SCROLLLOCK,
     C,
     nullptr,
     {0x46, true, false, false, 0x0000}},
    {"Ctrl+Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, C, nullptr, {0x45, true, false, false, kNone}},
    {"Alt+Ctrl+Scroll Lock",
     SDL_SCANCODE_SCROLLLOCK,
     C | A,
     nullptr,
     {0x46, true, true, false, kNone}},
    {"Scroll Lock", SDL_SCANCODE_SCROLLLOCK, 0, nullptr, {0x46, false, false, false, kNone}},
    {"Caps Lock", SDL_SCANCODE_CAPSLOCK, 0, nullptr, {0x3A, false, false, false, kNone}},
    // The modifiers themselves: the state before them, at the press and at
    // the release (SDL's state already has a press, no more a release).
    {"left Ctrl", SDL_SCANCODE_LCTRL, C, nullptr, {0x1D, false, false, false, kNone}},
    {"right Ctrl", SDL_SCANCODE_RCTRL, KMOD_RCTRL, nullptr, {0x1D, false, false, false, kNone}},
    {"left Shift", SDL_SCANCODE_LSHIFT, S, nullptr, {0x2A, false, false, false, kNone}},
    {"right Shift",
     SDL_SCANCODE_RSHIFT,
     KMOD_RSHIFT | S,
     nullptr,
     {0x36, false, false, true, kNone}},
    {"left Alt", SDL_SCANCODE_LALT, A, nullptr, {0x38, false, false, false, kNone}},
    {"right Alt", SDL_SCANCODE_RALT, KMOD_RALT, nullptr, {0x38, false, false, false, kNone}},
};

// SDL's own modifier bit of a modifier key: in its state from the key's
// press until its release.
Uint16 ownBit(SDL_Scancode key) {
  switch (key) {
    case SDL_SCANCODE_LCTRL:
      return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL:
      return KMOD_RCTRL;
    case SDL_SCANCODE_LSHIFT:
      return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
      return KMOD_RSHIFT;
    case SDL_SCANCODE_LALT:
      return KMOD_LALT;
    case SDL_SCANCODE_RALT:
      return KMOD_RALT;
    default:
      return 0;
  }
}

TEST_F(KeysTest, EveryKeyPressAndReleaseReachesTheWatcherWithItsBiosCode) {
  for (const KeyCase& c : kKeys) {
    const Uint16 own = ownBit(c.key);
    std::vector<SDL_Event> events{key(c.key, c.mod)};
    if (c.typed != nullptr) events.push_back(text(c.typed));
    events.push_back(key(c.key, static_cast<Uint16>(c.mod & ~own), true));
    std::vector<std::string> got;
    for (const pc::KeyDelivery& d : run(events)) got.push_back(describe(d));
    std::vector<std::string> expected{describe(c.pressed, false)};
    if (c.key != SDL_SCANCODE_PAUSE) {  // the PC's Pause has no release
      Pressed released = c.pressed;
      // Before its own release a modifier key is still held.
      released.ctrl |= (own & KMOD_CTRL) != 0;
      released.shift |= (own & KMOD_SHIFT) != 0;
      released.alt |= (own & KMOD_ALT) != 0;
      expected.push_back(describe(released, true));
    }
    EXPECT_EQ(got, expected) << c.name;
  }
}

TEST_F(KeysTest, TextGoesWithThePressRightBeforeIt) {
  // Shift first (no text of its own), then the key that types Ф.
  const auto d = run({key(SDL_SCANCODE_LSHIFT, S), key(SDL_SCANCODE_A, S), text("Ф")});
  ASSERT_EQ(d.size(), 2U);
  EXPECT_FALSE(d[0].buffered) << "Shift buffers nothing, and takes no text";
  EXPECT_EQ(codeOf(d[1].buffered), 0x1E94) << "Ф (94h) with the A key's scan code";
}

TEST_F(KeysTest, ACharacterKeyWithoutTextOrWithTextCodePage866LacksBuffersNothing) {
  // The layout typed nothing (a dead key), or a character code page 866 has
  // not: the key's US character would be wrong.
  for (const std::vector<SDL_Event>& events :
       {std::vector<SDL_Event>{key(SDL_SCANCODE_A, 0)},
        std::vector<SDL_Event>{key(SDL_SCANCODE_SPACE, 0)},
        std::vector<SDL_Event>{key(SDL_SCANCODE_E, 0), text("€")}}) {
    const auto d = run(events);
    ASSERT_EQ(d.size(), 1U);
    EXPECT_FALSE(d[0].stroke.released);
    EXPECT_FALSE(d[0].buffered);
  }
}

TEST_F(KeysTest, TextWithoutAKeyIsTypedOnTheKeyThatMakesIt) {
  // An input method's two characters after one key: the second goes on its
  // own key (ж is on the ; key), pressed and released.
  const auto d = run({key(SDL_SCANCODE_Q, 0), text("йж"), text("Ё")});
  std::vector<std::string> got;
  for (const pc::KeyDelivery& x : d) got.push_back(describe(x));
  EXPECT_EQ(got, (std::vector<std::string>{"down 10 -> 10A9", "down 27 -> 27A6", "up 27",
                                           "down 29 shift -> 29F0", "up 29 shift"}));
}

TEST_F(KeysTest, TheLockStatesGoWithEveryStroke) {
  const auto d = run({key(SDL_SCANCODE_1, KMOD_NUM | KMOD_SCROLL, false), text("1"),
                      key(SDL_SCANCODE_1, KMOD_CAPS, true)});
  ASSERT_EQ(d.size(), 2U);
  EXPECT_TRUE(d[0].stroke.numLock);
  EXPECT_FALSE(d[0].stroke.capsLock);
  EXPECT_TRUE(d[0].stroke.scrollLock);
  EXPECT_FALSE(d[1].stroke.numLock);
  EXPECT_TRUE(d[1].stroke.capsLock);
  EXPECT_FALSE(d[1].stroke.scrollLock);
}

TEST_F(KeysTest, AHeldKeyRepeatsItsPress) {
  const auto d = run({key(SDL_SCANCODE_4, 0), text("4"), key(SDL_SCANCODE_4, 0, false, 1),
                      text("4"), key(SDL_SCANCODE_4, 0, true)});
  std::vector<std::string> got;
  for (const pc::KeyDelivery& x : d) got.push_back(describe(x));
  EXPECT_EQ(got, (std::vector<std::string>{"down 05 -> 0534", "down 05 -> 0534", "up 05"}));
}

TEST_F(KeysTest, AltEnterSwitchesFullScreenAndIsNoKeyOfTheProgram) {
  const auto d = run({key(SDL_SCANCODE_LALT, A), key(SDL_SCANCODE_RETURN, A),
                      key(SDL_SCANCODE_RETURN, A, false, 1), key(SDL_SCANCODE_RETURN, A, true),
                      key(SDL_SCANCODE_LALT, 0, true)});
  EXPECT_EQ(fullScreenToggles_, 1) << "once for a held key";
  std::vector<std::string> got;
  for (const pc::KeyDelivery& x : d) got.push_back(describe(x));
  EXPECT_EQ(got, (std::vector<std::string>{"down 38", "up 38 alt"}));
}

TEST_F(KeysTest, AKeyThePcHasNotGivesOnlyItsText) {
  EXPECT_TRUE(run({key(SDL_SCANCODE_F13, 0)}).empty());
  const auto d = run({key(SDL_SCANCODE_F13, 0), text("7")});
  std::vector<std::string> got;
  for (const pc::KeyDelivery& x : d) got.push_back(describe(x));
  EXPECT_EQ(got, (std::vector<std::string>{"down 08 -> 0837", "up 08"}));
}

}  // namespace
}  // namespace vornellumbrik::platform
