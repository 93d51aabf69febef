// The terminal byte decoder: what real terminals send for each key, and the PC
// key press (character code, BIOS scan code) it must become.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/terminal_decoder.h"

namespace vornellumbrik::platform {
namespace {

std::vector<TerminalToken> decodeAll(TerminalDecoder& decoder, std::string_view bytes) {
  std::vector<TerminalToken> out;
  decoder.feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, out);
  decoder.flush(out);
  return out;
}

std::vector<TerminalToken> decodeAll(std::string_view bytes) {
  TerminalDecoder decoder;
  return decodeAll(decoder, bytes);
}

// The buffered key presses, as BIOS codes (scan << 8 | character).
std::vector<int> pressCodes(const std::vector<TerminalToken>& events) {
  std::vector<int> codes;
  for (const TerminalToken& e : events) {
    if (e.kind == TerminalToken::Kind::key && e.key.buffered)
      codes.push_back(e.key.buffered->scanCode << 8 | e.key.buffered->character);
  }
  return codes;
}

std::string hex(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", code);
  return text;
}

struct KeyCase {
  const char* terminal;
  std::string_view bytes;
  int code;  // the one BIOS code the bytes must give
};

void expectOnePress(const KeyCase& c) {
  const std::vector<int> codes = pressCodes(decodeAll(c.bytes));
  ASSERT_EQ(codes.size(), 1u) << c.terminal;
  EXPECT_EQ(hex(codes[0]), hex(c.code)) << c.terminal;
}

// Bytes as the terminals send them for single keys.
constexpr KeyCase kLegacyKeys[] = {
    // Text and the control bytes.
    {"text", "a", 0x1E61},
    {"text", "A", 0x1E41},
    {"text", "Z", 0x2C5A},  // the last letter of the bottom row, with Shift
    {"text", "1", 0x0231},
    {"text", "!", 0x0221},
    {"text", " ", 0x3920},
    {"text", "*", 0x092A},  // Shift+8, not the keypad
    {"text", "-", 0x0C2D},
    {"text", "~", 0x297E},
    {"text", "й", 0x10A9},  // ЙЦУКЕН: й is on Q
    {"text", "Я", 0x2C9F},
    {"text", "ё", 0x29F1},
    {"text", "№", 0x04FC},
    {"text", "░", 0x00B0},  // no key of its own
    {"control", "\r", 0x1C0D},
    {"control", "\t", 0x0F09},
    {"control", "\x7f", 0x0E08},                     // Backspace
    {"control", "\x08", 0x2308},                     // Ctrl+H, that is Backspace
    {"control", "\x03", 0x2E03},                     // Ctrl+C
    {"control", "\x0a", 0x240A},                     // Ctrl+J
    {"control", std::string_view("\0", 1), 0x0300},  // Ctrl+2
    {"control", "\x1c", 0x2B1C},
    {"control", "\x1d", 0x1B1D},
    {"control", "\x1e", 0x071E},
    {"control", "\x1f", 0x0C1F},
    {"control", "\x1b", 0x011B},  // Esc after the timeout
    // Alt as an ESC prefix (\033), and as Meta (the top bit).
    {"alt", "\033a", 0x1E00},
    {"alt", "\033й", 0x1000},  // a Cyrillic letter: Alt with its key
    {"alt", "\0331", 0x7800},
    {"alt", "\0330", 0x8100},
    {"alt", "\033-", 0x8200},
    {"alt", "\033=", 0x8300},
    {"alt", "\033\x7f", 0x0E00},
    {"alt", "\033\r", 0x1C00},
    {"alt", "\033\x01", 0x1E00},  // Ctrl+Alt+A: Alt goes first
    {"meta", "\xe1", 0x1E00},
    {"meta", "\xa0", 0x3920},      // Meta+space
    {"meta", "\xc0\x80", 0x7900},  // C0h and C1h start no UTF-8: Meta+@, Meta+A
    {"meta", "\xc1\x80", 0x1E00},
    // xterm.
    {"xterm", "\x1b[A", 0x4800},
    {"xterm", "\x1b[B", 0x5000},
    {"xterm", "\x1b[C", 0x4D00},
    {"xterm", "\x1b[D", 0x4B00},
    {"xterm", "\x1bOD", 0x4B00},
    {"xterm", "\x1b[H", 0x4700},
    {"xterm", "\x1b[F", 0x4F00},
    {"xterm", "\x1bOH", 0x4700},
    {"xterm", "\x1bOF", 0x4F00},
    {"xterm", "\x1b[1;5D", 0x7300},  // Ctrl+Left
    {"xterm", "\x1b[1;5C", 0x7400},
    {"xterm", "\x1b[1;5H", 0x7700},
    {"xterm", "\x1b[1;5F", 0x7500},
    {"xterm", "\x1b[1;5A", 0x8D00},
    {"xterm", "\x1b[1;3D", 0x9B00},  // Alt+Left
    {"xterm", "\x1b[1;2D", 0x4B00},  // Shift+Left
    {"xterm", "\x1b[1;7D", 0x9B00},  // Ctrl+Alt+Left: Alt goes first
    {"xterm", "\x1b[2~", 0x5200},
    {"xterm", "\x1b[3~", 0x5300},
    {"xterm", "\x1b[5~", 0x4900},
    {"xterm", "\x1b[6~", 0x5100},
    {"xterm", "\x1b[5;5~", 0x8400},
    {"xterm", "\x1b[6;5~", 0x7600},
    {"xterm", "\x1b[3;5~", 0x9300},
    {"xterm", "\x1bOP", 0x3B00},
    {"xterm", "\x1bOQ", 0x3C00},
    {"xterm", "\x1bOR", 0x3D00},
    {"xterm", "\x1bOS", 0x3E00},
    {"xterm", "\x1b[1;2P", 0x5400},  // Shift+F1
    {"xterm", "\x1b[1;5P", 0x5E00},  // Ctrl+F1
    {"xterm", "\x1b[1;3P", 0x6800},  // Alt+F1
    {"xterm", "\x1b[1;5R", 0x6000},  // Ctrl+F3 (no cursor report expected)
    {"xterm", "\x1b[15~", 0x3F00},
    {"xterm", "\x1b[17~", 0x4000},
    {"xterm", "\x1b[21~", 0x4400},
    {"xterm", "\x1b[23~", 0x8500},
    {"xterm", "\x1b[24~", 0x8600},
    {"xterm", "\x1b[24;2~", 0x8800},
    {"xterm", "\x1b[15;5~", 0x6200},
    {"xterm", "\x1b[Z", 0x0F00},         // Shift+Tab
    {"xterm", "\x1b[27;5;99~", 0x2E03},  // modifyOtherKeys: Ctrl+C
    {"xterm", "\x1bOM", 0x1C0D},         // keypad Enter in application mode
    {"konsole", "\x1bO5P", 0x5E00},
    // VT220 and the Linux console.
    {"vt220", "\x1b[1~", 0x4700},
    {"vt220", "\x1b[4~", 0x4F00},
    {"vt220", "\x1b[11~", 0x3B00},
    {"vt220", "\x1b[14~", 0x3E00},
    {"linux", "\x1b[[A", 0x3B00},
    {"linux", "\x1b[[E", 0x3F00},
    {"linux", "\x1b[25~", 0x5600},  // Shift+F3
    {"linux", "\x1b[34~", 0x5D00},  // Shift+F10
    // rxvt.
    {"rxvt", "\x1b[7~", 0x4700},
    {"rxvt", "\x1b[8~", 0x4F00},
    {"rxvt", "\x1bOd", 0x7300},  // Ctrl+Left
    {"rxvt", "\x1bOc", 0x7400},
    {"rxvt", "\x1b[d", 0x4B00},    // Shift+Left
    {"rxvt", "\x1b[3^", 0x9300},   // Ctrl+Del
    {"rxvt", "\x1b[11^", 0x5E00},  // Ctrl+F1
    {"rxvt", "\x1b[23$", 0x8700},  // Shift+F11
    {"rxvt", "\x1b[25^", 0x6000},  // Ctrl+Shift+F3: Ctrl goes first
    {"rxvt", "\x1b[3@", 0x9300},   // Ctrl+Shift+Del
    {"rxvt", "\x1b[11@", 0x5E00},  // Ctrl+Shift+F1
};

TEST(TerminalKeysDecoder, LegacySequencesGiveTheirPcKeys) {
  for (const KeyCase& c : kLegacyKeys) {
    SCOPED_TRACE(std::string(c.terminal) + " " + hex(c.code));
    expectOnePress(c);
  }
}

// The progressive keyboard protocol, with releases reported.
constexpr KeyCase kProtocolKeys[] = {
    {"csi-u", "\x1b[97u", 0x1E61},
    {"csi-u", "\x1b[97:65;2;65u", 0x1E41},       // Shift+A with its text
    {"csi-u", "\x1b[97;2u", 0x1E41},             // Shift+A, no text: the shifted key
    {"csi-u", "\x1b[1081::113;;1081u", 0x10A9},  // й on the Q key
    {"csi-u", "\x1b[1081::113;5u", 0x1011},      // Ctrl+Й is Ctrl+Q
    {"csi-u", "\x1b[99;5u", 0x2E03},             // Ctrl+C
    {"csi-u", "\x1b[97;3u", 0x1E00},             // Alt+A
    {"csi-u", "\x1b[97;7u", 0x1E00},             // Ctrl+Alt+A: Alt goes first
    {"csi-u", "\x1b[13u", 0x1C0D},
    {"csi-u", "\x1b[13;5u", 0x1C0A},  // Ctrl+Enter
    {"csi-u", "\x1b[127u", 0x0E08},
    {"csi-u", "\x1b[127;5u", 0x0E7F},  // Ctrl+Backspace
    {"csi-u", "\x1b[9;2u", 0x0F00},    // Shift+Tab
    {"csi-u", "\x1b[9;5u", 0x9400},
    {"csi-u", "\x1b[27u", 0x011B},
    {"csi-u", "\x1b[1;5D", 0x7300},
    {"csi-u", "\x1b[1;5:1D", 0x7300},
    {"csi-u", "\x1b[3;1:2~", 0x5300},      // a repeat is a press
    {"csi-u", "\x1b[57399;;48u", 0x5230},  // keypad 0 with Num Lock
    {"csi-u", "\x1b[57417u", 0x4B00},      // keypad Left
    {"csi-u", "\x1b[57411;5u", 0x9600},    // Ctrl + keypad *
    {"csi-u", "\x1b[57361;5u", 0x7200},    // Ctrl+Print Screen
    {"csi-u", "\x1b[57359;5u", 0x0000},    // Ctrl+Scroll Lock: Break
};

TEST(TerminalKeysDecoder, ProtocolEventsGiveTheirPcKeys) {
  for (const KeyCase& c : kProtocolKeys) {
    SCOPED_TRACE(std::string(c.bytes.substr(1)) + " " + hex(c.code));
    TerminalDecoder decoder;
    decoder.setReportsReleases(true);
    const std::vector<int> codes = pressCodes(decodeAll(decoder, c.bytes));
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(hex(codes[0]), hex(c.code));
  }
}

// What the key watcher sees: make codes and modifiers, presses and releases.
struct StrokeCase {
  std::string_view bytes;
  std::uint8_t scanCode;
  bool ctrl, alt, shift, released;
  bool buffered;
};
constexpr StrokeCase kStrokes[] = {
    {"\x1b[57362u", 0x45, true, false, false, false, false},     // Pause: as Ctrl+Num Lock
    {"\x1b[57362;5u", 0x46, true, false, false, false, true},    // Ctrl+Pause: Break
    {"\x1b[57359;5u", 0x46, true, false, false, false, true},    // Ctrl+Scroll Lock: Break
    {"\x1b[57359;5:3u", 0x46, true, false, false, true, false},  // ... released
    {"\x1b[57360;5u", 0x45, true, false, false, false, false},   // Ctrl+Num Lock
    {"\x1b[57360;7u", 0x45, true, true, false, false, false},    // Ctrl+Alt+Num Lock
    {"\x1b[57361u", 0x37, false, false, false, false, false},    // Print Screen
    {"\x1b[57358u", 0x3A, false, false, false, false, false},    // Caps Lock
    {"\x1b[57442u", 0x1D, false, false, false, false, false},    // Ctrl itself
    {"\x1b[57441;2u", 0x2A, false, false, false, false, false},  // Shift itself, held before: none
    {"\x1b[57447u", 0x36, false, false, false, false, false},
    {"\x1b[57443u", 0x38, false, false, false, false, false},
    {"\x1b[97;1:3u", 0x1E, false, false, false, true, false},  // a released
    {"\x1b[52;5u", 0x05, true, false, false, false, false},    // Ctrl+4: no BIOS code
};

// Legacy keys: the modifiers come from the byte or the sequence.
constexpr StrokeCase kLegacyStrokes[] = {
    {"a", 0x1E, false, false, false, false, true},
    {"A", 0x1E, false, false, true, false, true},
    {"Z", 0x2C, false, false, true, false, true},
    {"\x08", 0x23, true, false, false, false, true},  // Ctrl+H
    {"\xa0", 0x39, false, true, false, false, true},  // Meta+space
    {"й", 0x10, false, false, false, false, true},
    {"Й", 0x10, false, false, true, false, true},
    {"\x01", 0x1E, true, false, false, false, true},
    {"\x1b"
     "a",
     0x1E, false, true, false, false, true},
    {"\x1b[1;6D", 0x4B, true, false, true, false, true},
    {"\x1b[1;4P", 0x3B, false, true, true, false, true},
};

TEST(TerminalKeysDecoder, StrokesForTheKeyWatcher) {
  for (const bool protocol : {true, false}) {
    const std::span<const StrokeCase> cases = protocol
                                                  ? std::span<const StrokeCase>(kStrokes)
                                                  : std::span<const StrokeCase>(kLegacyStrokes);
    for (const StrokeCase& c : cases) {
      SCOPED_TRACE(std::string(c.bytes));
      TerminalDecoder decoder;
      decoder.setReportsReleases(protocol);
      const std::vector<TerminalToken> events = decodeAll(decoder, c.bytes);
      ASSERT_EQ(events.size(), protocol ? 1u : 2u);
      const KeyStroke& s = events[0].key.stroke;
      EXPECT_EQ(s.scanCode, c.scanCode);
      EXPECT_EQ(s.ctrl, c.ctrl);
      EXPECT_EQ(s.alt, c.alt);
      EXPECT_EQ(s.shift, c.shift);
      EXPECT_EQ(s.released, c.released);
      EXPECT_EQ(events[0].key.buffered.has_value(), c.buffered);
    }
  }
}

TEST(TerminalKeysDecoder, ModifierKeysSeeTheModifiersHeldBeforeThem) {
  TerminalDecoder decoder;
  decoder.setReportsReleases(true);
  // Ctrl down, Shift down, Shift up, Ctrl up.
  const auto events =
      decodeAll(decoder, "\x1b[57442;5u\x1b[57441;6u\x1b[57441;6:3u\x1b[57442;5:3u");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_FALSE(events[0].key.stroke.ctrl);
  EXPECT_TRUE(events[1].key.stroke.ctrl);
  EXPECT_FALSE(events[1].key.stroke.shift);
  EXPECT_TRUE(events[2].key.stroke.shift && events[2].key.stroke.ctrl &&
              events[2].key.stroke.released);
  EXPECT_TRUE(events[3].key.stroke.ctrl && !events[3].key.stroke.shift &&
              events[3].key.stroke.released);
}

// Each of the six modifier keys, held, counts as its modifier for the keys
// pressed after it: the right ones as the left ones, Right Alt as Alt.
TEST(TerminalKeysDecoder, EachHeldModifierKeyCountsForTheKeysAfterIt) {
  struct Held {
    std::string_view held;  // the modifier key held, then another pressed
    std::string_view then;
    bool shift, ctrl, alt;  // what the second one sees held
  };
  const Held cases[] = {
      {"\x1b[57441u", "\x1b[57442u", true, false, false},  // left Shift, then Ctrl
      {"\x1b[57447u", "\x1b[57442u", true, false, false},  // right Shift
      {"\x1b[57442u", "\x1b[57441u", false, true, false},  // left Ctrl, then Shift
      {"\x1b[57448u", "\x1b[57441u", false, true, false},  // right Ctrl
      {"\x1b[57443u", "\x1b[57441u", false, false, true},  // left Alt
      {"\x1b[57449u", "\x1b[57441u", false, false, true},  // right Alt
  };
  for (const Held& c : cases) {
    SCOPED_TRACE(std::string(c.held.substr(1)));
    TerminalDecoder decoder;
    decoder.setReportsReleases(true);
    const auto events = decodeAll(decoder, std::string(c.held) + std::string(c.then));
    ASSERT_EQ(events.size(), 2u);
    const KeyStroke& s = events[1].key.stroke;
    EXPECT_EQ(s.shift, c.shift);
    EXPECT_EQ(s.ctrl, c.ctrl);
    EXPECT_EQ(s.alt, c.alt);
  }
}

TEST(TerminalKeysDecoder, LegacyKeysAreReleasedAtOnce) {
  const auto events = decodeAll("\x03");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[0].key.stroke.released);
  EXPECT_TRUE(events[1].key.stroke.released);
  EXPECT_EQ(events[1].key.stroke.scanCode, 0x2E);
  EXPECT_TRUE(events[1].key.stroke.ctrl);
  EXPECT_FALSE(events[1].key.buffered);
  EXPECT_EQ(events[0].key.stroke.character, 0x03);
}

