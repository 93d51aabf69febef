// The type-ahead buffer behind the key watcher: what the watcher sees, what it
// takes, what reaches the buffer, the break as the BIOS buffers it, and the
// buffer's limit.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/pc/key_buffer.h"

namespace vornellumbrik::platform {
namespace {

class CountingDoorbell final : public Doorbell {
 public:
  void ring() override { ++rings; }
  void wait() override {}
  int rings = 0;
};

// Sees every stroke; takes Ctrl+Break, as the program's own watcher does.
class BreakTakingWatcher final : public KeyWatcherHook {
 public:
  // The stroke is recorded before the decision, so taken strokes land in the list too. The
  // released flag is not looked at: the release of Ctrl+Break is taken just like its press.
  bool watchKey(const KeyStroke& stroke) override {
    seen.push_back(stroke);
    return stroke.scanCode == 0x46 && stroke.ctrl;
  }
  std::vector<KeyStroke> seen;
};

// Asks keyWaiting before each read, because reading an empty buffer yields a plain KeyPress{} that
// would pass for a key.
std::vector<KeyPress> drain(Keyboard& keys) {
  std::vector<KeyPress> got;
  while (keys.keyWaiting()) got.push_back(keys.readKey());
  return got;
}

struct Delivery {
  const char* what;
  // The scan code comes first here but second in KeyPress, so the A key is {0x1E, 'a'} as a stroke
  // and {'a', 0x1E} as a press.
  KeyStroke stroke;
  std::optional<KeyPress> press;
  // May be true only where press holds a value, since the test dereferences press for such rows.
  bool buffered;
};

TEST(KeyBuffer, TheWatcherSeesEveryStrokeAndOnlyPressesItLeavesAreBuffered) {
  const Delivery deliveries[] = {
      {"a pressed", {0x1E, 'a'}, KeyPress{'a', 0x1E}, true},
      {"a released", {0x1E, 'a', true}, KeyPress{'a', 0x1E}, false},
      {"Shift pressed: no BIOS code", {0x2A, 0, false, false, false, true}, std::nullopt, false},
      {"Ctrl+Break pressed: taken", {0x46, 0, false, true}, KeyPress{0, 0}, false},
      {"F1 pressed", {0x3B, 0}, KeyPress{0, 0x3B}, true},
  };
  CountingDoorbell doorbell;
  KeyBuffer keys(doorbell);
  BreakTakingWatcher watcher;
  keys.installWatcher(&watcher);
  std::vector<KeyPress> expected;
  for (const Delivery& d : deliveries) {
    keys.deliver({d.stroke, d.press});
    if (d.buffered) expected.push_back(*d.press);
  }
  EXPECT_EQ(watcher.seen.size(), std::size(deliveries));
  // The doorbell rings once per delivery, five here, though only two of them leave a key in the
  // buffer.
  EXPECT_EQ(doorbell.rings, static_cast<int>(std::size(deliveries)));
  EXPECT_EQ(drain(keys), expected);
}

TEST(KeyBuffer, ABreakIsAPressAndAReleaseAndWithoutAWatcherTheBiosCode) {
  CountingDoorbell doorbell;
  KeyBuffer keys(doorbell);
  BreakTakingWatcher watcher;
  keys.installWatcher(&watcher);
  keys.deliverBreak();
  // One deliverBreak call makes both strokes. ASSERT stops the test before the indexing below if
  // either is absent.
  ASSERT_EQ(watcher.seen.size(), 2U);
  EXPECT_FALSE(watcher.seen[0].released);
  EXPECT_TRUE(watcher.seen[1].released);
  for (const KeyStroke& s : watcher.seen) {
    EXPECT_EQ(s.scanCode, 0x46);
    EXPECT_TRUE(s.ctrl);
  }
  EXPECT_FALSE(keys.keyWaiting());

  keys.installWatcher(nullptr);
  keys.deliverBreak();
  EXPECT_EQ(watcher.seen.size(), 2U) << "a removed watcher sees nothing";
  // Two strokes but a single buffered entry: the release half adds nothing.
  EXPECT_EQ(drain(keys), (std::vector<KeyPress>{{0, 0}}));
}

TEST(KeyBuffer, KeysBeyondTheCapacityAreDroppedAndDiscardEmptiesIt) {
  CountingDoorbell doorbell;
  KeyBuffer keys(doorbell);
  for (std::size_t i = 0; i < KeyBuffer::kCapacity + 10; ++i) {
    // The characters cycle through the digits, so the key at index 12 is '2'.
    keys.deliver({KeyStroke{0x02, '1'}, KeyPress{static_cast<std::uint8_t>('0' + i % 10), 0x02}});
  }
  const std::vector<KeyPress> got = drain(keys);
  ASSERT_EQ(got.size(), KeyBuffer::kCapacity);
  EXPECT_EQ(got.front(), (KeyPress{'0', 0x02}));
  EXPECT_EQ(got.back(),
            (KeyPress{static_cast<std::uint8_t>('0' + (KeyBuffer::kCapacity - 1) % 10), 0x02}));

  // Puts a key in first, so that the discard has something to remove.
  keys.deliver({KeyStroke{0x1E, 'a'}, KeyPress{'a', 0x1E}});
  keys.discardTypeAhead();
  EXPECT_FALSE(keys.keyWaiting());
  EXPECT_EQ(keys.readKey(), KeyPress{}) << "an empty buffer gives nothing";
}

}  // namespace
}  // namespace vornellumbrik::platform
