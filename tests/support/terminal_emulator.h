// A real terminal emulator (libvterm) that the test feeds with what a
// program wrote to its terminal, and reads back as a user would see it: the
// text of the cells, their colours and attributes, the cursor, the bells;
// with the answers a terminal gives to the program's queries (the cursor
// report, the device attributes and, when asked for, the keyboard protocol's
// query, whose pushed flags it keeps), for the test to hand back.
//
//   TerminalEmulator screen(25, 80);
//   screen.feed(bytesTheProgramWrote);
//   EXPECT_EQ(screen.rowText(3), "...");
//   EXPECT_EQ(pcColour(screen.cellStyle(3, 1).foreground), 14);  // yellow
//
// Rows and columns count from 1, as on the program's own screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace vornellumbrik::test {

// The colours and attributes of one cell. Indices are those of the
// 256-colour palette (0-15 the 16 standard colours); -1 is the terminal's
// default colour. A cell drawn in direct RGB colour shows the standard colour
// of that RGB value, or -2 when it is none of them.
struct CellStyle {
  int foreground = -1;
  int background = -1;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  bool italic = false;
  bool strike = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The PC colour number (0-15) of a terminal colour index 0-15 (whose order
// is black, red, green, yellow, blue, ...); other values are returned as they are.
int pcColour(int terminalColour);
// The terminal colour index of a PC colour number: its inverse.
int terminalColour(int pcColour);

enum class CursorLook : std::uint8_t { block, underline, bar };

struct CursorState {
  int row = 1;
  int column = 1;
  bool visible = true;
  CursorLook look = CursorLook::block;
  bool blinking = true;
};

struct EmulatorOptions {
  // Answer the progressive keyboard protocol query (CSI ? u) as kitty does,
  // and keep track of the flags the program pushes and pops. Off: the query is
  // left unanswered, as by a terminal that does not know the protocol.
  bool kittyKeyboard = false;
  // Answer the cursor report and the device attributes; off, as a terminal
  // that answers nothing.
  bool answerQueries = true;
  // The cursor's colour the terminal has (given it by someone before), and
  // answers OSC 12 ; ? with, as xterm does; none: a terminal that does not
  // answer, its cursor in its own default colour. Either way the emulator
  // keeps track of the colours the program gives the cursor (OSC 12) and of
  // resets to the terminal's own default (OSC 112).
  std::optional<std::string> cursorColour{};
};

class TerminalEmulator {
 public:
  TerminalEmulator(int rows, int columns, EmulatorOptions options = {});
  ~TerminalEmulator();
  TerminalEmulator(const TerminalEmulator&) = delete;
  TerminalEmulator& operator=(const TerminalEmulator&) = delete;

  // Emulates what the program wrote; the answers to its queries in it are
  // kept, in order, for takeAnswers.
  void feed(std::string_view bytes);
  // Hands bytes to the emulator past the query answers and the keyboard
  // protocol: to see how the terminal treats what comes after (a shell's
  // output), or to spoil the screen the way a terminal's own reflow would.
  void feedDirectly(std::string_view bytes);
  // The answers to be written back to the program since the last call.
  std::string takeAnswers();
  void resize(int rows, int columns);
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // A row's text as UTF-8, trailing blanks removed.
  std::string rowText(int row) const;
  // A row's text as UTF-8 with every cell, blanks kept.
  std::string rowCells(int row) const;
  // Cells `from` to `to` of a row as UTF-8, blanks kept.
  std::string rowCells(int row, int from, int to) const;
  // The whole screen, rows joined by newlines, each trimmed (for messages).
  std::string screenText() const;
  // Whether the UTF-8 text stands anywhere on the screen (within one row).
  bool shows(std::string_view utf8) const;
  // One cell's text as UTF-8 (a blank for an empty cell).
  std::string cellText(int row, int column) const;
  // One cell's first character (a blank for an empty cell).
  char32_t cellCharacter(int row, int column) const;
  // One cell as a code page 866 byte, or nothing when its character has none.
  std::optional<std::uint8_t> cellByte(int row, int column) const;
  CellStyle cellStyle(int row, int column) const;
  // A cell's colours as PC colour numbers (0-15), whether the terminal was
  // given them as palette indices or as direct RGB; -1 the terminal's
  // default colour, -2 an RGB colour none of the 16, -3 an index beyond 15.
  int pcForeground(int row, int column) const;
  int pcBackground(int row, int column) const;
  CursorState cursor() const;
  // The attributes the terminal would give the next text written to it.
  CellStyle penStyle() const;
  // How many bells (BEL) it has rung.
  int bells() const { return bells_; }
  // The keyboard protocol flags pushed and not popped yet (kittyKeyboard
  // only; empty when none are in force).
  const std::vector<int>& keyboardFlagStack() const { return keyboardFlags_; }
  // The cursor's colour as the program last set it; the colour it was given
  // when the program set none; "" for the terminal's own default.
  const std::string& cursorColour() const { return cursorColour_; }

 private:
  void keyboardProtocol(char leader, const std::string& parameters);
  void operatingSystemCommand(const std::string& command);

  EmulatorOptions options_;
  int rows_;
  int columns_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string answers_;
  bool visible_ = true;
  CursorLook look_ = CursorLook::block;
  bool blinking_ = true;
  int bells_ = 0;
  std::vector<int> keyboardFlags_;
  std::string cursorColour_;
  enum class CsiState : std::uint8_t {
    none,
    escape,
    introduced,
    command,        // in an OSC
    commandEscape,  // an ESC in an OSC: its ST, or something else
  } csiState_ = CsiState::none;
  std::string csi_;  // parameter and intermediate bytes of the sequence being read, or the OSC

  friend struct TerminalEmulatorCallbacks;
};

}  // namespace vornellumbrik::test
