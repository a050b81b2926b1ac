#include "desktop/consent_dialog.h"

#include <algorithm>

#include "codepage/codepage.h"

namespace desktop {
namespace {

constexpr int kColumns = 72;  // characters of text in a line of the box
constexpr int kPad = 16;      // between the box's edge and its text
constexpr int kBorder = 2;
constexpr int kButtonWidth = 12 * hosts::kTextCellWidth;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 16;
constexpr int kRunMargin = 8;  // around Run, where the pointer may not be when it appears
constexpr uint32_t kBackground = 0x1C2438;
constexpr uint32_t kEdge = 0xB8C0D0;
constexpr uint32_t kText = 0xFFFFFF;
constexpr uint32_t kWarning = 0xFFD050;
constexpr uint32_t kButton = 0x4C5468;
constexpr uint32_t kButtonPressed = 0x2A3040;
constexpr uint32_t kFocus = 0x6FA8FF;

constexpr char kTitle[] = "This link starts a program from the issue's folder.";
constexpr char kFencedText[] =
    "It runs fenced: it sees this folder and the system read-only, nothing else of your home "
    "folder, and no network.";
constexpr char kFencedNarrowText[] =
    "It runs fenced: of this folder it sees only the issue's container and its program files, "
    "and the system, read-only; nothing else of your home folder, and no network.";
constexpr char kHomeText[] = "This folder is your home folder (or holds it).";
constexpr char kOtherFilesText[] = "This folder holds files that are not the issue's.";
constexpr char kUnfencedText[] =
    "It is not fenced: it runs with all your rights and can read, change or send anything "
    "you can. Install bubblewrap to fence programs. Run it only if you trust the issue.";
constexpr char kRememberText[] = "Remember my answer for this issue";

// Fits `text` into `columns` characters, cutting its middle out if need be.
std::string fitted(const std::string& text, size_t columns) {
  if (text.size() <= columns) {
    return text;
  }
  const size_t head = (columns - 3) / 2;
  const size_t tail = columns - 3 - head;
  return text.substr(0, head) + "..." + text.substr(text.size() - tail);
}

// Breaks `text` into lines of at most `columns` characters at blanks.
std::vector<std::string> wrapped(const std::string& text, size_t columns) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) {
      end = text.size();
    }
    const std::string word = text.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > columns) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  if (!line.empty()) {
    lines.push_back(line);
  }
  return lines;
}

void fill(std::vector<uint32_t>& pixels, int width, int height, const ConsentDialog::Rect& r,
          uint32_t colour) {
  for (int y = std::max(0, r.y); y < std::min(height, r.y + r.h); ++y) {
    for (int x = std::max(0, r.x); x < std::min(width, r.x + r.w); ++x) {
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = colour;
    }
  }
}

void frame_rect(std::vector<uint32_t>& pixels, int width, int height, const ConsentDialog::Rect& r,
                int thickness, uint32_t colour) {
  fill(pixels, width, height, {r.x, r.y, r.w, thickness}, colour);
  fill(pixels, width, height, {r.x, r.y + r.h - thickness, r.w, thickness}, colour);
  fill(pixels, width, height, {r.x, r.y, thickness, r.h}, colour);
  fill(pixels, width, height, {r.x + r.w - thickness, r.y, thickness, r.h}, colour);
}

void text_at(std::vector<uint32_t>& pixels, int width, int height, hosts::TextFont font, int x,
             int y, const std::string& bytes, uint32_t colour) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto glyph = static_cast<uint8_t>(bytes[i]);
    for (int row = 0; row < hosts::kTextCellHeight; ++row) {
      const uint8_t bits = font[static_cast<size_t>(glyph) * hosts::kTextCellHeight + row];
      for (int bit = 0; bit < hosts::kTextCellWidth; ++bit) {
        const int px = x + static_cast<int>(i) * hosts::kTextCellWidth + bit;
        const int py = y + row;
        if ((bits >> (7 - bit)) & 1 && px >= 0 && py >= 0 && px < width && py < height) {
          pixels[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)] =
              colour;
        }
      }
    }
  }
}

}  // namespace

