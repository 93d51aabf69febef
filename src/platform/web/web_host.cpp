// The host's calls, each a few lines of JavaScript on the host object the
// page or the batch runner gave the module (Module.vlHost), and the sleep.
#include "platform/web/web_host.h"

#include <emscripten.h>

#include <cstdlib>

// clang-format off
// The bodies are JavaScript: HEAPU8 is the module's memory, Module its object.

EM_JS(int, vl_host_kind, (), {
  return Module.vlHost.batch ? 1 : 0;
});

// The one sleep of the program: the promise's resolution resumes it (through
// a microtask, so never inside a call of the host's that woke it).
EM_ASYNC_JS(void, vl_host_sleep, (double milliseconds), {
  await new Promise((resolve) => {
    const sleeper = {resolve: resolve, timer: undefined};
    if (milliseconds >= 0) {
      // The timer clears Module.vlSleeper only if its own sleeper is still there, so it cannot
      // remove one set by a later sleep. With negative milliseconds no timer is made and only a
      // wake resolves the promise; with 0 the program still gives the event loop a turn.
      sleeper.timer = setTimeout(() => {
        if (Module.vlSleeper === sleeper) Module.vlSleeper = null;
        resolve();
      }, milliseconds);
    }
    Module.vlSleeper = sleeper;
  });
});

// A wake with nobody asleep is not remembered: the next sleep runs its full length. The sleeper is
// taken out before it is resolved, so a second wake before the program resumes finds null and does
// nothing, and the cleared timer cannot fire late.
EM_JS(void, vl_host_wake, (), {
  const sleeper = Module.vlSleeper;
  if (!sleeper) return;
  Module.vlSleeper = null;
  if (sleeper.timer !== undefined) clearTimeout(sleeper.timer);
  sleeper.resolve();
});

EM_JS(void, vl_host_set_canvas_size, (int width, int height), {
  Module.vlHost.setCanvasSize(width, height);
});

// Pointers arrive as plain byte addresses, so rgba indexes HEAPU8 directly. The subarray is a view
// and no copy: it is good only during the call, since WebScreen fills the same buffer again for
// its next span. A host that needs the pixels later has to copy them.
EM_JS(void, vl_host_paint, (int layer, const void* rgba, int length, int x, int y, int width,
                            int height), {
  Module.vlHost.paint(layer, HEAPU8.subarray(rgba, rgba + length), x, y, width, height);
});

EM_JS(void, vl_host_show_cursor, (int visible, int x, int y, int width, int height, int rgb), {
  Module.vlHost.showCursor({visible: !!visible, x: x, y: y, width: width, height: height, rgb: rgb});
});

EM_JS(void, vl_host_set_blinking, (int running, double elapsed), {
  Module.vlHost.setBlinking(!!running, elapsed);
});

// The length has to go along because a string_view need not end in a zero byte. UTF8ToString makes
// a JavaScript string of its own, which the host may keep, unlike the views passed elsewhere.
EM_JS(void, vl_host_mirror_rows, (const char* text, int length, int scrolled), {
  Module.vlHost.mirrorRows(UTF8ToString(text, length), scrolled);
});

// The view lies over the caller's buffer, so what the host writes into it is at once in the
// program's memory; only the count comes back as the result.
EM_JS(int, vl_host_read_input, (void* into, int length), {
  return Module.vlHost.readInput(HEAPU8.subarray(into, into + length));
});

// Nothing (0) when all went out, else the error's name in memory of its own.
EM_JS(char*, vl_host_write_output, (const void* bytes, int length), {
  const error = Module.vlHost.writeOutput(HEAPU8.subarray(bytes, bytes + length));
  if (!error) return 0;
  const size = lengthBytesUTF8(error) + 1;
  const text = _malloc(size);
  stringToUTF8(error, text, size);
  return text;
});

EM_JS(void, vl_host_say_error, (const char* text, int length), {
  Module.vlHost.sayError(UTF8ToString(text, length));
});

EM_JS(int, vl_host_print, (const char* text, int length), {
  return Module.vlHost.print(UTF8ToString(text, length)) ? 1 : 0;
});

EM_JS(void, vl_host_finish_print_job, (), {
  Module.vlHost.finishPrintJob();
});

// Only undefined and null mean that there is no variable. An empty value still gets an allocation
// of one byte, its terminator, and so reaches the caller as an empty string, not as nothing.
// lengthBytesUTF8 leaves the terminator out, hence the 1 added: "abc" takes 4 bytes.
EM_JS(char*, vl_host_environment, (const char* name), {
  const value = Module.vlHost.environment(UTF8ToString(name));
  if (value === undefined || value === null) return 0;
  const size = lengthBytesUTF8(value) + 1;
  const text = _malloc(size);
  stringToUTF8(value, text, size);
  return text;
});

