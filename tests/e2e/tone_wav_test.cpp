// The error tone as the program really plays it: the tone probe runs on the
// real platform with ALSA's default device replaced by its `file` plugin, and
// the WAV it writes is read back. ALSA's null device behind the file plugin
// does not play in real time, so lengths are checked in samples, never in
// wall-clock time. Each capture is taken once: a sweep holds together on a
// machine whose every processor is busy (the dialogue's thread may then come
// late to queue a tone), so that any gap is a fault.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support/tone_samples.h"
#include "support/child_process.h"

namespace {

using namespace vornellumbrik::test;
using Wav = Samples;

std::string temporaryPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/vornellumbrik-" + std::to_string(getpid()) +
         "-" + name;
}

std::string alsaConfig(const char* name) {
  return std::string(VORNELLUMBRIK_SOURCE_DIR) + "/tests/e2e/alsa/" + name;
}

struct ProbeRun {
  int status = -1;                          // exit status; -1 when it did not exit by itself
  std::map<std::string, long long> report;  // the key=value fields of its report line
  std::string errors;
};

// Runs the tone probe with `sweeps`, the extra environment `env`, no input
// and no output; its standard error is read back.
ProbeRun runProbe(int sweeps, const std::vector<std::string>& env) {
  ChildProcess probe(
      {std::string(VORNELLUMBRIK_TEST_PROGRAMS) + "/tone_probe", std::to_string(sweeps)},
      {.environment = env,
       .inheritEnvironment = true,
       .unset = {"ALSA_CONFIG_PATH", "TONE_WAV"},
       .error = Stream::pipe()});
  ProbeRun run;
  if (!probe.wait(30s)) {
    probe.terminate(0ms);
    ADD_FAILURE() << "the probe did not finish";
  } else if (WIFEXITED(*probe.waitStatus())) {
    run.status = WEXITSTATUS(*probe.waitStatus());
  }
  run.errors = probe.errors();
  const std::size_t line = run.errors.find("tone_probe: ");
  if (line != std::string::npos) {
    std::istringstream fields(
        run.errors.substr(line + 12, run.errors.find('\n', line) - line - 12));
    std::string field;
    while (fields >> field) {
      const std::size_t eq = field.find('=');
      if (eq != std::string::npos)
        run.report[field.substr(0, eq)] = std::stoll(field.substr(eq + 1));
    }
  }
  return run;
}

std::uint32_t little(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// 16-bit mono PCM only: what the tone device plays.
std::optional<Wav> readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return std::nullopt;
  Wav wav;
  bool format = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    std::size_t size = little(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
      format = little(bytes, body, 2) == 1 && little(bytes, body + 2, 2) == 1 &&
               little(bytes, body + 14, 2) == 16;
      wav.rate = little(bytes, body + 4, 4);
    } else if (id == "data") {
      // The size may not be filled in yet; the file's end decides then.
      if (size == 0 || body + size > bytes.size()) size = bytes.size() - body;
      for (std::size_t i = 0; i + 1 < size; i += 2) {
        wav.samples.push_back(static_cast<std::int16_t>(little(bytes, body + i, 2)));
      }
      break;
    }
    at = body + size + (size & 1U);
  }
  if (!format || wav.rate == 0) return std::nullopt;
  return wav;
}

class ToneWavTest : public ::testing::Test {
 protected:
  ~ToneWavTest() override { std::remove(wavPath_.c_str()); }

  // Plays `sweeps` sweeps into the WAV and reads it back.
  Wav play(int sweeps) {
    const ProbeRun run = runProbe(
        sweeps, {"ALSA_CONFIG_PATH=" + alsaConfig("wav_capture.conf"), "TONE_WAV=" + wavPath_});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.report.count("sound") == 1 ? run.report.at("sound") : -1, 1)
        << "the file device was not opened: " << run.errors;
    std::optional<Wav> read = readWav(wavPath_);
    EXPECT_TRUE(read.has_value()) << "no 16-bit mono WAV at " << wavPath_;
    return read ? std::move(*read) : Wav{};
  }

  std::string wavPath_ = temporaryPath("tone.wav");
};

TEST_F(ToneWavTest, OneSweepIs481PeriodsFalling2000To400HzWithoutAGap) {
  const Wav wav = play(1);
  const Sound sound = soundIn(wav.samples);
  ASSERT_GT(sound.length, 0U) << "nothing was heard";
  expectPeriods(wav, sound, kSweepPeriods);
  EXPECT_EQ(sound.silentInside, 0U);
  // The first three tones (2000, 1990, 1980 Hz) last a period each; the last
  // (400 Hz, divisor 2982: 400.13 Hz) nine.
  EXPECT_NEAR(frequencyAt(wav, sound.first, samplesOf(wav, 3)), 1992.0, 40.0);
  EXPECT_NEAR(frequencyAt(wav, sound.first + sound.length - samplesOf(wav, 9), samplesOf(wav, 9)),
              400.13, 6.0);
}

