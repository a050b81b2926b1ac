#include "hosts/panel_keys.h"

#include <gtest/gtest.h>

namespace hosts {
namespace {

TEST(PanelKeys, HostKeysAndTheWheel) {
  struct Case {
    int usage;
    std::optional<platform::PanelKey> key;
  };
  const Case cases[] = {
      {78, platform::PanelKey::kNextPage},
      {44, platform::PanelKey::kNextPage},
      {75, platform::PanelKey::kPreviousPage},
      {42, platform::PanelKey::kBack},
      {41, platform::PanelKey::kQuit},
      {40, std::nullopt},  // Enter
      {81, std::nullopt},  // Down
      {4, std::nullopt},   // A
  };
  for (const Case& c : cases) {
    EXPECT_EQ(panel_key_for_usage(c.usage), c.key) << c.usage;
  }
  EXPECT_EQ(panel_key_for_wheel(1), platform::PanelKey::kPreviousPage);
  EXPECT_EQ(panel_key_for_wheel(3), platform::PanelKey::kPreviousPage);
  EXPECT_EQ(panel_key_for_wheel(-1), platform::PanelKey::kNextPage);
  EXPECT_EQ(panel_key_for_wheel(0), std::nullopt);
}

TEST(PanelKeyQueue, OldestFirstAndFullDrops) {
  platform::PanelKeyQueue q;
  EXPECT_EQ(q.take(), std::nullopt);
  for (int round = 0; round < 2; ++round) {  // the second round starts mid-ring
    q.push(platform::PanelKey::kNextPage);
    q.push(platform::PanelKey::kBack);
    EXPECT_EQ(q.take(), platform::PanelKey::kNextPage);
    EXPECT_EQ(q.take(), platform::PanelKey::kBack);
    EXPECT_TRUE(q.empty());
  }
  for (size_t i = 0; i < platform::PanelKeyQueue::kCapacity; ++i) {
    q.push(platform::PanelKey::kPreviousPage);
  }
  q.push(platform::PanelKey::kQuit);  // full: dropped
  for (size_t i = 0; i < platform::PanelKeyQueue::kCapacity; ++i) {
    EXPECT_EQ(q.take(), platform::PanelKey::kPreviousPage);
  }
  EXPECT_EQ(q.take(), std::nullopt);
  q.push(platform::PanelKey::kQuit);
  q.clear();
  EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace hosts