// 08h is Ctrl+H, which the PC takes as Backspace, and 7Fh is what nearly
// every terminal's Backspace key sends: both delete, whatever the terminal's
// erase character. Only the key the watcher sees follows it.
TEST(TerminalKeysDecoder, BothBackspaceBytesDeleteWhateverTheEraseCharacter) {
  struct Erase {
    std::uint8_t erase;
    std::vector<int> codes;  // of 08h, then 7Fh
  };
  const Erase cases[] = {
      {0x7F, {0x2308, 0x0E08}},  // Ctrl+H, Backspace
      {0x08, {0x0E08, 0x0E08}},  // Backspace, and DEL too
  };
  for (const Erase& c : cases) {
    SCOPED_TRACE(c.erase);
    TerminalDecoder decoder(c.erase);
    EXPECT_EQ(pressCodes(decodeAll(decoder, "\x08\x7f")), c.codes);
  }
}

TEST(TerminalKeysDecoder, SequencesSplitAcrossReadsWaitForTheirRest) {
  struct Split {
    std::vector<std::string_view> parts;
    std::vector<int> codes;
  };
  const Split splits[] = {
      {{"\x1b", "[", "1;5", "D"}, {0x7300}},
      {{"\xd0", "\xb9"}, {0x10A9}},      // й in two reads
      {{"\xe2\x96", "\x91"}, {0x00B0}},  // ░ in two reads
      {{"12\x1b[", "3~4"}, {0x0231, 0x0332, 0x5300, 0x0534}},
  };
  for (const Split& s : splits) {
    TerminalDecoder decoder;
    std::vector<TerminalToken> out;
    for (std::string_view part : s.parts) {
      decoder.feed({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()}, out);
    }
    EXPECT_FALSE(decoder.hasPartial());
    EXPECT_EQ(pressCodes(out), s.codes);
  }
}

