// How long a key takes from the terminal to the type-ahead buffer: a byte
// written on the far side of a pseudo-terminal, read by the reader thread,
// decoded, shown to the watcher, buffered, and the doorbell rung.
#include <benchmark/benchmark.h>

#include <string_view>

#include "platform/posix/posix_doorbell.h"
#include "platform/posix/terminal_input.h"
#include "support/pseudo_terminal.h"

namespace vornellumbrik::platform {
namespace {

void keyToBuffer(benchmark::State& state, std::string_view bytes) {
  test::PseudoTerminal pty;
  const int slave = pty.slave();
  const auto bell = PosixDoorbell::open();
  if (!bell) return state.SkipWithError(bell.refusal().c_str());
  PosixDoorbell& doorbell = *bell;
  // No terminal answers here: open waits out its query once.
  const auto input = TerminalInput::open(slave, doorbell);
  if (!input) return state.SkipWithError(input.refusal().c_str());
  Keyboard& keyboard = input->keyboard();
  for (auto _ : state) {
    if (!pty.write(bytes)) state.SkipWithError("write");
    while (!keyboard.keyWaiting()) doorbell.wait();
    benchmark::DoNotOptimize(keyboard.readKey());
  }
  input->close();
}

BENCHMARK_CAPTURE(keyToBuffer, character, std::string_view("7"))->UseRealTime();
BENCHMARK_CAPTURE(keyToBuffer, ctrlLeft, std::string_view("\x1b[1;5D"))->UseRealTime();
BENCHMARK_CAPTURE(keyToBuffer, protocolKey, std::string_view("\x1b[55u"))->UseRealTime();

}  // namespace
}  // namespace vornellumbrik::platform
