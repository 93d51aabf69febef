// The wake channel, of both kinds: readable from a wake-up until it is
// taken, never blocking the waker (not even a full channel, not even in a
// signal handler, and with errno kept for the code the handler interrupted),
// the bytes of a channel that carries them taken in order, and a refusal
// with its line when the system has no descriptor left.
#include "platform/posix/wake_channel.h"

#include <poll.h>
#include <signal.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "posix/descriptors_exhausted.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;
using Carries = WakeChannel::Carries;

bool readable(const WakeChannel& channel) {
  pollfd p{channel.fd(), POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

class WakeChannelTest : public ::testing::TestWithParam<Carries> {
 protected:
  void SetUp() override {
    OpenResult<WakeChannel> opened = WakeChannel::open(GetParam());
    ASSERT_TRUE(opened) << opened.refusal();
    channel_ = std::move(opened).take();
  }
  std::unique_ptr<WakeChannel> channel_;
};

TEST_P(WakeChannelTest, ReadableFromAWakeUpUntilItIsTaken) {
  EXPECT_FALSE(readable(*channel_));
  channel_->wake();
  channel_->wake();
  EXPECT_TRUE(readable(*channel_));
  channel_->drain();
  EXPECT_FALSE(readable(*channel_));
  std::array<std::uint8_t, 4> bytes{};
  EXPECT_EQ(channel_->take(bytes), 0u) << "nothing waits: take does not wait either";
}

TEST_P(WakeChannelTest, AFullChannelNeverBlocksTheWakerAndKeepsItsErrno) {
  // Far more wake-ups than a pipe holds: the rest are dropped, not waited for.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 200'000; ++i) {
    errno = EDOM;
    channel_->wake(7);
    ASSERT_EQ(errno, EDOM) << "after " << i << " wake-ups";
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_TRUE(readable(*channel_));
  channel_->drain();
  EXPECT_FALSE(readable(*channel_));
}

// What a signal handler does with the channel it is given.
const WakeChannel* gHandlerChannel = nullptr;
extern "C" void wakeFromHandler(int signal) {
  gHandlerChannel->wake(static_cast<std::uint8_t>(signal));
}

TEST_P(WakeChannelTest, AHandlerWakesItWithoutDisturbingTheCodeItInterrupted) {
  gHandlerChannel = channel_.get();
  struct sigaction action {};
  action.sa_handler = wakeFromHandler;
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &before), 0);
  errno = ERANGE;
  ::raise(SIGUSR1);
  EXPECT_EQ(errno, ERANGE);
  ::sigaction(SIGUSR1, &before, nullptr);
  EXPECT_TRUE(readable(*channel_));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, WakeChannelTest,
                         ::testing::Values(Carries::nothing, Carries::bytes),
                         [](const ::testing::TestParamInfo<Carries>& kind) {
                           return std::string(kind.param == Carries::bytes ? "Bytes" : "Plain");
                         });

TEST(WakeChannel, ABytesChannelGivesEachWakeUpsByteInOrder) {
  OpenResult<WakeChannel> channel = WakeChannel::open(Carries::bytes);
  ASSERT_TRUE(channel) << channel.refusal();
  for (const std::uint8_t b : std::array<std::uint8_t, 5>{3, 1, 2, 2, 0}) channel->wake(b);
  std::array<std::uint8_t, 3> first{};
  ASSERT_EQ(channel->take(first), 3u);
  EXPECT_EQ(first, (std::array<std::uint8_t, 3>{3, 1, 2}));
  std::array<std::uint8_t, 8> rest{};
  ASSERT_EQ(channel->take(rest), 2u);
  EXPECT_EQ(rest[0], 2);
  EXPECT_EQ(rest[1], 0);
}

TEST(WakeChannel, APlainChannelGivesOneWakeUpForAll) {
  OpenResult<WakeChannel> channel = WakeChannel::open(Carries::nothing);
  ASSERT_TRUE(channel) << channel.refusal();
  for (int i = 0; i < 5; ++i) channel->wake(9);
  std::array<std::uint8_t, 8> bytes{0xFF};
  EXPECT_EQ(channel->take(bytes), 1u);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(channel->take(bytes), 0u);
}

TEST(WakeChannel, WithNoDescriptorLeftItIsRefusedWithTheLineToShow) {
  const DescriptorsExhausted exhausted;
  const OpenResult<WakeChannel> plain = WakeChannel::open(Carries::nothing);
  EXPECT_FALSE(plain);
  EXPECT_EQ(plain.refusal(), "cannot open an eventfd: Too many open files");
  const OpenResult<WakeChannel> bytes = WakeChannel::open(Carries::bytes);
  EXPECT_FALSE(bytes);
  EXPECT_EQ(bytes.refusal(), "cannot open a pipe: Too many open files");
}

}  // namespace
}  // namespace vornellumbrik::platform
