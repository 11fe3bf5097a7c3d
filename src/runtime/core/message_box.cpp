// The message box: its layout, the panel that draws it and takes its answer, and its loop.
#include "runtime/core/message_box.h"

#include <algorithm>

#include "runtime/core/runtime.h"
#include "runtime/text/font.h"
#include "runtime/text/utf8.h"

namespace rt {
namespace {

constexpr int kMargin = 24;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 20;
constexpr int kMinWidth = 200;
constexpr std::uint32_t kTextColor = 0x00000000;
constexpr std::uint32_t kTextAreaColor = 0x00FFFFFF;
constexpr std::uint32_t kBorderColor = 0x00ADADAD;
constexpr std::uint32_t kButtonColor = 0x00E1E1E1;
constexpr std::uint32_t kFocusBorderColor = 0x000078D7;

// Punctuation that may not begin a line: a break before it takes the character before along.
bool NoLineStart(char32_t c) {
  // ASCII marks and their full-width or CJK counterparts; opening brackets are absent because they
  // may begin a line.
  switch (c) {
    case U',': case U'.': case U'!': case U'?': case U':': case U';': case U')': case U']':
    case U'\uFF0C': case U'\u3002': case U'\uFF01': case U'\uFF1F': case U'\uFF1A':
    case U'\uFF1B': case U'\u3001': case U'\uFF09': case U'\u300D': case U'\u300F':
    case U'\u3011': case U'\u300B':
      return true;
    default:
      return false;
  }
}

// Greedy wrapping of one paragraph: break at the last space that fits, else between characters
// (never just before closing punctuation).
void WrapParagraph(const Font& font, std::string_view text, std::vector<std::string>& out) {
  // Each pass emits one line and removes it, with the spaces after it, from the front of text.
  while (!text.empty()) {
    // Byte offsets into text: fit is the end of the last character that fits, lastFitStart is
    // where that character begins.
    std::size_t pos = 0, fit = 0, lastFitStart = 0, lastSpace = std::string_view::npos;
    while (pos < text.size()) {
      std::size_t start = pos;
      char32_t c = DecodeUtf8(text, pos);
      // The first character is accepted even when it alone is too wide. That keeps fit above 0, so
      // each pass consumes something and the outer loop ends.
      if (font.MeasureWidth(text.substr(0, pos)) > kMessageBoxTextWidth && start > 0) break;
      if (c == U' ') lastSpace = start;
      lastFitStart = start;
      fit = pos;
    }
    if (fit >= text.size()) {
      out.emplace_back(text);
      return;
    }
    // For "ab cd" where only "ab c" fits, lastSpace is 2 and fit is 4: the line is "ab" and "cd"
    // starts the next one. A space at offset 0 does not count, since cutting there would emit an
    // empty line.
    std::size_t cut = lastSpace != std::string_view::npos && lastSpace > 0 ? lastSpace : fit;
    // Applies only to a cut between characters. If ten three-byte characters fit and the eleventh
    // is a full stop, fit is 30 and the cut moves back to 27, so the tenth character goes down
    // with the stop. With a single fitting character the cut stays, or the line would be empty.
    if (cut == fit && lastFitStart > 0) {
      std::size_t next = fit;
      if (NoLineStart(DecodeUtf8(text, next))) cut = lastFitStart;
    }
    out.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
}

// The box's one control: the text, the OK button, and the keys and clicks that answer it.
class MessageBoxPanel final : public Control {
 public:
  // The done flag is shared with RunMessageBox, whose loop can therefore still read it after the
  // panel has been destroyed.
  MessageBoxPanel(const ControlInit& init, MessageBoxLayout layout, std::shared_ptr<bool> done)
      : Control(init), layout_(std::move(layout)), done_(std::move(done)) {}

  void Paint(const PaintContext& ctx) override {
    Rect clip = ctx.LocalClip();
    // The text background ends halfway down the gap, 10 pixels above the button.
    int textBottom = layout_.okButton.top - kButtonGap / 2;
    Fill(ctx, Rect{0, 0, bounds().width(), textBottom}.Intersect(clip), kTextAreaColor);
    const Rect& b = layout_.okButton;
    Fill(ctx, b.Intersect(clip), pressed_ ? kBorderColor : kButtonColor);
    const std::uint32_t edge = kFocusBorderColor;  // OK is the default button: always framed
    Fill(ctx, Rect{b.left, b.top, b.right, b.top + 1}.Intersect(clip), edge);
    Fill(ctx, Rect{b.left, b.bottom - 1, b.right, b.bottom}.Intersect(clip), edge);
    Fill(ctx, Rect{b.left, b.top, b.left + 1, b.bottom}.Intersect(clip), edge);
    Fill(ctx, Rect{b.right - 1, b.top, b.right, b.bottom}.Intersect(clip), edge);
    const Font& font = *Font::DefaultGui();
    // This view starts at the clip's top-left corner, so the text positions below subtract
    // clip.left and clip.top.
    const XrgbView s = ctx.View(clip);
    int y = layout_.textOrigin.y;
    for (const std::string& line : layout_.lines) {
      font.DrawLine(s, {layout_.textOrigin.x - clip.left, y - clip.top}, line, kTextColor);
      y += layout_.lineHeight;
    }
    int w = font.MeasureWidth(kMessageBoxOkText);
    font.DrawLine(s,
                  {b.left + (b.width() - w) / 2 - clip.left,
                   b.top + (b.height() - font.LineHeight()) / 2 - clip.top},
                  kMessageBoxOkText, kTextColor);
  }

  void OnMouse(const MouseEvent& e) override {
    if (e.button != MouseButton::Left) return;
    bool inside = layout_.okButton.Contains(e.position);
    if (e.kind == MouseKind::ButtonDown && inside) {
      SetPressed(true);
      // With the capture, a release outside the button still arrives here, so the button cannot
      // stay drawn as pressed.
      SetCapture();
    } else if (e.kind == MouseKind::ButtonUp && pressed_) {
      SetPressed(false);
      ReleaseCapture();
      // Pressing on OK and releasing elsewhere cancels the click; a release without a press on OK
      // never gets here.
      if (inside) *done_ = true;
    }
  }

  void OnKey(const KeyEvent& e) override {
    // Only the press counts, so letting go of a key held since before the box opened does not
    // answer it.
    if (e.down && (e.key == Key::Return || e.key == Key::Space || e.key == Key::Escape)) {
      *done_ = true;
    }
  }

  // Ends the loop in RunMessageBox when the box goes away without a key or click, such as by its
  // close button.
  void OnDestroy() override { *done_ = true; }

 private:
  static void Fill(const PaintContext& ctx, const Rect& r, std::uint32_t color) {
    rt::Fill(ctx.View(r), color);
  }
  void SetPressed(bool p) {
    if (p == pressed_) return;
    pressed_ = p;
    Invalidate(layout_.okButton);
  }

  MessageBoxLayout layout_;
  std::shared_ptr<bool> done_;
  bool pressed_ = false;
};

}  // namespace

MessageBoxLayout LayoutMessageBox(std::string_view utf8) {
  const Font& font = *Font::DefaultGui();
  MessageBoxLayout layout;
  layout.lineHeight = font.LineHeight();
  std::string_view rest = utf8;
  while (true) {
    std::size_t nl = rest.find('\n');
    // At the last paragraph nl is npos, and substr then takes all that is left.
    std::string_view para = rest.substr(0, nl);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    // WrapParagraph emits nothing for empty text, so blank lines between paragraphs are added
    // here.
    if (para.empty()) {
      layout.lines.emplace_back();
    } else {
      WrapParagraph(font, para, layout.lines);
    }
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  // A trailing line break leaves no empty last line.
  while (layout.lines.size() > 1 && layout.lines.back().empty()) layout.lines.pop_back();
  int textWidth = 0;
  for (const std::string& line : layout.lines) textWidth = std::max(textWidth, font.MeasureWidth(line));
  int width = std::max(kMinWidth, textWidth + 2 * kMargin);
  int textHeight = static_cast<int>(layout.lines.size()) * layout.lineHeight;
  layout.textOrigin = {kMargin, kMargin};
  int buttonTop = kMargin + textHeight + kButtonGap;
  layout.okButton = Rect::FromSize(width - kMargin / 2 - kButtonWidth, buttonTop, kButtonWidth,
                                   kButtonHeight);
  layout.clientSize = {width, buttonTop + kButtonHeight + kMargin / 2};
  return layout;
}

// Blocks its caller in a nested loop until the panel sets the done flag. The result is 0 when the
// window cannot be created and kMessageBoxOk otherwise, however the box was dismissed.
int Runtime::RunMessageBox(std::string_view text) {
  MessageBoxLayout layout = LayoutMessageBox(text);
  WindowSpec spec;
  spec.title = kMessageBoxTitle;
  spec.clientSize = layout.clientSize;
  spec.minimizeButton = false;
  spec.messageBoxText = std::string(text);
  // The box belongs to the window opened last that is not closing (an open box, if any).
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (!(*it)->closing()) {
      spec.owner = (*it)->handle();
      break;
    }
  }
  Size screen = backend_.ScreenSize();
  spec.outerPosition = Point{(screen.width - layout.clientSize.width) / 2,
                             (screen.height - layout.clientSize.height) / 2};
  WindowHandle handle = backend_.CreateWindow(spec);
  if (handle == 0) return 0;
  WindowSettings settings;
  settings.clientSize = layout.clientSize;
  settings.escCloses = false;  // the panel answers Esc itself
  settings.stopsSounds = false;
  auto owned = std::make_unique<Window>(*this, handle, settings);
  // Stays valid when owned moves into windows_, because moving a unique_ptr leaves the window
  // where it is.
  Window* box = owned.get();
  auto done = std::make_shared<bool>(false);
  ControlInit init{box, UnitRef{0, 1}, Rect{0, 0, layout.clientSize.width, layout.clientSize.height},
                   {}, false};
  auto panel = std::make_unique<MessageBoxPanel>(init, layout, done);
  Control* panelPtr = panel.get();
  box->AddControl(std::move(panel));
  panelPtr->TakeFocus();
  windows_.push_back(std::move(owned));
  // The box is registered as modal before it is shown and stays so until the loop has ended.
  modal_.push_back(box);
  backend_.ShowWindow(handle);
  while (!*done) Pump(std::nullopt);
  // The answer may have come through OnDestroy, with the box already closing; only a key or click
  // leaves it to be closed here.
  if (!box->closing()) box->Close();
  // Removes just this box, so a box opened by an outer call stays modal.
  std::erase(modal_, box);
  return kMessageBoxOk;
}

}  // namespace rt