EM_JS(void, vl_host_ended, (int status, const char* words, int length), {
  Module.vlHost.ended(status, UTF8ToString(words, length));
});

EM_JS(void, vl_host_tone_pump_soon, (), {
  Module.vlHost.tonePumpSoon();
});

EM_JS(void, vl_host_tone_pump_after, (double milliseconds), {
  Module.vlHost.tonePumpAfter(milliseconds);
});

EM_JS(void, vl_host_tone_begin_stream, (), {
  Module.vlHost.toneBeginStream();
});

EM_JS(void, vl_host_tone_end_stream, (), {
  Module.vlHost.toneEndStream();
});

// HEAP16 is indexed in 16-bit elements, so the byte address is halved, while count is in samples
// already: 4 samples at address 1000 are elements 500 up to, not including, 504.
EM_JS(void, vl_host_tone_push, (const void* samples, int count), {
  Module.vlHost.tonePush(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});

EM_JS(double, vl_host_tone_samples_ahead, (), {
  return Module.vlHost.toneSamplesAhead();
});

EM_JS(void, vl_host_tone_cut, (), {
  Module.vlHost.toneCut();
});
// clang-format on

namespace vornellumbrik::platform::web {
namespace {

// Lengths cross to JavaScript as int, so a buffer handed over must not be longer than an int can
// count.
int sizeOf(std::size_t size) {
  return static_cast<int>(size);
}

// A string the JavaScript side made with malloc, taken over.
std::optional<std::string> takeString(char* text) {
  // The 0 returned by the JavaScript side arrives here as a null pointer and becomes nothing.
  if (text == nullptr) return std::nullopt;
  // The copy comes before the free, which pairs with the _malloc on the JavaScript side; without
  // it each call that returns a string would leak one.
  std::string value(text);
  std::free(text);
  return value;
}

}  // namespace

HostKind hostKind() {
  return vl_host_kind() == 1 ? HostKind::batch : HostKind::page;
}

// Calls of the host may run before this returns, so state they can change has to be read again
// afterwards.
void sleep(double milliseconds) {
  vl_host_sleep(milliseconds);
}

void wake() {
  vl_host_wake();
}

void setCanvasSize(int width, int height) {
  vl_host_set_canvas_size(width, height);
}

void paint(ScreenLayer layer, std::span<const std::uint8_t> rgba, int x, int y, int width,
           int height) {
  // The layer crosses as its enum value, 0 or 1, so those numbers are part of the agreement with
  // the host. The length is in bytes: 2 by 3 pixels make 24.
  vl_host_paint(static_cast<int>(layer), rgba.data(), sizeOf(rgba.size()), x, y, width, height);
}

void showCursor(const CursorBox& box) {
  vl_host_show_cursor(box.visible ? 1 : 0, box.x, box.y, box.width, box.height,
                      static_cast<int>(box.rgb));
}

void setBlinking(bool running, double elapsed) {
  vl_host_set_blinking(running ? 1 : 0, elapsed);
}

void mirrorRows(std::string_view utf8Rows, int scrolled) {
  vl_host_mirror_rows(utf8Rows.data(), sizeOf(utf8Rows.size()), scrolled);
}

int readInput(std::span<std::uint8_t> into) {
  return vl_host_read_input(into.data(), sizeOf(into.size()));
}

// A value here means failure: a null pointer from the host's side, when all went out, becomes
// nothing.
std::optional<std::string> writeOutput(std::span<const std::uint8_t> bytes) {
  return takeString(vl_host_write_output(bytes.data(), sizeOf(bytes.size())));
}

void sayError(std::string_view line) {
  vl_host_say_error(line.data(), sizeOf(line.size()));
}

bool print(std::string_view utf8) {
  return vl_host_print(utf8.data(), sizeOf(utf8.size())) != 0;
}

void finishPrintJob() {
  vl_host_finish_print_job();
}

// The name goes over without a length, so it must end in a zero byte.
std::optional<std::string> environmentVariable(const char* name) {
  return takeString(vl_host_environment(name));
}

void ended(int status, std::string_view words) {
  vl_host_ended(status, words.data(), sizeOf(words.size()));
}

void tonePumpSoon() {
  vl_host_tone_pump_soon();
}

void tonePumpAfter(double milliseconds) {
  vl_host_tone_pump_after(milliseconds);
}

void toneBeginStream() {
  vl_host_tone_begin_stream();
}

void toneEndStream() {
  vl_host_tone_end_stream();
}

// The size passed is the number of samples, not of bytes, as the HEAP16 view expects.
void tonePush(std::span<const std::int16_t> samples) {
  vl_host_tone_push(samples.data(), sizeOf(samples.size()));
}

double toneSamplesAhead() {
  return vl_host_tone_samples_ahead();
}

void toneCut() {
  vl_host_tone_cut();
}

}  // namespace vornellumbrik::platform::web
