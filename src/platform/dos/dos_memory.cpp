#include "platform/dos/dos_memory.h"

namespace platform {

DosMemory::DosMemory(DosMemoryLayout layout) {
  const uint32_t total = layout.arena_end > layout.arena_start
                             ? static_cast<uint32_t>(layout.arena_end - layout.arena_start)
                             : 0;
  if (total >= 2) {
    blocks_.push_back({layout.arena_start, static_cast<uint16_t>(total - 1), true});
    psp_ = static_cast<uint16_t>(layout.arena_start + 1);
  }
}

void DosMemory::merge_free() {
  for (size_t i = 0; i + 1 < blocks_.size();) {
    if (!blocks_[i].used && !blocks_[i + 1].used) {
      blocks_[i].paragraphs =
          static_cast<uint16_t>(blocks_[i].paragraphs + 1 + blocks_[i + 1].paragraphs);
      blocks_.erase(blocks_.begin() + static_cast<long>(i) + 1);
    } else {
      ++i;
    }
  }
}

int DosMemory::find_used(uint16_t segment) const {
  for (size_t i = 0; i < blocks_.size(); ++i) {
    if (blocks_[i].used && blocks_[i].header + 1 == segment) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

DosMemory::Result DosMemory::allocate(uint16_t paragraphs) {
  merge_free();
  for (size_t i = 0; i < blocks_.size(); ++i) {
    Block& b = blocks_[i];
    if (b.used || b.paragraphs < paragraphs) {
      continue;
    }
    if (b.paragraphs > paragraphs) {
      // Split: the rest becomes a free block with its own header.
      Block rest{static_cast<uint16_t>(b.header + 1 + paragraphs),
                 static_cast<uint16_t>(b.paragraphs - paragraphs - 1), false};
      b.paragraphs = paragraphs;
      b.used = true;
      const uint16_t seg = static_cast<uint16_t>(b.header + 1);
      blocks_.insert(blocks_.begin() + static_cast<long>(i) + 1, rest);
      return {seg, 0, 0};
    }
    b.used = true;
    return {static_cast<uint16_t>(b.header + 1), 0, 0};
  }
  return {0, kErrorNoMemory, largest_free()};
}

uint16_t DosMemory::free(uint16_t segment) {
  const int i = find_used(segment);
  if (i < 0) {
    return kErrorBadBlock;
  }
  blocks_[static_cast<size_t>(i)].used = false;
  merge_free();
  if (free_observer_) {
    free_observer_(segment);
  }
  return 0;
}

DosMemory::Result DosMemory::resize(uint16_t segment, uint16_t paragraphs) {
  merge_free();
  const int found = find_used(segment);
  if (found < 0) {
    return {0, kErrorBadBlock, 0};
  }
  const size_t i = static_cast<size_t>(found);
  Block& b = blocks_[i];
  if (paragraphs <= b.paragraphs) {
    const uint16_t spare = static_cast<uint16_t>(b.paragraphs - paragraphs);
    if (spare > 0) {
      b.paragraphs = paragraphs;
      // The released tail needs a header of its own; a tail of one paragraph is that header.
      blocks_.insert(blocks_.begin() + static_cast<long>(i) + 1,
                     Block{static_cast<uint16_t>(segment + paragraphs),
                           static_cast<uint16_t>(spare - 1), false});
      merge_free();
    }
    return {segment, 0, 0};
  }
  // Grow into a free neighbour.
  uint32_t can = b.paragraphs;
  if (i + 1 < blocks_.size() && !blocks_[i + 1].used) {
    can += 1u + blocks_[i + 1].paragraphs;
  }
  if (can < paragraphs) {
    return {0, kErrorNoMemory, static_cast<uint16_t>(can)};
  }
  if (i + 1 < blocks_.size() && !blocks_[i + 1].used) {
    blocks_.erase(blocks_.begin() + static_cast<long>(i) + 1);
  }
  b.paragraphs = paragraphs;
  const uint32_t rest = can - paragraphs;
  if (rest > 0) {
    blocks_.insert(
        blocks_.begin() + static_cast<long>(i) + 1,
        Block{static_cast<uint16_t>(segment + paragraphs), static_cast<uint16_t>(rest - 1), false});
  }
  return {segment, 0, 0};
}

uint32_t DosMemory::free_paragraphs() const {
  uint32_t sum = 0;
  for (const Block& b : blocks_) {
    if (!b.used) {
      sum += b.paragraphs;
    }
  }
  return sum;
}

uint16_t DosMemory::largest_free() const {
  // Adjacent free blocks count as one, as they would after DOS merges them.
  uint32_t best = 0;
  uint32_t run = 0;
  bool in_run = false;
  for (const Block& b : blocks_) {
    if (b.used) {
      in_run = false;
      continue;
    }
    run = in_run ? run + 1 + b.paragraphs : b.paragraphs;
    in_run = true;
    if (run > best) {
      best = run;
    }
  }
  return static_cast<uint16_t>(best > 0xFFFF ? 0xFFFF : best);
}

size_t DosMemory::block_count_owned() const {
  size_t n = 0;
  for (const Block& b : blocks_) {
    n += b.used ? 1 : 0;
  }
  return n;
}

std::optional<uint16_t> DosMemory::block_size(uint16_t segment) const {
  const int i = find_used(segment);
  if (i < 0) {
    return std::nullopt;
  }
  return blocks_[static_cast<size_t>(i)].paragraphs;
}

}  // namespace platform
