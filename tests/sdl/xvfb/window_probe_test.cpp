// The window probe on a virtual X display: real key events reach it with
// their PC scan codes, typed text (Cyrillic too) arrives as code page 866,
// and the window shows, dot for dot, what the text renderer draws for the
// cells it should show: blinking text in its off phase, the cursor in its
// off phase and in insert mode included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "charset/code_page_866.h"
#include "platform/pc/vga/text_renderer.h"
#include "sdl/programs/probe_screen.h"
#include "sdl/support/png_file.h"
#include "sdl/support/xvfb_display.h"

namespace vornellumbrik::test {
namespace {

using platform::BlinkPhase;

constexpr auto kEventTimeout = 15s;

class WindowProbe : public testing::Test {
 protected:
  void startProbe(const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv{VORNELLUMBRIK_WINDOW_PROBE};
    argv.insert(argv.end(), options.begin(), options.end());
    // SDL on X11 whatever the machine prefers, and no session bus to look
    // for (nor to start).
    probe_ =
        display_.start(argv, true, {"SDL_VIDEODRIVER=x11", "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    ASSERT_EQ(probe_->readLine(kEventTimeout), "ready");
    window_ = display_.findWindow(kProbeTitle);
    display_.focus(window_);
  }

  // The next `count` lines the probe printed that start with `kind` ("key",
  // "text"), without it; lines of other kinds stay for their own turn.
  std::vector<std::string> lines(const std::string& kind, std::size_t count) {
    const auto ofKind = [&](const std::string& line) { return line.rfind(kind + " ", 0) == 0; };
    while (static_cast<std::size_t>(std::count_if(unread_.begin(), unread_.end(), ofKind)) <
           count) {
      std::optional<std::string> line = probe_->readLine(kEventTimeout);
      if (!line) break;
      unread_.push_back(std::move(*line));
    }
    std::vector<std::string> out;
    for (auto at = unread_.begin(); at != unread_.end() && out.size() < count;) {
      if (ofKind(*at)) {
        out.push_back(at->substr(kind.size() + 1));
        at = unread_.erase(at);
      } else {
        ++at;
      }
    }
    return out;
  }

  // Compares the window with the renderer's picture of the probe's screen.
  // Both pictures are kept in the test's output directory for a reader.
  void expectScreen(const ProbeState& state, BlinkPhase phase) {
    const std::vector<std::uint8_t> cells = probeCells(state);
    const platform::TextPage page{kProbeColumns, kProbeRows, cells};
    RgbImage expected{page.pixelWidth(), page.pixelHeight(),
                      platform::renderTextPage(page, phase, probeCursor(state))};
    for (std::uint32_t& p : expected.pixels) p &= 0xFFFFFF;
    const RgbImage shot = display_.screenshot(window_);

    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(VORNELLUMBRIK_SCREENSHOTS);
    const std::string actualPath = std::string(VORNELLUMBRIK_SCREENSHOTS) + "/" + name + ".png";
    const std::string expectedPath =
        std::string(VORNELLUMBRIK_SCREENSHOTS) + "/" + name + "-expected.png";
    writePng(actualPath, shot);
    writePng(expectedPath, expected);

    ASSERT_EQ(shot.width, expected.width);
    ASSERT_EQ(shot.height, expected.height);
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
      if (shot.pixels[i] != expected.pixels[i] && differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at x " << first % static_cast<std::size_t>(shot.width)
                             << ", y " << first / static_cast<std::size_t>(shot.width) << "; see "
                             << actualPath << " and " << expectedPath;
  }

  XvfbDisplay display_;
  std::unique_ptr<ChildProcess> probe_;
  std::list<std::string> unread_;
  std::string window_;
};

std::vector<std::string> hexBytes(std::string_view bytes) {
  std::vector<std::string> out;
  for (const char b : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(b));
    out.push_back(hex);
  }
  return out;
}

std::string keycode(int code) {
  return XvfbDisplay::keycode(code);
}

TEST_F(WindowProbe, TextOfTheLayoutArrivesInCodePage866WithTheKeysThatMadeIt) {
  display_.setKeyboardLayout("ru");
  ASSERT_NO_FATAL_FAILURE(startProbe());
  display_.type("220 ");
  // П р и в е т: Shift + the G key, then H, B, D, T, N on the ЙЦУКЕН layout.
  display_.keyDown(keycode(50));
  display_.keys({keycode(42)});
  display_.keyUp(keycode(50));
  display_.keys({keycode(43), keycode(56), keycode(40), keycode(28), keycode(57)});
  constexpr std::string_view kTyped = "220 Привет"_cp866;
  const std::string typed(kTyped);
  EXPECT_EQ(lines("text", typed.size()), hexBytes(typed));
  // Home and keypad 7 are two keys; Ins switches the cursor to insert.
  display_.keys({"Home", "KP_Home", "Insert"});
  const std::vector<std::string> keys{
      "down 03",    "up 03",    "down 03", "up 03", "down 0B",    "up 0B",   "down 39", "up 39",
      "down 2A",    "down 22",  "up 22",   "up 2A", "down 23",    "up 23",   "down 30", "up 30",
      "down 20",    "up 20",    "down 14", "up 14", "down 31",    "up 31",  //
      "down E0 47", "up E0 47", "down 47", "up 47", "down E0 52", "up E0 52"};
  EXPECT_EQ(lines("key", keys.size()), keys);
  expectScreen({.typed = typed, .lastKey = "up E0 52", .insert = true}, {});
}

TEST_F(WindowProbe, TheBlinkingTextHasItsOffPhase) {
  ASSERT_NO_FATAL_FAILURE(startProbe({"--text-off"}));
  expectScreen({}, {.textShown = false, .cursorShown = true});
}

TEST_F(WindowProbe, TheCursorHasItsOffPhase) {
  ASSERT_NO_FATAL_FAILURE(startProbe({"--cursor-off"}));
  expectScreen({}, {.textShown = true, .cursorShown = false});
}

std::string keyLine(int make, const char* prefix, bool released) {
  char line[24];
  std::snprintf(line, sizeof line, "%s %s%02X", released ? "up" : "down", prefix, make);
  return line;
}

// X keycodes as the evdev driver numbers them (Xvfb's own keymap): the
// Linux key code + 8. For the keys of the first PC keyboards that is the PC
// scan code + 8; the later keys have numbers of their own.
struct ExtendedKey {
  int keycode;
  int make;
  const char* prefix;
  const char* name;
};
constexpr ExtendedKey kLaterKeys[] = {
    {104, 0x1C, "E0 ", "keypad Enter"}, {105, 0x1D, "E0 ", "right Ctrl"},
    {106, 0x35, "E0 ", "keypad /"},     {107, 0x37, "E0 ", "Print Screen"},
    {108, 0x38, "E0 ", "right Alt"},    {110, 0x47, "E0 ", "Home"},
    {111, 0x48, "E0 ", "Up"},           {112, 0x49, "E0 ", "PgUp"},
    {113, 0x4B, "E0 ", "Left"},         {114, 0x4D, "E0 ", "Right"},
    {115, 0x4F, "E0 ", "End"},          {116, 0x50, "E0 ", "Down"},
    {117, 0x51, "E0 ", "PgDn"},         {118, 0x52, "E0 ", "Ins"},
    {119, 0x53, "E0 ", "Del"},          {127, 0x45, "E1 ", "Pause"},
    {133, 0x5B, "E0 ", "left Windows"}, {134, 0x5C, "E0 ", "right Windows"},
    {135, 0x5D, "E0 ", "Menu"},
};

TEST_F(WindowProbe, EveryKeyArrivesWithItsPcScanCode) {
  ASSERT_NO_FATAL_FAILURE(startProbe());
  std::vector<std::string> keycodes;
  std::vector<std::string> expected;
  // Esc (1) to F12 (58h), but for 54h-55h, which evdev gives to other keys.
  for (int make = 0x01; make <= 0x58; ++make) {
    if (make == 0x54 || make == 0x55) continue;
    keycodes.push_back(keycode(make + 8));
    expected.push_back(keyLine(make, "", false));
    expected.push_back(keyLine(make, "", true));
  }
  for (const ExtendedKey& k : kLaterKeys) {
    keycodes.push_back(keycode(k.keycode));
    expected.push_back(keyLine(k.make, k.prefix, false));
    expected.push_back(keyLine(k.make, k.prefix, true));
  }
  display_.keys(keycodes);
  EXPECT_EQ(lines("key", expected.size()), expected);
}

TEST_F(WindowProbe, AKeyHeldDownIsReleasedOnlyWhenLetGo) {
  ASSERT_NO_FATAL_FAILURE(startProbe());
  display_.keyDown(keycode(37));  // left Ctrl
  EXPECT_EQ(lines("key", 1), std::vector<std::string>{"down 1D"});
  display_.keys({keycode(127), keycode(78)});  // Pause, Scroll Lock: Ctrl+Break both
  EXPECT_EQ(lines("key", 4),
            (std::vector<std::string>{"down E1 45", "up E1 45", "down 46", "up 46"}));
  display_.keyUp(keycode(37));
  EXPECT_EQ(lines("key", 1), std::vector<std::string>{"up 1D"});
  expectScreen({.typed = {}, .lastKey = "up 1D"}, {});
}

}  // namespace
}  // namespace vornellumbrik::test
