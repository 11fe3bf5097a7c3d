// PicBtn: the picture button.
//
// It shows one picture at a time at its top-left corner at natural size; whatever of the button
// the picture does not cover is black, and a picture's partly transparent pixels are laid over
// black. Which picture: pressed (left button held with the pointer over it, or latched in toggle
// mode) the pressed picture, hover (pointer over it, no button held) the hover picture, disabled
// the disabled picture, each only when it has one, and otherwise the normal picture.
//
// Input: a left press inside makes it pressed and captures the mouse, so the release is seen
// wherever it happens; while the button is held, leaving the button shows it unpressed and
// coming back shows it pressed again. A release inside an enabled button raises Clicked (event
// 0, no arguments) once, after the state has returned to normal (in toggle mode the click
// flips `latched` first); a release outside raises nothing. Leaving the button with no button
// held returns it to normal. With a transparent colour set, pixels of the current picture of
// that colour (and the part no picture covers) are not the button's: they are not painted and
// mouse input there falls through to what lies beneath.
//
// Register the type with RegisterPicBtnType; the window loader makes buttons from their stored
// forms (pic_btn_data.h). A stored form that is refused makes creation fail. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/core/control.h"
#include "runtime/core/units.h"
#include "ui/pic_btn_data.h"

namespace ui {

inline constexpr const char* kPicBtnTypeName = "PicBtn";
inline constexpr std::int32_t kPicBtnClickedEvent = 0;

void RegisterPicBtnType(rt::ControlRegistry& registry);

class PicBtn : public rt::Control {
 public:
  enum class State : std::uint8_t { Normal, Hover, Pressed };

  PicBtn(const rt::ControlInit& init, PicBtnData data);
  ~PicBtn() override;

  const PicBtnData& data() const { return data_; }
  State state() const { return state_; }
  // Which of the four pictures is shown now (kPicBtnNormalPicture .. kPicBtnDisabledPicture).
  int shownPicture() const;

  void SetOwnProperty(int ownIndex, const rt::PropertyValue& value) override;
  rt::Bytes AllData() const override;
  std::optional<rt::PropertyValue> GetOwnProperty(int ownIndex) const override;

  void Paint(const rt::PaintContext& ctx) override;
  bool Opaque() const override;
  bool TakesMouse(rt::Point local) const override;
  void OnMouse(const rt::MouseEvent& event) override;
  void OnCommonPropertyChanged(int index) override;

 private:
  // One decoded picture laid over black, the size of the button (0x00RRGGBB), and which of its
  // pixels belong to the button's shape.
  struct Face {
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> solid;
    bool present = false;
  };
  void RebuildFaces();
  void SetState(State state);
  const Face& CurrentFace() const;

  PicBtnData data_;
  State state_ = State::Normal;
  bool holding_ = false;  // a left press began on the button and has not been released
  Face faces_[4];
};

}  // namespace ui
