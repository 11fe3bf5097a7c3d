// TransLabel: the transparent label.
//
// It has no background of its own: it draws its caption in the text colour, anti-aliased, over
// whatever the window has painted beneath it (the window's background and every lower control),
// as one line placed in its rectangle by the two alignments (centred: (width - text width) / 2,
// (height - line height) / 2, halves truncated). The text is cut off at the rectangle's edges.
// An empty caption draws nothing. Every setting written (the same caption again too) repaints
// the label's whole rectangle, so the window first repaints everything beneath it and then the
// new text: no trace of the old text remains.
//
// The label takes no part in input: mouse input over it reaches the control beneath, and it
// raises no events. Word wrap is kept as a setting; the caption is always drawn as one line.
//
// Register the type with RegisterTransLabelType; the window loader makes labels from their
// stored forms (trans_label_data.h). A stored form that is refused makes creation fail.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/core/control.h"
#include "runtime/core/units.h"
#include "runtime/text/font.h"
#include "ui/trans_label_data.h"

namespace ui {

inline constexpr const char* kTransLabelTypeName = "TransLabel";

void RegisterTransLabelType(rt::ControlRegistry& registry);

class TransLabel : public rt::Control {
 public:
  TransLabel(const rt::ControlInit& init, TransLabelData data);
  ~TransLabel() override;

  const TransLabelData& data() const { return data_; }
  const rt::Font& font() const { return *font_; }
  // Where the caption's line goes now: its top-left in control pixels.
  rt::Point TextOrigin() const;

  void SetOwnProperty(int ownIndex, const rt::PropertyValue& value) override;
  rt::Bytes AllData() const override;
  std::optional<rt::PropertyValue> GetOwnProperty(int ownIndex) const override;

  void Paint(const rt::PaintContext& ctx) override;
  bool TakesMouse(rt::Point local) const override;  // never

 private:
  void RebuildFont();

  TransLabelData data_;
  std::shared_ptr<const rt::Font> font_;
};

}  // namespace ui