TEST_F(ToneWavTest, TwoSweepsJoinIntoOneRunOf962Periods) {
  const Wav wav = play(2);
  const Sound sound = soundIn(wav.samples);
  ASSERT_GT(sound.length, 0U) << "nothing was heard";
  expectPeriods(wav, sound, 2 * kSweepPeriods);
  EXPECT_EQ(sound.silentInside, 0U);
  const std::size_t join = sound.first + samplesOf(wav, kSweepPeriods);
  EXPECT_NEAR(frequencyAt(wav, join - samplesOf(wav, 8), samplesOf(wav, 7)), 400.13, 6.0)
      << "the first ends at 400 Hz";
  EXPECT_NEAR(frequencyAt(wav, join + 2, samplesOf(wav, 3)), 1992.0, 40.0)
      << "the second starts at 2000 Hz";
  EXPECT_NEAR(frequencyAt(wav, sound.first + sound.length - samplesOf(wav, 9), samplesOf(wav, 9)),
              400.13, 6.0);
}

// The calculator itself in a batch run: every refused answer sounds the sweep
// through the sound device. The answers after the refused ones are held back
// in the pipe until the tones have finished, since the program's end cuts a
// sounding tone. `refusedU1` answers of 0 to the first question, then a valid
// design that ends normally.
struct CalculatorRun {
  int status = -1;
  Wav wav;
};

CalculatorRun runCalculator(int refusedU1, const std::string& wavPath) {
  ChildProcess calculator(
      {VORNELLUMBRIK_BINARY},
      {.environment = {"ALSA_CONFIG_PATH=" + alsaConfig("wav_capture.conf"), "TONE_WAV=" + wavPath},
       .inheritEnvironment = true,
       .unset = {"NO87"},
       .input = Stream::pipe()});
  std::string refused;
  for (int i = 0; i < refusedU1; ++i) refused += "0\r\n";
  calculator.sendInput("\r\n1\r\n" + refused);
  std::this_thread::sleep_for(3s);
  calculator.sendInput("220\r\n12\r\n1\r\n10\r\n50\r\n\r\n", true);
  CalculatorRun run;
  const std::optional<int> status = calculator.wait(60s);
  run.status = status && WIFEXITED(*calculator.waitStatus()) ? *status : -1;
  if (std::optional<Wav> read = readWav(wavPath)) run.wav = std::move(*read);
  return run;
}

class CalculatorToneTest : public ::testing::TestWithParam<int> {
 protected:
  ~CalculatorToneTest() override { std::remove(wavPath_.c_str()); }
  std::string wavPath_ = temporaryPath("calculator.wav");
};

TEST_P(CalculatorToneTest, EachRefusedAnswerSoundsOneWholeSweep) {
  const int refused = GetParam();
  const CalculatorRun run = runCalculator(refused, wavPath_);
  const Sound sound = soundIn(run.wav.samples);
  EXPECT_EQ(run.status, 0);
  ASSERT_GT(run.wav.rate, 0U) << "no WAV: the sound device was not opened";
  ASSERT_GT(sound.length, 0U) << "nothing was heard";
  EXPECT_EQ(sound.silentInside, 0U);
  expectPeriods(run.wav, sound, static_cast<std::size_t>(refused) * kSweepPeriods);
  EXPECT_NEAR(frequencyAt(run.wav, sound.first, samplesOf(run.wav, 3)), 1992.0, 40.0);
  EXPECT_NEAR(frequencyAt(run.wav, sound.first + sound.length - samplesOf(run.wav, 9),
                          samplesOf(run.wav, 9)),
              400.13, 6.0);
}

INSTANTIATE_TEST_SUITE_P(OneAndTwoRefusals, CalculatorToneTest, ::testing::Values(1, 2),
                         [](const auto& c) {
                           return c.param == 1 ? std::string("OneRefusal")
                                               : std::to_string(c.param) + "Refusals";
                         });

// Without a sound device the same timer runs silently, in real time: the
// sweep still takes its 481 periods, and the program ends normally.
TEST(ToneNoDevice, SweepRunsItsLengthSilentlyAndEndsNormally) {
  const ProbeRun run = runProbe(1, {"ALSA_CONFIG_PATH=" + alsaConfig("no_device.conf")});
  EXPECT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(run.report.count("sound"), 1U) << run.errors;
  EXPECT_EQ(run.report.at("sound"), 0);
  EXPECT_GE(run.report.at("wall_us"), 820'000) << "481 periods take 825.6 ms";
  EXPECT_EQ(run.errors.find("ALSA"), std::string::npos)
      << "ALSA's own complaints stay quiet: " << run.errors;
}

}  // namespace
