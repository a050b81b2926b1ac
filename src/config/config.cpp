#include "config/config.h"

#include <optional>

#include "config/setup_texts.h"
#include "container/container.h"
#include "platform/machine.h"

namespace config {
namespace {

constexpr uint8_t kArchiveAttribute = 0x20;
constexpr uint8_t kSoundBlaster = 3;
constexpr uint8_t kSoundBlasterSpeedCut = 40;

}  // namespace

Config::Config(platform::Machine& machine, container::Container& container)
    : machine_(machine), container_(container) {}

void Config::first_run_setup() {
  platform::Dos& dos = machine_.dos();
  platform::DosFiles& files = dos.files();
  // Create-new fails when the file exists.
  const platform::DosFiles::Result created = files.create_new(kConfigFile, kArchiveAttribute);
  if (!created.ok()) {
    // An existing file skips the setup silently; any other failure ends the process here,
    // where nothing is held yet.
    if (files.extended_error() == platform::DosFiles::kErrorFileExists) {
      return;
    }
    fail_create();
  }
  // The file appears under its name, whole, only when it is closed after both answers.
  setup_handle_ = created.value;
  // The scheme byte.
  write_setup_byte(0);
  // A blank text screen; the cursor stays where it stood.
  machine_.clear_text_window();
  // The music device: the question, then one digit.
  machine_.show_hint(kMusicHint);
  dos.print_string(kSetupText1);
  const uint8_t device = read_digit(4);
  write_setup_byte(device);
  // The speed class; the SoundBlaster's direct mode costs 40 of the value.
  machine_.show_hint(kSpeedHint);
  dos.print_string(kSetupText2);
  const uint8_t speed_digit = read_digit(8);
  machine_.show_hint({});
  uint8_t value = kSpeedTable[speed_digit];
  if (device == kSoundBlaster) {
    value = static_cast<uint8_t>(value - kSoundBlasterSpeedCut);
  }
  write_setup_byte(value);
  // A write that failed on the way shows here at the latest (a full disk): the file
  // does not appear, and the setup ends as a failed create does.
  const uint16_t closed = files.close(setup_handle_);
  setup_handle_ = 0;
  if (closed != 0) {
    fail_create();
  }
}

void Config::write_setup_byte(uint8_t value) {
  // FileWriteByte, with its result looked at: a byte that cannot be written ends the setup
  // at once instead of asking questions whose answers cannot be kept.
  if (!container_.file_write_byte(setup_handle_, value)) {
    machine_.dos().files().discard(setup_handle_);
    setup_handle_ = 0;
    fail_create();
  }
}

void Config::fail_create() {
  machine_.dos().print_string(kFileCreateError);
  machine_.dos().terminate(0);
}

uint8_t Config::read_digit(uint8_t n) {
  for (;;) {
    const std::optional<uint16_t> key = machine_.keyboard().wait_key();
    if (!key) {
      abandon_setup();
    }
    const uint8_t c = static_cast<uint8_t>(*key & 0xFF);
    // Codes below "0" wrap to large values and are ignored like every key above n.
    const uint8_t v = static_cast<uint8_t>(c - 0x30);
    if (v <= n) {
      machine_.dos().print_char(c);
      return v;
    }
  }
}

void Config::abandon_setup() {
  // A dialog that can never be answered must not leave a half-made file behind: the next
  // start would take it for a finished setup. The file has not appeared yet and never will.
  if (setup_handle_ != 0) {
    machine_.dos().files().discard(setup_handle_);
    setup_handle_ = 0;
  }
  machine_.dos().write_standard_error(kSetupInputEnded);
  machine_.dos().terminate(1);
}

Settings Config::open_settings() {
  Settings settings;
  platform::DosFiles& files = machine_.dos().files();
  const platform::DosFiles::Result opened =
      files.open(kConfigFile, platform::DosAccess::kReadWrite);
  if (!opened.ok()) {
    return settings;  // values 0 (no music) and no write-back
  }
  settings.handle = opened.value;
  uint16_t delivered = 0;
  settings.scheme_index = read_setting_byte(settings.handle, delivered);
  settings.music_device = read_setting_byte(settings.handle, delivered);
  settings.speed_value = read_setting_byte(settings.handle, delivered);
  if (delivered < 3) {
    // A file shorter than three bytes (or one that cannot be read) is no configuration the
    // setup wrote; writing the scheme into it would leave a one- or two-byte file behind.
    // It is closed and left as it is.
    files.close(settings.handle);
    settings.handle = 0;
  }
  return settings;
}

uint8_t Config::read_setting_byte(uint16_t handle, uint16_t& delivered) {
  // One byte per read, as the file primitive does, but a read past the end gives 0 instead
  // of the transfer buffer's previous byte: a short file means no music, not a copied value.
  uint8_t byte = 0;
  const platform::DosFiles::Result r = machine_.dos().files().read(handle, &byte, 1);
  if (r.ok()) {
    delivered = static_cast<uint16_t>(delivered + r.value);
  }
  return byte;
}

}  // namespace config