ConsentDialog::ConsentDialog(const hosts::ProgramQuestion& question, hosts::TextFont font,
                             int width, int height, int pointer_x, int pointer_y)
    : font_(font), fenced_(question.fenced), width_(width), height_(height) {
  const size_t columns = kColumns;
  lines_ = {kTitle, ""};
  lines_.push_back(fitted("Program: " + codepage::displayable_bytes(question.program), columns));
  lines_.push_back(fitted("Folder:  " + codepage::displayable_bytes(question.folder), columns));
  lines_.push_back("");
  const bool issue_only = question.folder_kind == hosts::FolderKind::kIssueOnly;
  warn_ = !fenced_ || !issue_only;
  std::string text = fenced_ ? (issue_only ? kFencedText : kFencedNarrowText) : kUnfencedText;
  if (!issue_only) {
    text = std::string(question.folder_kind == hosts::FolderKind::kHome ? kHomeText
                                                                        : kOtherFilesText) +
           " " + text;
  }
  for (const std::string& line : wrapped(text, columns)) {
    lines_.push_back(line);
  }
  // Centred, or at the top or the bottom: the first place whose Run, with a margin, is not
  // under the pointer. The three places' buttons lie apart, so one always is.
  const Rect centred = centred_box();
  for (const int y : {centred.y, kRunMargin, height_ - centred.h - kRunMargin}) {
    box_y_ = y;
    const Rect run = rect_of(Part::kRun);
    const Rect around{run.x - kRunMargin, run.y - kRunMargin, run.w + 2 * kRunMargin,
                      run.h + 2 * kRunMargin};
    if (!around.contains(pointer_x, pointer_y)) {
      break;
    }
  }
}

ConsentDialog::Rect ConsentDialog::centred_box() const {
  const int w = kColumns * hosts::kTextCellWidth + 2 * kPad;
  const int lines = static_cast<int>(lines_.size()) + 3;  // a gap, the box to tick, a gap
  const int h = 2 * kPad + lines * hosts::kTextCellHeight + kButtonHeight;
  return {(width_ - w) / 2, (height_ - h) / 2, w, h};
}

ConsentDialog::Rect ConsentDialog::box() const {
  Rect b = centred_box();
  b.y = box_y_;
  return b;
}

ConsentDialog::Rect ConsentDialog::rect_of(Part part) const {
  const Rect b = box();
  const int inner_right = b.x + b.w - kPad;
  const int below_text = b.y + kPad + static_cast<int>(lines_.size()) * hosts::kTextCellHeight;
  switch (part) {
    case Part::kRemember:
      return {b.x + kPad, below_text + hosts::kTextCellHeight,
              (4 + static_cast<int>(sizeof kRememberText) - 1) * hosts::kTextCellWidth,
              hosts::kTextCellHeight};
    case Part::kRun:
      return {inner_right - kButtonWidth, b.y + b.h - kPad - kButtonHeight, kButtonWidth,
              kButtonHeight};
    case Part::kCancel:
      return {inner_right - 2 * kButtonWidth - kButtonGap, b.y + b.h - kPad - kButtonHeight,
              kButtonWidth, kButtonHeight};
    case Part::kNone:
      break;
  }
  return {};
}

ConsentDialog::Part ConsentDialog::part_at(int x, int y) const {
  for (const Part part : {Part::kCancel, Part::kRun, Part::kRemember}) {
    if (rect_of(part).contains(x, y)) {
      return part;
    }
  }
  return Part::kNone;
}

void ConsentDialog::act(Part part) {
  switch (part) {
    case Part::kCancel:
      answer_ = ProgramAnswer{false, remember_};
      break;
    case Part::kRun:
      answer_ = ProgramAnswer{true, remember_};
      break;
    case Part::kRemember:
      remember_ = !remember_;
      break;
    case Part::kNone:
      break;
  }
}

void ConsentDialog::shown(uint64_t at_ms) {
  if (!shown_ms_) {
    shown_ms_ = at_ms;
  }
}

void ConsentDialog::key(DialogKey key, uint64_t at_ms) {
  if (answer_ || !settled(at_ms)) {
    return;
  }
  constexpr Part kOrder[] = {Part::kCancel, Part::kRun, Part::kRemember};
  const auto index = static_cast<int>(std::find(std::begin(kOrder), std::end(kOrder), focus_) -
                                      std::begin(kOrder));
  switch (key) {
    case DialogKey::kTab:
      focus_ = kOrder[(index + 1) % 3];
      break;
    case DialogKey::kBackTab:
      focus_ = kOrder[(index + 2) % 3];
      break;
    case DialogKey::kLeft:
      focus_ = Part::kCancel;
      break;
    case DialogKey::kRight:
      focus_ = Part::kRun;
      break;
    case DialogKey::kEnter:
      act(focus_);
      break;
    case DialogKey::kSpace:
      act(Part::kRemember);
      break;
    case DialogKey::kEscape:
      act(Part::kCancel);
      break;
  }
}

