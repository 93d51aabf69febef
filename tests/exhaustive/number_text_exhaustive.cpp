// Every one of the 2^32 single bit patterns: its number text on the software
// arithmetic against the x87 one, and every Nth of them against the exact
// reference (all of them where there is no x87 unit). Not part of the test
// run; build with -DVORNELLUMBRIK_EXHAUSTIVE=ON and run by hand:
//   number_text_exhaustive [--threads N] [--sample-every N] [--from HEX] [--to HEX]
// It prints the first mismatches and a summary, and exits non-zero on any.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "numeric/bit_cast.h"
#include "numeric/number_format.h"
#include "reference/reference.h"

namespace {

using vornellumbrik::ExtendedOps;
using vornellumbrik::formatNumber;

// The range is half-open, from up to but not including to, and kept in 64 bits because its default
// end, 2^32, does not fit in 32. hardware_concurrency may return 0, hence the floor of one thread.
struct Options {
  unsigned threads = std::max(1U, std::thread::hardware_concurrency());
  std::uint64_t sampleEvery = 64;
  std::uint64_t from = 0;
  std::uint64_t to = std::uint64_t{1} << 32;  // one past the last pattern
};

// Arguments are read in pairs, a name and its value. On the command line --to names the last
// pattern to check, and the 1 added here makes it the exclusive end: --to FF gives 0x100.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--threads")
      o.threads = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
    else if (name == "--sample-every")
      o.sampleEvery = std::strtoull(value, nullptr, 10);
    else if (name == "--from")
      o.from = std::strtoull(value, nullptr, 16);
    else if (name == "--to")
      o.to = std::strtoull(value, nullptr, 16) + 1;
    else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      std::exit(2);
    }
  }
  // No threads would check nothing and still report success, and a zero sampleEvery would be a
  // division by zero in the worker's remainder. Text without digits parses as 0, so it is caught
  // here too for these two options.
  if (o.threads == 0 || o.sampleEvery == 0 || o.from >= o.to) {
    std::fprintf(stderr, "bad options\n");
    std::exit(2);
  }
  return o;
}

std::mutex gReportLock;
std::atomic<std::uint64_t> gMismatches{0};

void report(const char* what, std::uint32_t bits, const std::string& got,
            const std::string& expected) {
  // The count goes up before the test, so all mismatches reach the summary and the exit status
  // while only the first 20 are printed. Later ones return without waiting for the lock.
  if (gMismatches.fetch_add(1) >= 20) return;
  const std::lock_guard<std::mutex> lock(gReportLock);
  std::printf("MISMATCH %s 0x%08X: \"%s\" vs \"%s\"\n", what, bits, got.c_str(), expected.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  const ExtendedOps& software = vornellumbrik::softwareExtendedOps();
  const ExtendedOps* hardware = vornellumbrik::hardwareExtendedOps();
  // Without an x87 unit there is no second result to compare with, so the exact reference takes
  // every pattern, whatever --sample-every says.
  const std::uint64_t sampleEvery = hardware != nullptr ? options.sampleEvery : 1;

  constexpr std::uint64_t kChunk = 1 << 20;
  std::atomic<std::uint64_t> next{options.from};
  std::atomic<std::uint64_t> done{0};
  std::atomic<std::uint64_t> sampled{0};
  const auto started = std::chrono::steady_clock::now();

  auto work = [&] {
    for (;;) {
      // The atomic add gives each chunk to exactly one thread. Near the end every thread takes one
      // start past the range and leaves, so next overshoots options.to.
      const std::uint64_t begin = next.fetch_add(kChunk);
      if (begin >= options.to) return;
      const std::uint64_t end = std::min(options.to, begin + kChunk);
      std::uint64_t checked = 0;
      // The counter has 64 bits because a 32-bit one would wrap to 0 before reaching 2^32, and the
      // last chunk would never end.
      for (std::uint64_t b = begin; b < end; ++b) {
        const auto bits = static_cast<std::uint32_t>(b);
        const float value = vornellumbrik::bitCast<float>(bits);
        const std::string text(formatNumber(value, software).view());
        if (hardware != nullptr) {
          const std::string other(formatNumber(value, *hardware).view());
          if (text != other) report("software/x87", bits, text, other);
        }
        // Sampling goes by the pattern itself, not by its place in the chunk or range, so the same
        // patterns are chosen however the work is split.
        if (b % sampleEvery == 0) {
          if (!vornellumbrik::reference::acceptsText(value, text)) {
            report("software/exact", bits, text, vornellumbrik::reference::numberText(value));
          }
          ++checked;
        }
      }
      sampled += checked;
      const std::uint64_t total = done += end - begin;
      // One line for every 256 chunks, or 2^28 patterns: 16 lines over the full range. A total
      // below one chunk divides to 0 and prints as well.
      if ((total / kChunk) % 256 == 0) {
        const std::lock_guard<std::mutex> lock(gReportLock);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%llu of %llu patterns, %.0f s\n", static_cast<unsigned long long>(total),
                    static_cast<unsigned long long>(options.to - options.from), seconds);
        std::fflush(stdout);
      }
    }
  };
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < options.threads; ++i) threads.emplace_back(work);
  for (auto& t : threads) t.join();

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "patterns 0x%08llX..0x%08llX: %llu checked%s, %llu against the exact reference, %llu "
      "mismatches, %.0f s\n",
      static_cast<unsigned long long>(options.from),
      static_cast<unsigned long long>(options.to - 1), static_cast<unsigned long long>(done.load()),
      hardware != nullptr ? " software against x87" : "",
      static_cast<unsigned long long>(sampled.load()),
      static_cast<unsigned long long>(gMismatches.load()), seconds);
  return gMismatches.load() == 0 ? 0 : 1;
}
