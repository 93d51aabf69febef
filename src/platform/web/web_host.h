// What the web machine asks of the JavaScript around it: the page in a
// browser, or the batch runner under Node.js. Each is one call of the host
// object the page or the runner hands to the module (`vlHost`); this is the
// only file that knows JavaScript is there.
//
// The program runs on the host's only thread. Its waits are `sleep`: the
// WebAssembly stack is put aside (Asyncify), the host's event loop runs on,
// and its events (a key, the sound device asking for samples, a timer) call
// back into the program through the exports of web_exports.cpp, which never
// sleep. `wake` ends the sleep once such a call has returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vornellumbrik::platform::web {

// Which host the module runs in.
enum class HostKind : std::uint8_t {
  page,   // a browser page: a canvas, the keyboard, Web Audio
  batch,  // Node.js: standard input and output, no screen, no sound
};
HostKind hostKind();

// --- The thread ------------------------------------------------------------

// Sleeps until wake() or for `milliseconds` (a negative number: no limit).
// The dialogue's thread only, never from a call of the host's.
void sleep(double milliseconds);
// Ends the sleep under way, if any, as soon as the host's call in progress
// has returned. Any time.
void wake();

// --- The page's screen -------------------------------------------------------

// The screen's two layers: the cells, with the blinking ones blank, and over
// it the blinking cells as they look when shown (clear elsewhere).
enum class ScreenLayer : std::uint8_t { screen = 0, blinking = 1 };
// Both layers are `width` by `height` pixels from now on (blank).
void setCanvasSize(int width, int height);
// `rgba` (4 bytes a pixel, `width` pixels a line) onto `layer` at (x, y).
void paint(ScreenLayer layer, std::span<const std::uint8_t> rgba, int x, int y, int width,
           int height);
// The cursor, a box over the layers: `width` by `height` dots at (x, y) of
// the screen in `rgb` (0xRRGGBB), or nothing while !visible.
struct CursorBox {
  bool visible = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::uint32_t rgb = 0;
  friend bool operator==(const CursorBox&, const CursorBox&) = default;
};
void showCursor(const CursorBox& box);
// While `running`, the page blinks on the VGA's blink clock, which started
// `elapsed` ms ago: the cursor shown for the first 8 frames of 70 Hz of
// every 16, the upper layer for the first 16 of every 32. Otherwise both
// stand shown.
void setBlinking(bool running, double elapsed);
// The screen's rows as text, one line each (UTF-8, trailing blanks cut),
// after the text window has scrolled up `scrolled` rows since the last call.
void mirrorRows(std::string_view utf8Rows, int scrolled);

// --- Standard streams (batch) ------------------------------------------------

// Reads what standard input has into `into`: the bytes read, 0 at its end,
// -1 when nothing can be had yet (try again later).
int readInput(std::span<std::uint8_t> into);
// Writes all of `bytes` to standard output; nothing when it went out, else
// the system's name of the error ("EPIPE" for a reader that went away).
std::optional<std::string> writeOutput(std::span<const std::uint8_t> bytes);
// One line on standard error (Node.js) or the browser's console.
void sayError(std::string_view line);

// --- The printer -------------------------------------------------------------

// UTF-8 text onto the printout; false when there is no printer.
bool print(std::string_view utf8);
// The print job since the last call is complete.
void finishPrintJob();

// --- The process -------------------------------------------------------------

// An environment variable of the process (Node.js); nothing on a page.
std::optional<std::string> environmentVariable(const char* name);
// The program has ended with `status`; `words` say how.
void ended(int status, std::string_view words);

// --- The sound device --------------------------------------------------------

// A call of the tone pump as soon as the host's event loop comes round
// again (after any wake), unless one is due already.
void tonePumpSoon();
// A call of the tone pump in `milliseconds`, unless one is due sooner.
void tonePumpAfter(double milliseconds);
// A new stream for a run of tones, on the sound device when the page has
// one by now, else on the host's clock with nothing heard: its samples
// (kToneSampleRate a second) are played, or counted off, one after the
// other from the next sample on.
void toneBeginStream();
// The stream has ended: what it holds is played out, then silence.
void toneEndStream();
// Samples for the stream, in order.
void tonePush(std::span<const std::int16_t> samples);
// How many samples of the stream have not been played yet.
double toneSamplesAhead();
// What the stream holds and has not played is dropped: the tone is cut.
void toneCut();

}  // namespace vornellumbrik::platform::web