void ConsentDialog::moved(int x, int y, uint64_t at_ms) {
  if (answer_ || !settled(at_ms) || !focused_) {
    return;
  }
  // A move needs a place seen before it: the first report after a wait began may be the
  // pointer at rest, told again.
  if (last_move_ && *last_move_ != std::pair{x, y} && part_at(x, y) != Part::kRun) {
    moved_outside_run_ = true;
  }
  last_move_ = {x, y};
}

void ConsentDialog::button(int x, int y, bool down, uint64_t at_ms) {
  if (answer_ || !settled(at_ms) || !focused_) {
    return;
  }
  Part under = part_at(x, y);
  const bool moved_onto_run = moved_outside_run_ && last_move_ &&
                              part_at(last_move_->first, last_move_->second) == Part::kRun;
  if (under == Part::kRun && !moved_onto_run) {
    under = Part::kNone;  // the pointer was not seen coming onto Run: no press of it
  }
  if (down && pressed_ == Part::kNone) {
    pressed_ = under;
    if (under != Part::kNone) {
      focus_ = under;
    }
  } else if (!down && pressed_ != Part::kNone) {
    const Part was = pressed_;
    pressed_ = Part::kNone;
    if (under == was) {
      act(was);
    }
  }
}

void ConsentDialog::focus_changed(bool focused) {
  focused_ = focused;
  wait_for_a_move();
}

void ConsentDialog::window_changed() {
  wait_for_a_move();
}

void ConsentDialog::wait_for_a_move() {
  last_move_.reset();
  moved_outside_run_ = false;
  pressed_ = Part::kNone;
}

void ConsentDialog::draw(std::vector<uint32_t>& pixels) const {
  if (pixels.size() < static_cast<size_t>(width_) * static_cast<size_t>(height_)) {
    return;
  }
  const Rect b = box();
  fill(pixels, width_, height_, b, kBackground);
  frame_rect(pixels, width_, height_, b, kBorder, kEdge);
  const size_t first_fence_line = 5;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const uint32_t colour = warn_ && i >= first_fence_line ? kWarning : kText;
    text_at(pixels, width_, height_, font_, b.x + kPad,
            b.y + kPad + static_cast<int>(i) * hosts::kTextCellHeight, lines_[i], colour);
  }
  const Rect tick = rect_of(Part::kRemember);
  text_at(pixels, width_, height_, font_, tick.x, tick.y,
          std::string(remember_ ? "[X] " : "[ ] ") + kRememberText, kText);
  if (focus_ == Part::kRemember) {
    frame_rect(pixels, width_, height_, {tick.x - 3, tick.y - 2, tick.w + 6, tick.h + 4}, 1,
               kFocus);
  }
  for (const Part part : {Part::kCancel, Part::kRun}) {
    const Rect r = rect_of(part);
    fill(pixels, width_, height_, r, pressed_ == part ? kButtonPressed : kButton);
    frame_rect(pixels, width_, height_, r, focus_ == part ? 2 : 1, focus_ == part ? kFocus : kEdge);
    const std::string label = part == Part::kRun ? "Run" : "Cancel";
    text_at(pixels, width_, height_, font_,
            r.x + (r.w - static_cast<int>(label.size()) * hosts::kTextCellWidth) / 2,
            r.y + (r.h - hosts::kTextCellHeight) / 2, label, kText);
  }
}

void draw_notice(std::vector<uint32_t>& pixels, int width, int height, hosts::TextFont font,
                 const std::vector<std::string>& lines) {
  if (pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return;
  }
  const int w = kColumns * hosts::kTextCellWidth + 2 * kPad;
  const int h = 2 * kPad + static_cast<int>(lines.size()) * hosts::kTextCellHeight;
  const ConsentDialog::Rect b{(width - w) / 2, height - h - kRunMargin, w, h};
  fill(pixels, width, height, b, kBackground);
  frame_rect(pixels, width, height, b, kBorder, kEdge);
  for (size_t i = 0; i < lines.size(); ++i) {
    text_at(pixels, width, height, font, b.x + kPad,
            b.y + kPad + static_cast<int>(i) * hosts::kTextCellHeight,
            fitted(codepage::displayable_bytes(lines[i]), kColumns), i == 0 ? kWarning : kText);
  }
}

}  // namespace desktop