TEST(TerminalKeysDecoder, EscapeTimeoutDecidesWhatAnEscMeans) {
  struct Timed {
    std::string_view bytes;
    std::vector<int> beforeTimeout;
    std::vector<int> afterTimeout;
  };
  const Timed cases[] = {
      {"\x1b", {}, {0x011B}},
      {"\x1b[", {}, {0x1A00}},  // Alt+[
      {"\x1bO", {}, {0x1800}},  // Alt+Shift+O
      {"\x1b\x1b", {0x011B}, {0x011B, 0x011B}},
      {"\x1b[1;5", {}, {}},     // a sequence cut short is dropped
      {"\x1b[1", {}, {}},       // also after one parameter byte: not Alt+[ and 1
      {"\x1b]", {}, {0x1B00}},  // Alt+]
      {"\x1bP", {}, {0x1900}},  // Alt+Shift+P
      {"\xd0", {}, {0x1900}},   // a UTF-8 start cut short: Meta+Shift+P
      {"\x1b[M !", {}, {}},     // a mouse report cut short is dropped
  };
  for (const Timed& c : cases) {
    SCOPED_TRACE(std::string(c.bytes.substr(1)));
    TerminalDecoder decoder;
    std::vector<TerminalToken> out;
    decoder.feed({reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()}, out);
    EXPECT_EQ(pressCodes(out), c.beforeTimeout);
    EXPECT_TRUE(decoder.hasPartial());
    decoder.flush(out);
    EXPECT_EQ(pressCodes(out), c.afterTimeout);
    EXPECT_FALSE(decoder.hasPartial());
  }
}

