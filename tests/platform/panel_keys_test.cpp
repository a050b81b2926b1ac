/*
 * Checks how host key usages and wheel steps become panel keys, and the queue that holds those
 * keys for the program. A usage maps to an optional key, and unmapped keys give none. The queue
 * hands keys out oldest first, drops any push once kCapacity keys wait, and is emptied by take or
 * clear.
 */
#include "platform/panel_keys.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PanelKeys, HostKeysAndTheWheel) {
  struct Case {
    int usage;
    std::optional<PanelKey> key;
  };
  const Case cases[] = {
      {78, PanelKey::kNextPage}, {44, PanelKey::kNextPage}, {75, PanelKey::kPreviousPage},
      {42, PanelKey::kBack},     {41, PanelKey::kQuit},     {40, std::nullopt},  // Enter
      {81, std::nullopt},                                                        // Down
      {4, std::nullopt},                                                         // A
  };
  for (const Case& c : cases) {
    EXPECT_EQ(panel_key_for_usage(c.usage), c.key) << c.usage;
  }
  // Any positive wheel step pages back and any negative one pages forward, whatever its size; a
  // zero step gives no key.
  EXPECT_EQ(panel_key_for_wheel(1), PanelKey::kPreviousPage);
  EXPECT_EQ(panel_key_for_wheel(3), PanelKey::kPreviousPage);
  EXPECT_EQ(panel_key_for_wheel(-1), PanelKey::kNextPage);
  EXPECT_EQ(panel_key_for_wheel(0), std::nullopt);
}

TEST(PanelKeyQueue, OldestFirstAndFullDrops) {
  PanelKeyQueue q;
  EXPECT_EQ(q.take(), std::nullopt);
  for (int round = 0; round < 2; ++round) {  // the second round starts mid-ring
    q.push(PanelKey::kNextPage);
    q.push(PanelKey::kBack);
    EXPECT_EQ(q.take(), PanelKey::kNextPage);
    EXPECT_EQ(q.take(), PanelKey::kBack);
    EXPECT_TRUE(q.empty());
  }
  for (size_t i = 0; i < PanelKeyQueue::kCapacity; ++i) {
    q.push(PanelKey::kPreviousPage);
  }
  q.push(PanelKey::kQuit);  // full: dropped
  for (size_t i = 0; i < PanelKeyQueue::kCapacity; ++i) {
    EXPECT_EQ(q.take(), PanelKey::kPreviousPage);
  }
  // Once drained, the queue reports nothing rather than repeating the last key.
  EXPECT_EQ(q.take(), std::nullopt);
  q.push(PanelKey::kQuit);
  q.clear();
  EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace platform
