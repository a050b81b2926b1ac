#pragma once
// The engine (rig::Engine) on a recording host, with its screen resources at fixed segments
// and helpers that put fonts, piece files and texts into its memory, for the screen and
// article tests. The host records every sleep, which is where transitions and fades pace
// themselves, so a test can look at the screen after each step.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "support/test_machine.h"
#include "tools/rig/engine.h"

namespace vxtest {

// `s` `n` times over, for texts of many lines.
inline std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += s;
  }
  return out;
}

// "VX.CHR": text glyph g has every row = g; title glyph g has every row = g, g ^ FFh.
inline std::vector<uint8_t> make_fonts() {
  std::vector<uint8_t> f(20480);
  for (int g = 0; g < 256; ++g) {
    for (int r = 0; r < 16; ++r) {
      f[static_cast<size_t>(g * 16 + r)] = static_cast<uint8_t>(g);
    }
    for (int r = 0; r < 32; ++r) {
      f[static_cast<size_t>(4096 + g * 64 + 2 * r)] = static_cast<uint8_t>(g);
      f[static_cast<size_t>(4096 + g * 64 + 2 * r + 1)] = static_cast<uint8_t>(g ^ 0xFF);
    }
  }
  return f;
}

class RecordingHost : public hosts::HeadlessHost {
 public:
  // Called after every sleep with its length in microseconds.
  std::function<void(uint64_t)> on_sleep;
  // True: the host shows each step (Host::shows_each_step).
  bool each_step = false;
  // Every frame presented: the clock then and the time it is due (Frame::due_us).
  struct Presented {
    uint64_t at_us;
    uint64_t due_us;
  };
  std::vector<Presented> presented;

  bool shows_each_step() const override { return each_step; }
  void present(const platform::Frame& frame, bool pointer_visible, int pointer_x,
               int pointer_y) override {
    presented.push_back({now_us(), frame.due_us});
    hosts::HeadlessHost::present(frame, pointer_visible, pointer_x, pointer_y);
  }

  void sleep_until_us(uint64_t t_us) override {
    const uint64_t before = now_us();
    hosts::HeadlessHost::sleep_until_us(t_us);
    if (on_sleep) {
      on_sleep(t_us > before ? t_us - before : 0);
    }
  }
};

// One piece of a piece file: `planes` x rows x row_bytes bytes of pixel data.
struct Piece {
  uint16_t rows = 0;
  uint16_t row_bytes = 0;
  std::vector<uint8_t> data;
};

// The bytes of a piece file: offset table, then the pieces.
inline std::vector<uint8_t> piece_file(const std::vector<Piece>& pieces) {
  std::vector<uint8_t> out(pieces.size() * 2);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const size_t at = out.size();
    out[i * 2] = static_cast<uint8_t>(at);
    out[i * 2 + 1] = static_cast<uint8_t>(at >> 8);
    const Piece& p = pieces[i];
    out.push_back(static_cast<uint8_t>(p.rows));
    out.push_back(static_cast<uint8_t>(p.rows >> 8));
    out.push_back(static_cast<uint8_t>(p.row_bytes));
    out.push_back(static_cast<uint8_t>(p.row_bytes >> 8));
    out.insert(out.end(), p.data.begin(), p.data.end());
  }
  return out;
}

// A piece whose every byte in plane k is `fill + k`.
inline Piece filled_piece(uint16_t rows, uint16_t row_bytes, int planes, uint8_t fill) {
  Piece p{rows, row_bytes, {}};
  for (int k = 0; k < planes; ++k) {
    p.data.insert(p.data.end(), static_cast<size_t>(rows) * row_bytes,
                  static_cast<uint8_t>(fill + k));
  }
  return p;
}

struct ScreenRig {
  static constexpr uint16_t kPanelSegment = 0x2000;
  static constexpr uint16_t kInlineSegment = 0x3000;
  static constexpr uint16_t kFontSegment = 0x4000;
  static constexpr uint16_t kTextSegment = 0x5000;

  // `present_frames` false: frames are not rendered as time passes, only when asked.
  explicit ScreenRig(bool present_frames = true) {
    if (!present_frames) {
      host.set_frame_interval(0);
    }
    engine.blocks() = {kInlineSegment, kFontSegment, kPanelSegment};
  }

  void put(uint16_t segment, const std::vector<uint8_t>& bytes, uint16_t at = 0) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      machine.memory().write8(segment, static_cast<uint16_t>(at + i), bytes[i]);
    }
  }
  // The article text as the loader leaves it: the bytes, then one 00h.
  void put_text(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    put(kTextSegment, bytes);
  }
  // "MENU.PIC": a 64 x 80 panel and 14 button looks of 40 rows x 8 bytes; piece n's plane k
  // bytes are 16 n + k + 1, so a screen byte tells which piece and plane it came from.
  void put_menu_pic() {
    std::vector<Piece> pieces{filled_piece(64, 80, 4, 1)};
    for (uint8_t n = 1; n <= 14; ++n) {
      pieces.push_back(filled_piece(40, 7, 4, static_cast<uint8_t>(16 * n + 1)));
    }
    put(kPanelSegment, piece_file(pieces));
  }
  // The font member of make_fonts.
  void put_fonts() { put(kFontSegment, make_fonts()); }
  // Pixel value of the screen byte at `offset`, when all four planes agree (else -1):
  // 15 * set bits when the byte was written with every plane enabled.
  int planes_agree(uint16_t offset) {
    const auto& m = machine.vga().memory();
    const uint8_t b = m.plane(0, offset);
    for (int k = 1; k < 4; ++k) {
      if (m.plane(k, offset) != b) {
        return -1;
      }
    }
    return b;
  }
  uint8_t plane(int k, uint16_t offset) { return machine.vga().memory().plane(k, offset); }

  TempDir dir;
  RecordingHost host;
  // What the transitions see; a test sets them before showing a page.
  bool music_playing = false;
  uint8_t speed_value = 0;
  rig::Engine engine{{.folder = dir.path(),
                      .host = &host,
                      .music_playing = [this] { return music_playing; },
                      .speed_value = [this] { return speed_value; }}};
  platform::Machine& machine = engine.machine();
  screen::Palette& palette = engine.palette();
  screen::ResourceBlocks& blocks = engine.blocks();
  screen::Screen& screen = engine.screen();
  article::Fonts& fonts = engine.fonts();
  article::PageLayout& layout = engine.layout();
};

}  // namespace vxtest