TEST(TerminalKeysDecoder, AnswersToQueriesStayOutOfTheKeys) {
  TerminalDecoder decoder;
  decoder.expectCursorReport(true);
  std::vector<TerminalToken> events;
  const auto feed = [&](std::string_view bytes) {
    decoder.feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, events);
  };
  feed("a\x1b[12;40R\x1b[?31u\x1b[?62;22c");
  // The read that brought the report is over: CSI 1;5R is a key again.
  feed("\x1b[1;5Rb");
  decoder.flush(events);
  ASSERT_EQ(events.size(), 9u);  // a (2), report, flags, attributes, Ctrl+F3 (2), b (2)
  EXPECT_EQ(events[2].kind, TerminalToken::Kind::cursorReport);
  EXPECT_EQ(events[2].row, 12);
  EXPECT_EQ(events[2].column, 40);
  EXPECT_EQ(events[3].kind, TerminalToken::Kind::keyboardFlags);
  EXPECT_EQ(events[3].flags, 31);
  EXPECT_EQ(events[4].kind, TerminalToken::Kind::deviceAttributes);
  EXPECT_EQ(pressCodes(events), (std::vector<int>{0x1E61, 0x6000, 0x3062}));
}

// A terminal answers its queries in order: two reports in one read are the
// late answer to a query that was given up and the answer to the one now
// asked. Both are reports, even on row 1, where a report looks like xterm's
// F3 with modifiers; the caller takes the last.
TEST(TerminalKeysDecoder, EveryReportOfTheReadThatAnswersAQueryIsAReport) {
  TerminalDecoder decoder;
  decoder.expectCursorReport(true);
  const auto events = decodeAll(decoder, "\x1b[3;9R\x1b[1;7R");
  ASSERT_EQ(events.size(), 2u);
  for (const TerminalToken& e : events) EXPECT_EQ(e.kind, TerminalToken::Kind::cursorReport);
  EXPECT_EQ(events[1].row, 1);
  EXPECT_EQ(events[1].column, 7);
}

