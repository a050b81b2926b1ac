#pragma once
// DOS memory blocks (INT 21h functions 48h allocate, 49h free, 4Ah resize). Conventional
// memory is an arena of paragraphs (16 bytes) between `arena_start` and `arena_end`
// segments; like DOS, every block is preceded by a one-paragraph header, so a block of n
// paragraphs costs n + 1. The headers live in this object, not in the image, so that a
// program writing past its block cannot break the arena. Allocation is first fit, as DOS
// does by default. At start the whole arena is one block owned by the program, whose
// program segment prefix is its first paragraph; the program shrinks it (function 4Ah).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

struct DosMemoryLayout {
  // Default: about 600 KB free below the video memory at A000h, as on a DOS machine
  // with its drivers loaded.
  uint16_t arena_start = 0x0A00;
  uint16_t arena_end = 0xA000;
};

class DosMemory {
 public:
  static constexpr uint16_t kErrorArenaTrashed = 7;
  static constexpr uint16_t kErrorNoMemory = 8;
  static constexpr uint16_t kErrorBadBlock = 9;

  explicit DosMemory(DosMemoryLayout layout = {});

  // INT 21h function 62h: the program's segment prefix (the program block's segment).
  uint16_t psp() const { return psp_; }

  struct Result {
    uint16_t segment = 0;  // the block, when ok
    uint16_t error = 0;    // 0 = ok, else a DOS error code
    uint16_t largest = 0;  // on failure: the largest block that could be had
    bool ok() const { return error == 0; }
  };
  Result allocate(uint16_t paragraphs);
  uint16_t free(uint16_t segment);                       // 0 or an error code
  Result resize(uint16_t segment, uint16_t paragraphs);  // segment stays the same

  // For tests and diagnostics.
  uint32_t free_paragraphs() const;  // sum of all free blocks' paragraphs
  uint16_t largest_free() const;
  size_t block_count_owned() const;  // blocks in use, the program's own included
  std::optional<uint16_t> block_size(uint16_t segment) const;
  // Called with the segment of each block that `free` releases, after the release: lets a
  // test see what an ending gives back and in which order.
  void set_free_observer(std::function<void(uint16_t segment)> observer) {
    free_observer_ = std::move(observer);
  }

 private:
  struct Block {
    uint16_t header;      // segment of the header paragraph; the block starts at header + 1
    uint16_t paragraphs;  // size without the header
    bool used;
  };
  void merge_free();
  int find_used(uint16_t segment) const;

  std::vector<Block> blocks_;  // in address order, covering the arena without gaps
  uint16_t psp_ = 0;
  std::function<void(uint16_t)> free_observer_;
};

}  // namespace platform
