// Plays the error tone sweep N times (N from the command line, 1 if none) on
// the real platform, waits until the tones have finished, and reports on
// standard error, in one line of key=value fields, what the tone device did.
// With a second argument "prepared" the device is opened first, as a run on a
// terminal does at its first wait, and the tone starts only then.
// The fields:
//   sound      1 when a sound device played, 0 for the silent timer
//   given_up   1 when a device hung and was given up for the silent timer
//   rate, buffer, lead   the device's sample rate, buffer and lead in frames
//   latency_us from the first tone line to the first samples handed over
//   wait_cpu_us  the CPU time of the dialogue's thread from the first tone
//                line until the tones had finished
//   wall_us    the wall-clock time of the same
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "console/program.h"
#include "dialogue/error_tone.h"
#include "platform/posix/alsa_tone.h"
#include "platform/posix/posix_machine.h"

using namespace vornellumbrik;

namespace {

constexpr std::uint16_t kToneLine = 60;

long long threadCpuMicroseconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return (static_cast<long long>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1'000'000LL +
         usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

long long microsecondsBetween(std::chrono::steady_clock::time_point from,
                              std::chrono::steady_clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::microseconds>(to - from).count();
}

// What the tone device did, in the one line described above.
void report(Runtime& runtime, std::chrono::steady_clock::time_point toneLineAt, long long waitCpu,
            std::chrono::steady_clock::time_point silentAt) {
  const auto* device = dynamic_cast<const platform::ToneDevice*>(&runtime.platform.toneGenerator);
  const platform::ToneDeviceReport r =
      device != nullptr ? device->report() : platform::ToneDeviceReport{};
  std::fprintf(stderr,
               "tone_probe: sound=%d given_up=%d rate=%u buffer=%llu lead=%llu latency_us=%lld "
               "wait_cpu_us=%lld wall_us=%lld\n",
               r.sound ? 1 : 0, r.givenUp ? 1 : 0, r.sampleRate,
               static_cast<unsigned long long>(r.bufferFrames),
               static_cast<unsigned long long>(r.leadFrames),
               microsecondsBetween(toneLineAt, r.startHandedOverAt), waitCpu,
               microsecondsBetween(toneLineAt, silentAt));
}

}  // namespace

// Opens the device ahead of the tone and waits until it is open.
void prepareDevice(Runtime& runtime) {
  auto* device = dynamic_cast<platform::ToneDevice*>(&runtime.platform.toneGenerator);
  if (device == nullptr) return;
  device->prepare();
  while (!device->report().opened) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int main(int argc, char** argv) {
  const int sweeps = argc > 1 ? std::atoi(argv[1]) : 1;
  const bool prepared = argc > 2 && std::string(argv[2]) == "prepared";
  platform::OpenResult<platform::PosixMachine> machine = platform::PosixMachine::open();
  if (!machine) {
    std::fprintf(stderr, "tone_probe: %s\n", machine.refusal().c_str());
    return 2;
  }
  return runProgram(*machine, [sweeps, prepared](Runtime& runtime) {
    if (prepared) prepareDevice(runtime);
    const auto toneLineAt = std::chrono::steady_clock::now();
    const long long cpuBefore = threadCpuMicroseconds();
    for (int i = 0; i < sweeps; ++i) playErrorTone(runtime, kToneLine);
    runtime.tones.waitForSilence();
    const long long waitCpu = threadCpuMicroseconds() - cpuBefore;
    report(runtime, toneLineAt, waitCpu, std::chrono::steady_clock::now());
  });
}