// With no report asked for, a report is never a key: a row other than 1
// cannot be xterm's F3 (CSI 1 ; modifiers R), which stays a key.
TEST(TerminalKeysDecoder, AReportNobodyAskedForIsNoKey) {
  struct Case {
    std::string_view bytes;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"\x1b[5;3R", {}},  // not Alt+F3
      {"\x1b[24;80R", {}},
      {"\x1b[1;3R", {0x6A00}},  // Alt+F3
      {"\x1b[1;5R", {0x6000}},  // Ctrl+F3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bytes.substr(1)));
    EXPECT_EQ(pressCodes(decodeAll(c.bytes)), c.codes);
  }
}

TEST(TerminalKeysDecoder, SequencesThatAreNotKeysAreSkipped) {
  // Bracketed-paste marks, a focus report, a mouse report, an unknown final,
  // an over-long sequence; the keys around them still come through.
  TerminalDecoder decoder;
  std::vector<TerminalToken> out;
  auto feed = [&](std::string_view bytes) {
    decoder.feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, out);
  };
  feed("\x1b[200~1\x1b[201~\x1b[I\x1b[<0;3;4M2\x1b[99~3\x1b[");
  feed(std::string(300, '1'));
  EXPECT_FALSE(decoder.hasPartial());
  // Answers in string form (OSC, DCS) and with intermediates are no keys.
  feed(
      "\x1b]11;rgb:0000/0000/0000\x1b\\5\x1bP>|xterm(388)\x1b\\6\x1b]10;?\x07"
      "7\x1b[?1;2$y8");
  feed("4");
  EXPECT_EQ(pressCodes(out),
            (std::vector<int>{0x0231, 0x0332, 0x0433, 0x0635, 0x0736, 0x0837, 0x0938, 0x0534}));
}

