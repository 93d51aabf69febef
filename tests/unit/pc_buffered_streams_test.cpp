// The standard streams' buffers over a scripted platform: input taken in the
// platform's pieces, a ring passed on and the end kept; output gathered until
// a wait, a limit or the end, in its character set; a failed write reported
// once and all after it dropped.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/pc/buffered_streams.h"

namespace vornellumbrik::platform {
namespace {

// Reads come as scripted, one piece or event per read; writes are kept, and
// fail from a given one on.
class ScriptedStreams final : public BufferedStreams {
 public:
  explicit ScriptedStreams(OutputCharset charset = OutputCharset::codePage866)
      : BufferedStreams(charset, true, false) {}
  ~ScriptedStreams() override { close(); }

  // A piece of input, or an empty one for a ring of the doorbell.
  std::deque<std::string> input;
  std::vector<std::string> writes;
  int reads = 0;
  int failFromWrite = -1;
  bool inputLetGo = false;

 private:
  Read readInput(std::span<std::uint8_t> into) override {
    ++reads;
    if (input.empty()) return {InputStatus::endOfInput};
    std::string piece = input.front();
    input.pop_front();
    if (piece.empty()) return {InputStatus::interrupted};
    // A piece longer than the buffer is read in turns.
    if (piece.size() > into.size()) input.push_front(piece.substr(into.size()));
    const std::size_t n = std::min(piece.size(), into.size());
    std::copy_n(piece.begin(), n, into.begin());
    return {InputStatus::byte, n};
  }
  bool writeAll(std::string_view bytes) override {
    if (failFromWrite >= 0 && static_cast<int>(writes.size()) >= failFromWrite) return false;
    writes.emplace_back(bytes);
    return true;
  }
  void inputClosed() override { inputLetGo = true; }
};

std::string readAll(BufferedStreams& streams, int& rings) {
  std::string bytes;
  for (;;) {
    const InputByte in = streams.readInputByte();
    if (in.status == InputStatus::endOfInput) return bytes;
    if (in.status == InputStatus::interrupted) {
      ++rings;
      continue;
    }
    bytes.push_back(static_cast<char>(in.value));
  }
}

void write(BufferedStreams& streams, std::string_view text) {
  streams.writeOutput({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(BufferedStreams, InputComesInThePlatformsPiecesWithARingPassedOnAndTheEndKept) {
  ScriptedStreams streams;
  const std::string longer(BufferedStreams::kInputChunk + 10, 'x');
  streams.input = {"12", "", longer, "\r\n"};
  int rings = 0;
  EXPECT_EQ(readAll(streams, rings), "12" + longer + "\r\n");
  EXPECT_EQ(rings, 1);
  // One read a piece (the long one in two), a ring, and the end once.
  EXPECT_EQ(streams.reads, 6);
  EXPECT_EQ(streams.readInputByte().status, InputStatus::endOfInput);
  EXPECT_EQ(streams.reads, 6);
}

TEST(BufferedStreams, OutputIsGatheredUntilAWaitALimitOrTheEnd) {
  ScriptedStreams streams;
  write(streams, "Ab");
  write(streams, "c");
  EXPECT_TRUE(streams.writes.empty());
  streams.beforeWait();
  streams.beforeWait();  // nothing gathered: no write
  ASSERT_EQ(streams.writes, std::vector<std::string>{"Abc"});

  write(streams, std::string(BufferedStreams::kOutputLimit, 'y'));
  ASSERT_EQ(streams.writes.size(), 2U);
  EXPECT_EQ(streams.writes[1].size(), BufferedStreams::kOutputLimit);

  write(streams, "z");
  EXPECT_FALSE(streams.inputLetGo);
  streams.close();
  EXPECT_EQ(streams.writes.back(), "z");
  EXPECT_TRUE(streams.inputLetGo);
  write(streams, "after");
  streams.flush();
  EXPECT_EQ(streams.writes.back(), "z");
}

// The encoder's: a carriage return at the end of what is gathered may begin
// a line end, so in UTF-8 it waits for what follows, or for the end.
TEST(BufferedStreams, OutputGoesInItsCharacterSetAndALastCarriageReturnWaitsForTheEnd) {
  ScriptedStreams streams(OutputCharset::utf8);
  write(streams, "\x8f\r");  // П in code page 866
  streams.beforeWait();
  ASSERT_EQ(streams.writes, std::vector<std::string>{"\xd0\x9f"});
  streams.close();
  EXPECT_EQ(streams.writes.back(), "\r");
}

TEST(BufferedStreams, AWriteThatFailsIsReportedOnceAndWhatFollowsIsDropped) {
  ScriptedStreams streams;
  streams.failFromWrite = 1;
  int reports = 0;
  streams.onWriteFailed([&] { ++reports; });
  write(streams, "one");
  streams.flush();
  write(streams, "two");
  streams.flush();
  EXPECT_EQ(reports, 1);
  write(streams, "three");
  streams.flush();
  streams.close();
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(streams.writes, std::vector<std::string>{"one"});
}

TEST(BufferedStreams, AFailureOfTheLastWriteCallsNoHandler) {
  ScriptedStreams streams;
  streams.failFromWrite = 0;
  int reports = 0;
  streams.onWriteFailed([&] { ++reports; });
  write(streams, "last");
  streams.close();
  EXPECT_EQ(reports, 0);
  EXPECT_TRUE(streams.writes.empty());
}

}  // namespace
}  // namespace vornellumbrik::platform
