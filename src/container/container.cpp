#include "container/container.h"

#include <string>

#include "container/directory_format.h"
#include "platform/machine.h"

namespace container {
namespace {

// The name's byte at i, or NUL past its end: names end at their first NUL.
uint8_t name_byte(std::string_view name, size_t i) {
  return i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
}

}  // namespace

Container::Container(platform::Machine& machine, Fatal& fatal) : machine_(machine), fatal_(fatal) {}

uint8_t Container::file_read_byte(uint16_t handle) {
  machine_.dos().files().read(handle, &transfer_byte_, 1);
  return transfer_byte_;
}

bool Container::file_write_byte(uint16_t handle, uint8_t value) {
  transfer_byte_ = value;
  return machine_.dos().files().write(handle, &transfer_byte_, 1).ok();
}

void Container::file_seek(uint16_t handle, uint32_t position) {
  machine_.dos().files().seek(handle, static_cast<int32_t>(position), 0);
}

void Container::file_close(uint16_t handle) {
  machine_.dos().files().close(handle);
}

void Container::free_block(uint16_t segment) {
  machine_.dos().memory().free(segment);
}

Container::Member Container::find_member(std::string_view name) {
  platform::DosFiles& files = machine_.dos().files();
  // A container that cannot be opened is a file error like any other.
  const auto opened = files.open(kContainerFile, platform::DosAccess::kRead);
  if (!opened.ok()) {
    fatal_.fail(kMsgFileError, "cannot be opened");
  }
  const uint16_t handle = opened.value;
  // The directory is read one byte per call. A read at the end of the file would hand back
  // the stale transfer byte for ever; a directory that runs off the end is a file error.
  auto next = [&]() -> uint8_t {
    if (files.read(handle, &transfer_byte_, 1).value != 1) {
      const uint32_t end = files.seek(handle, 0, 2).position;
      fatal_.fail(kMsgFileError, "container cut at byte " + std::to_string(end) +
                                     ", inside its header or directory (looking for member " +
                                     member_name(name) + ")");
    }
    return transfer_byte_;
  };

  // MZ header: bytes 0 and 1 are read and ignored; L from bytes 2-3, P from byte 4.
  next();
  next();
  const uint8_t l_low = next();
  const uint8_t l_high = next();
  const uint16_t last_page = static_cast<uint16_t>(l_low | (l_high << 8));
  const uint16_t pages = next();
  files.seek(handle, image_end(last_page, pages), 0);

  size_t i = 0;
  bool first = true;
  for (;;) {
    const uint8_t c = next();
    if (c == 0 && first) {
      fatal_.fail(kMsgFileError, "missing member " + member_name(name));  // the terminator
    }
    first = false;
    if (c == name_byte(name, i)) {
      if (c == 0) {
        break;  // both names ended together
      }
      ++i;
      continue;
    }
    // No match: pass the rest of the stored name, then its size and offset.
    if (c != 0) {
      while (next() != 0) {
      }
    }
    files.seek(handle, static_cast<int32_t>(kEntryNumberBytes), 1);
    i = 0;
    first = true;
  }

  uint32_t size = 0;
  for (int k = 0; k < 4; ++k) {
    size |= static_cast<uint32_t>(next()) << (8 * k);
  }
  uint32_t offset = 0;
  for (int k = 0; k < 4; ++k) {
    offset |= static_cast<uint32_t>(next()) << (8 * k);
  }
  files.seek(handle, static_cast<int32_t>(offset), 0);
  return {handle, size};
}

uint16_t Container::load_member(std::string_view name, uint16_t* size) {
  return load_found_member(name, find_member(name), size);
}

Container::Member Container::member_at(uint32_t offset, uint32_t size) {
  const auto opened = machine_.dos().files().open(kContainerFile, platform::DosAccess::kRead);
  if (!opened.ok()) {
    fatal_.fail(kMsgFileError, "cannot be opened");
  }
  file_seek(opened.value, offset);
  return {opened.value, size};
}

uint16_t Container::load_found_member(std::string_view name, Member member, uint16_t* size) {
  if ((member.size >> 16) != 0) {
    fatal_.fail(kMsgOutOfSegment, "member " + member_name(name) + " is " +
                                      std::to_string(member.size) + " bytes, 64 KB or more");
  }
  const auto block = machine_.dos().memory().allocate(static_cast<uint16_t>(member.size / 16 + 1));
  if (!block.ok()) {
    fatal_.fail(kMsgNoMemory, "member " + member_name(name) + " (" + std::to_string(member.size) +
                                  " bytes) does not fit in the free memory");
  }
  const auto read = machine_.dos().files().read(member.handle, machine_.memory(), block.segment, 0,
                                                static_cast<uint16_t>(member.size));
  if (!read.ok()) {
    fatal_.fail(kMsgFileError, "member " + member_name(name) + " cannot be read");
  }
  machine_.memory().write8(block.segment, static_cast<uint16_t>(member.size), 0);
  file_close(member.handle);
  if (size != nullptr) {
    *size = static_cast<uint16_t>(member.size);
  }
  return block.segment;
}

}  // namespace container