// Feeds `bytes` in reads of `chunk` bytes, holding the decoder to its
// bound on what it keeps after every read; then the escape timeout.
std::vector<int> pressCodesInReads(std::string_view bytes, std::size_t chunk) {
  TerminalDecoder decoder;
  std::vector<TerminalToken> out;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    const std::string_view part = bytes.substr(at, chunk);
    decoder.feed({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()}, out);
    EXPECT_LE(decoder.partialSize(), TerminalDecoder::kMaxSequence);
  }
  decoder.flush(out);
  EXPECT_FALSE(decoder.hasPartial());
  return pressCodes(out);
}

constexpr std::size_t kReadSizes[] = {1, 7, 100, 4096};

struct Skipped {
  const char* what;
  std::string bytes;
  std::vector<int> codes;  // of what follows 1 and the bytes, then 2
};

// However long a sequence or string is, it is discarded whole, up to its
// terminator, and nothing of it is typed.
TEST(TerminalKeysDecoder, ALongSequenceIsDiscardedWhole) {
  const std::string digits(1000, '9');
  const std::string text(1000, 'x');
  const Skipped cases[] = {
      {"CSI", "\x1b[" + digits + "A", {}},
      {"CSI with parameters", "\x1b[" + digits + ";" + digits + ";5~", {}},
      {"CSI with a marker", "\x1b[?" + digits + "$y", {}},
      {"OSC ended by BEL", "\x1b]" + text + "\x07", {}},
      {"OSC ended by ST", "\x1b]" + text + "\x1b\\", {}},
      {"DCS", "\x1bP" + text + "\x1b\\", {}},
      {"APC", "\x1b_" + text + "\x1b\\", {}},
      {"PM", "\x1b^" + text + "\x1b\\", {}},
      {"SOS", "\x1bX" + text + "\x1b\\", {}},
      // As with a short one, what cannot be part of it ends it, and counts.
      {"CSI broken by Enter", "\x1b[" + digits + "\r", {0x1C0D}},
      {"OSC broken by a key", "\x1b]" + text + "\x1b[A", {0x4800}},
  };
  for (const Skipped& c : cases) {
    for (const std::size_t chunk : kReadSizes) {
      SCOPED_TRACE(std::string(c.what) + " in reads of " + std::to_string(chunk));
      std::vector<int> expected{0x0231};
      expected.insert(expected.end(), c.codes.begin(), c.codes.end());
      expected.push_back(0x0332);
      EXPECT_EQ(pressCodesInReads("1" + c.bytes + "2", chunk), expected);
    }
  }
}

// A sequence too long to keep is discarded up to its end even when the
// escape timeout falls inside it; an Esc pressed into a string that never
// ends gives the keys back.
TEST(TerminalKeysDecoder, ALongSequenceOutlastsTheEscapeTimeout) {
  const std::string digits(300, '9');
  const std::string text(300, 'x');
  struct Timed {
    const char* what;
    std::vector<std::string> parts;  // an empty part: the escape timeout
    std::vector<int> codes;
  };
  const Timed cases[] = {
      {"CSI", {"\x1b[" + digits, "", "99A", "", "2"}, {0x0332}},
      {"OSC", {"\x1b]" + text, "", "xx\x07", "2"}, {0x0332}},
      {"OSC, then Esc", {"\x1b]" + text + "\x1b", "", "2"}, {0x0332}},
  };
  for (const Timed& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalDecoder decoder;
    std::vector<TerminalToken> out;
    for (const std::string& part : c.parts) {
      if (part.empty()) {
        decoder.flush(out);
      } else {
        decoder.feed({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()}, out);
      }
    }
    EXPECT_EQ(pressCodes(out), c.codes);
  }
}

// A terminal that another program left in mouse mode reports the mouse; the
// reports are no keys, in any of their forms.
TEST(TerminalKeysDecoder, MouseReportsAreNoKeys) {
  const Skipped cases[] = {
      {"X10: button 1 at 1,1", "\x1b[M !!", {}},
      {"X10: coordinates that look like keys", "\x1b[M 5A", {}},
      {"X10: coordinates beyond 95", "\x1b[M#\xff\xd0", {}},
      {"urxvt", "\x1b[32;21;33M", {}},
      {"SGR press", "\x1b[<0;21;33M", {}},
      {"SGR release", "\x1b[<0;21;33m", {}},
  };
  for (const Skipped& c : cases) {
    for (const std::size_t chunk : kReadSizes) {
      SCOPED_TRACE(std::string(c.what) + " in reads of " + std::to_string(chunk));
      EXPECT_EQ(pressCodesInReads("1" + c.bytes + "2", chunk), (std::vector<int>{0x0231, 0x0332}));
    }
  }
}

