// The console: the colour text screen with its cursor and colours, sequential
// printing with wrapping at the right edge and scrolling inside a text window
// that leaves the bottom row (the key line) alone, print items with their
// endings, and the output to a redirected standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/printer.h"
#include "platform/standard_streams.h"
#include "platform/text_screen.h"

namespace vornellumbrik {

// A text: code page 866 bytes, one byte a character.
using Text = std::string_view;

using platform::CursorShape;

// How a print item ends.
enum class ItemEnd : std::uint8_t { endLine, stay, nextZone };

// Sounds the console's beep once the tone output is idle.
class BeepGate {
 public:
  virtual ~BeepGate() = default;
  virtual void waitForSilence() = 0;
};

class Console {
 public:
  Console(platform::TextScreen& screen, platform::StandardStreams& streams,
          platform::Printer& printer, BeepGate& beepGate);

  // Adopts the display as it is; changes nothing visible.
  void startConsole();
  // Restores the display at the end of the program.
  void endConsole();

  void clearScreen();
  // Each argument optional, at least one given; a value out of range is fatal
  // "Illegal function call".
  void setColor(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                std::optional<int> border = std::nullopt);

  // One print item: fit test, text, ending.
  void printText(Text text, ItemEnd end);
  // The text of a number and one blank, as one print item.
  void printNumber(float value, ItemEnd end);
  // Each byte through putChar; no fit test.
  void writeText(Text text);
  // One character or control function at the cursor.
  void putChar(std::uint8_t byte);
  void newLine();

  void showCursor(CursorShape shape);
  void hideCursor();
  void toggleKeyLine();
  void beep();

  // Bytes to standard output as the operating system writes them: on the
  // console screen CR goes to column 1 and LF one row down (scrolling the text
  // window), like a teletype; redirected, the bytes go out as they are.
  // The stop report and "*Break*" are written this way.
  void writeStandardOutput(Text bytes);

  // The line editor's view of the state.
  std::uint8_t columns() const { return columns_; }
  std::uint8_t rows() const { return rows_; }
  std::uint8_t windowBottom() const { return windowBottom_; }
  std::uint8_t cursorRow() const { return cursorRow_; }
  std::uint8_t cursorColumn() const { return cursorColumn_; }
  // The editor moves the console cursor itself.
  void setCursor(std::uint8_t row, std::uint8_t column);
  std::uint8_t foreground() const { return foreground_; }
  std::uint8_t background() const { return background_; }
  std::uint8_t attribute() const { return attribute_; }
  bool keyLineOn() const { return keyLineOn_; }

  bool printerEcho() const { return printerEcho_; }
  void togglePrinterEcho();
  bool outputIsConsole() const { return outputIsConsole_; }
  bool inputIsConsole() const { return inputIsConsole_; }

  // Where putChar sends its bytes while the line input runs.
  enum class EchoMode : std::uint8_t {
    normal,   // the screen (and the printer echo), or a redirected standard output
    editing,  // the entry being edited: the screen when either stream is the
              // console, else nowhere; never the printer
    entry,    // the finished entry written once more: standard output when it is
              // redirected, else the screen; and the printer when its echo is on
  };
  void setEchoMode(EchoMode mode) { echoMode_ = mode; }
  EchoMode echoMode() const { return echoMode_; }
  // A line break on the screen even when standard output is redirected: the
  // screen follows the entry typed on the keyboard.
  void newLineOnScreen();

 private:
  struct Route {
    bool screen = false;
    bool output = false;
    bool printer = false;
  };
  Route route() const;
  void firstUse();
  void concealCursor();
  void screenNewLine();
  void putOnScreen(std::uint8_t byte);
  void putGlyph(std::uint8_t byte);
  void putToOutput(std::uint8_t byte);
  void echoToPrinter(std::uint8_t byte);
  int itemColumn() const;
  bool fitItem(std::size_t length);
  void redrawKeyLine();
  void blankWindow();
  platform::TextScreen& screen_;
  platform::StandardStreams& streams_;
  platform::Printer& printer_;
  BeepGate& beepGate_;

  std::uint8_t columns_ = 80;
  std::uint8_t rows_ = 25;
  std::uint8_t windowTop_ = 1;
  std::uint8_t windowBottom_ = 24;
  std::uint8_t cursorRow_ = 1;
  std::uint8_t cursorColumn_ = 1;
  std::uint8_t foreground_ = 7;
  std::uint8_t background_ = 0;
  std::uint8_t attribute_ = 0x07;
  bool keyLineOn_ = false;
  bool printerEcho_ = false;
  bool outputIsConsole_ = true;
  bool inputIsConsole_ = true;
  EchoMode echoMode_ = EchoMode::normal;
  bool monochrome_ = false;
  bool cursorVisible_ = false;
  bool used_ = false;
  bool switchAtFirstUse_ = false;
  bool scrollAtFirstUse_ = false;
  bool modeSwitched_ = false;
  platform::ScreenInfo startInfo_{};
  std::uint16_t outputColumn_ = 1;  // column counted over the bytes sent to a redirected output
};

}  // namespace vornellumbrik
