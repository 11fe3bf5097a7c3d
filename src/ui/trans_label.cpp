/*
 * Creates transparent labels from their stored form and draws their caption. The settings are the
 * one source of truth: the font object is derived from them and has to be rebuilt whenever the
 * font bytes change, while the text position is worked out afresh at each paint. Property writes
 * store first, then rebuild if needed, then ask for a repaint.
 */
#include "ui/trans_label.h"

#include <utility>

#include "runtime/text/font_record.h"
#include "sprite/pixel.h"

namespace ui {

void RegisterTransLabelType(rt::ControlRegistry& registry) {
  rt::ControlType type;
  type.name = kTransLabelTypeName;
  type.create = [](const rt::ControlInit& init) -> std::unique_ptr<rt::Control> {
    std::optional<TransLabelData> data = ReadTransLabelData(init.storedData);
    if (!data) return nullptr;
    return std::make_unique<TransLabel>(init, std::move(*data));
  };
  registry.Register(std::move(type));
}

TransLabel::TransLabel(const rt::ControlInit& init, TransLabelData data)
    : Control(init), data_(std::move(data)) {
  // TextOrigin and Paint use the font without a null check, so it is set up before either can run.
  RebuildFont();
}

TransLabel::~TransLabel() = default;

void TransLabel::RebuildFont() {
  std::optional<rt::FontRecord> record = rt::FontRecord::Parse(data_.font);
  // Font bytes that do not parse give the default font; they do not make creation fail.
  font_ = record ? rt::Font::Create(*record) : rt::Font::DefaultGui();
}

rt::Point TransLabel::TextOrigin() const {
  const int w = bounds().width();
  const int h = bounds().height();
  const int textWidth = font_->MeasureWidth(data_.caption);
  const int lineHeight = font_->LineHeight();
  rt::Point p;
  switch (data_.horizontalAlign) {
    case 1:
      // With width 100, a 41-pixel text starts at 29. A 130-pixel text starts at -15 and is cut at
      // both ends.
      p.x = (w - textWidth) / 2;
      break;
    case 2:
      p.x = w - textWidth;
      break;
    default:
      p.x = 0;
      break;
  }
  switch (data_.verticalAlign) {
    case 1:
      p.y = (h - lineHeight) / 2;
      break;
    case 2:
      p.y = h - lineHeight;
      break;
    default:
      p.y = 0;
      break;
  }
  return p;
}

void TransLabel::SetOwnProperty(int ownIndex, const rt::PropertyValue& value) {
  SetTransLabelProperty(data_, ownIndex, value);
  // Runs after the store because it parses the bytes just written.
  if (ownIndex == kLabelFont) RebuildFont();
  // Even an unchanged setting repaints: the window redraws what lies beneath, then the text.
  Invalidate();
}

rt::Bytes TransLabel::AllData() const { return WriteTransLabelData(data_); }

std::optional<rt::PropertyValue> TransLabel::GetOwnProperty(int ownIndex) const {
  return GetTransLabelProperty(data_, ownIndex);
}

void TransLabel::Paint(const rt::PaintContext& ctx) {
  if (data_.caption.empty()) return;
  const rt::Rect clip = ctx.LocalClip();
  const rt::Point origin = TextOrigin();
  // The view's (0, 0) is the clip's corner, so the origin is shifted to match: text at x 10 with a
  // clip starting at 4 is drawn at 6.
  font_->DrawLine(ctx.View(clip), {origin.x - clip.left, origin.y - clip.top}, data_.caption,
                  sprite::ColorToPixel(data_.textColor));
}

bool TransLabel::TakesMouse(rt::Point) const { return false; }

}  // namespace ui