TEST(TerminalKeysDecoder, APasteOfThousandsOfCharactersComesThroughWhole) {
  std::string paste;
  for (int i = 0; i < 1000; ++i) paste += "7й\r";
  const auto codes = pressCodes(decodeAll(paste));
  ASSERT_EQ(codes.size(), 3000u);
  EXPECT_EQ(codes[2998], 0x10A9);
  EXPECT_EQ(codes[2999], 0x1C0D);
}

}  // namespace
}  // namespace vornellumbrik::platform

namespace vornellumbrik::platform {
namespace {

// Text typed on a terminal in an 8-bit character set (the locale's): one byte
// a character, each on the key of the ЙЦУКЕН layout that types it, the same
// PC key presses as its UTF-8 form gives.
TEST(TerminalKeysDecoder, TextInAnEightBitSetGivesTheSameKeysAsInUtf8) {
  struct Case {
    TerminalCharset charset;
    std::string_view bytes;  // й, Я, a, then ё or № where the set has it
    std::string_view utf8;   // the same text
  };
  const Case cases[] = {
      // clang-format off
      {TerminalCharset::koi8r, "\xCA\xF1" "a\xA3", "йЯaё"},
      {TerminalCharset::koi8u, "\xCA\xF1" "a\xA3", "йЯaё"},
      {TerminalCharset::windows1251, "\xE9\xDF" "a\xB9", "йЯa№"},
      {TerminalCharset::iso8859_5, "\xD9\xCF" "a\xF0", "йЯa№"},
      {TerminalCharset::codePage866, "\xA9\x9F" "a\xFC", "йЯa№"},
      // clang-format on
  };
  for (const Case& c : cases) {
    TerminalDecoder decoder(0x7F, c.charset);
    const std::vector<int> codes = pressCodes(decodeAll(decoder, c.bytes));
    EXPECT_EQ(codes, pressCodes(decodeAll(c.utf8))) << static_cast<int>(c.charset);
    EXPECT_EQ(codes.size(), 4U);
  }
  // A byte that is no character of the set types nothing.
  for (const auto& [charset, byte] : {std::pair{TerminalCharset::windows1251, "\x98"},
                                      std::pair{TerminalCharset::iso8859_5, "\x85"}}) {
    TerminalDecoder decoder(0x7F, charset);
    EXPECT_TRUE(pressCodes(decodeAll(decoder, byte)).empty()) << static_cast<int>(charset);
  }
  // In UTF-8 the same bytes are no Cyrillic (they are Meta keys).
  EXPECT_NE(pressCodes(decodeAll("\xCA\xF1"
                                 "a\xA3")),
            pressCodes(decodeAll("йЯaё")));
}

// The terminal's own sequences come before the built-in tables: st's editing
// keys in its normal keypad mode (two of which are other keys, or the start
// of a mouse report, to the built-in tables), and the keys of a terminfo
// entry. Sequences that are no CSI or SS3 sequence are not taken.
TEST(TerminalKeysDecoder, TheTerminalsOwnSequencesComeFirst) {
  std::vector<KeySequence> st(stNormalKeypadKeys().begin(), stNormalKeypadKeys().end());
  const std::vector<KeySequence> ownKeys = {
      {"\x1b[247z", {pc::kInsert}},
      {"\x1bO5Y", {pc::kEnd, {.ctrl = true}}},
      {"\x1b"
       "A",
       {pc::kUp}},               // no CSI or SS3 sequence: ESC A stays Alt+A
      {"\x1b[3~", {pc::kHome}},  // a terminal's own meaning wins
      {"\x1b[[A", {pc::kHome}},  // the Linux console's form is its own
  };
  struct Case {
    const char* what;
    const std::vector<KeySequence>* keys;
    std::string_view bytes;
    std::vector<int> codes;
  };
  const std::vector<KeySequence> none;
  const Case cases[] = {
      {"st Ins", &st, "\x1b[4h", {0x5200}},
      {"st Del", &st, "\x1b[P", {0x5300}},
      {"st Ctrl+End", &st, "\x1b[J", {0x7500}},
      {"st Shift+End", &st, "\x1b[K", {0x4F00}},
      {"st Shift+Ins", &st, "\x1b[4l", {0x5200}},
      {"st Ctrl+Ins", &st, "\x1b[L", {0x9200}},
      {"st Shift+Del", &st, "\x1b[2K", {0x5300}},
      {"st Shift+Home", &st, "\x1b[2J", {0x4700}},
      // Ctrl+Del is no mouse report: the three keys after it are keys.
      {"st Ctrl+Del", &st, "\x1b[M123", {0x9300, 0x0231, 0x0332, 0x0433}},
      {"st Home", &st, "\x1b[H", {0x4700}},
      // Elsewhere CSI P is F1 (which types nothing) and CSI M a mouse report.
      {"xterm CSI P", &none, "\x1b[P", {0x3B00}},
      {"xterm CSI M", &none, "\x1b[M123", {}},
      {"xterm CSI 4 h", &none, "\x1b[4h", {}},
      {"own Ins", &ownKeys, "\x1b[247z", {0x5200}},
      {"own Ctrl+End", &ownKeys, "\x1bO5Y", {0x7500}},
      {"own ESC A",
       &ownKeys,
       "\x1b"
       "A",
       {0x1E00}},
      {"own meaning", &ownKeys, "\x1b[3~", {0x4700}},
      {"own Linux form", &ownKeys, "\x1b[[A", {0x3B00}},
      {"own near miss", &ownKeys, "\x1b[248z", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalDecoder decoder(0x7F, TerminalCharset::utf8, *c.keys);
    std::vector<int> codes;
    for (const TerminalToken& e : decodeAll(decoder, c.bytes)) {
      if (e.kind == TerminalToken::Kind::key && e.key.buffered)
        codes.push_back(e.key.buffered->scanCode << 8 | e.key.buffered->character);
      else if (e.kind == TerminalToken::Kind::key && !e.key.stroke.released)
        codes.push_back(0);  // a key without a BIOS code
    }
    EXPECT_EQ(codes, c.codes);
  }
}

// What the kept bytes wait for: the Esc key's short while for a lone ESC,
// the longer one for anything that has begun and has a rest to come.
TEST(TerminalKeysDecoder, SaysWhatTheKeptBytesWaitFor) {
  using Partial = TerminalDecoder::Partial;
  struct Case {
    std::string_view bytes;
    Partial partial;
  };
  const Case cases[] = {
      {"", Partial::none},
      {"12", Partial::none},
      {"\x1b", Partial::escape},
      {"\x1b\x1b", Partial::escape},  // the first is the Esc key already
      {"12\x1b", Partial::escape},
      {"\x1b[", Partial::sequence},
      {"\x1b[1;5", Partial::sequence},
      {"\x1bO", Partial::sequence},
      {"\x1b[[", Partial::sequence},
      {"\x1b]0;title", Partial::sequence},
      {"\x1bP$r", Partial::sequence},
      {"\x1b]0;title\x1b", Partial::sequence},  // maybe the start of its ST
      {"\x1b[M !", Partial::sequence},
      {"\xd0", Partial::sequence},
      {"\xe2\x96", Partial::sequence},
      {"\x1b\xd0", Partial::sequence},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    TerminalDecoder decoder;
    std::vector<TerminalToken> out;
    decoder.feed({reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()}, out);
    EXPECT_EQ(decoder.partial(), c.partial);
  }
}

// The cursor's shape and colour as the terminal answers them, whole or in
// pieces, terminated by ST or BEL; what is no such answer is no answer, and
// never a key.
TEST(TerminalKeysDecoder, TheCursorsShapeAndColourAreAnswers) {
  struct Case {
    std::vector<std::string_view> parts;
    std::optional<int> shape;
    std::optional<std::string> colour;
  };
  const Case cases[] = {
      {{"\x1bP1$r4 q\x1b\\"}, 4, std::nullopt},
      {{"\x1bP1$r", "2 q", "\x1b", "\\"}, 2, std::nullopt},
      {{"\x1bP1$r12 q\x1b\\"}, 12, std::nullopt},
      {{"\x1bP0$r\x1b\\"}, std::nullopt, std::nullopt},      // not understood
      {{"\x1bP1$r q\x1b\\"}, std::nullopt, std::nullopt},    // no number
      {{"\x1bP1$r0;1m\x1b\\"}, std::nullopt, std::nullopt},  // another setting
      {{"\x1b]12;rgb:cccc/cccc/cccc\a"}, std::nullopt, "rgb:cccc/cccc/cccc"},
      {{"\x1b]12;", "#ff0000", "\x1b\\"}, std::nullopt, "#ff0000"},
      {{"\x1b]12;?\a"}, std::nullopt, std::nullopt},
      {{"\x1b]12;\a"}, std::nullopt, std::nullopt},
      {{"\x1b]12;red\x01\a"}, std::nullopt, std::nullopt},  // nothing to send back
      {{"\x1b]11;rgb:0000/0000/0000\a"}, std::nullopt, std::nullopt},
      {{"\x1b]112\a"}, std::nullopt, std::nullopt},
      {{"\x1b]12;blue\x1b[A"}, std::nullopt, std::nullopt},  // broken off by a key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.parts[0])));
    TerminalDecoder decoder;
    std::vector<TerminalToken> out;
    for (std::string_view part : c.parts) {
      decoder.feed({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()}, out);
    }
    decoder.flush(out);
    std::optional<int> shape;
    std::optional<std::string> colour;
    for (const TerminalToken& t : out) {
      if (t.kind == TerminalToken::Kind::cursorShape) shape = t.shape;
      if (t.kind == TerminalToken::Kind::cursorColour) colour = t.colour;
    }
    EXPECT_EQ(shape, c.shape);
    EXPECT_EQ(colour, c.colour);
    const bool brokenOff = c.parts[0].ends_with("\x1b[A");
    EXPECT_EQ(pressCodes(out), brokenOff ? std::vector<int>{0x4800} : std::vector<int>{});
  }
}

}  // namespace
}  // namespace vornellumbrik::platform
