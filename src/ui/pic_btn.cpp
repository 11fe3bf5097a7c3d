/*
 * Shows a button from up to four pictures and turns mouse input into clicks. RebuildFaces decodes
 * the pictures into button-sized pixels plus a mask of solid pixels, and must run again whenever a
 * picture, the transparent colour or the size changes. shownPicture picks a face from the enabled
 * flag, the latch and the mouse state; Paint and TakesMouse both read that face, so the clickable
 * shape follows the drawn one. State changes compare the shown picture before and after, and
 * repaint only when it differs.
 */
#include "ui/pic_btn.h"

#include <algorithm>
#include <utility>

#include "runtime/base/limits.h"
#include "sprite/blend.h"
#include "sprite/pixel.h"
#include "sprite/sprite_picture.h"

namespace ui {
namespace {

constexpr std::uint32_t kBlack = 0x00000000;

const rt::Bytes& PictureBytes(const PicBtnData& data, int which) {
  switch (which) {
    case kPicBtnHoverPicture:
      return data.hoverPicture;
    case kPicBtnPressedPicture:
      return data.pressedPicture;
    case kPicBtnDisabledPicture:
      return data.disabledPicture;
    default:
      return data.normalPicture;
  }
}

// Pixels a w x h button holds, or 0 when a face of that size may not be allocated.
std::size_t FacePixels(const rt::Rect& bounds) {
  if (!rt::PictureSizeAllowed(bounds.width(), bounds.height())) return 0;
  return static_cast<std::size_t>(bounds.width()) * static_cast<std::size_t>(bounds.height());
}

}  // namespace

void RegisterPicBtnType(rt::ControlRegistry& registry) {
  rt::ControlType type;
  type.name = kPicBtnTypeName;
  type.create = [](const rt::ControlInit& init) -> std::unique_ptr<rt::Control> {
    std::optional<PicBtnData> data = ReadPicBtnData(init.storedData);
    // Stored data that cannot be read yields no control rather than one with default settings.
    if (!data) return nullptr;
    return std::make_unique<PicBtn>(init, std::move(*data));
  };
  registry.Register(std::move(type));
}

PicBtn::PicBtn(const rt::ControlInit& init, PicBtnData data)
    : Control(init), data_(std::move(data)) {
  RebuildFaces();
}

PicBtn::~PicBtn() = default;

// Faces have the button's size, not the picture's: a larger picture is cropped, a smaller one
// leaves a black margin. Without a normal picture the normal face is all black, and with a
// transparent colour set it has no solid pixel either, so it neither shows nor takes the mouse.
void PicBtn::RebuildFaces() {
  const int w = bounds().width();
  const int h = bounds().height();
  const std::size_t count = FacePixels(bounds());
  const bool keyed = data_.transparentColor != kPicBtnNoColor;
  const std::uint32_t key = data_.transparentColor & 0x00FFFFFFu;
  for (int which = kPicBtnNormalPicture; which <= kPicBtnDisabledPicture; ++which) {
    Face& face = faces_[which - kPicBtnNormalPicture];
    // Clears the old pixels first, because the loop may move on before filling them again.
    face = Face{};
    const rt::Bytes& bytes = PictureBytes(data_, which);
    sprite::SpritePicture picture;
    face.present = !bytes.empty() && picture.LoadFromBytes(bytes, sprite::kNoColorKey, false);
    // The normal face stands in for every absent one, so it is built even without a picture.
    if (count == 0 || (!face.present && which != kPicBtnNormalPicture)) continue;
    face.pixels.assign(count, kBlack);
    // With a transparent colour the mask starts empty, so any margin beyond the picture stays
    // unsolid; without one the whole rectangle is solid.
    face.solid.assign(count, keyed ? 0 : 1);
    if (!face.present) continue;
    // The picture's top-left part that fits the button, drawn opaque over black.
    const sprite::ConstSpriteView src = picture.view(0).Sub({0, 0, w, h});
    sprite::BlendPixels({face.pixels, w, h}, {0, 0}, src, src.bounds(), {});
    if (!keyed) continue;
    for (int y = 0; y < src.height(); ++y) {
      for (int x = 0; x < src.width(); ++x) {
        // The row stride is the button's width w, even where the picture is narrower.
        face.solid[static_cast<std::size_t>(y) * w + x] =
            sprite::PixelToColor(src.at(x, y)) != key ? 1 : 0;
      }
    }
  }
}

// A missing picture falls through to the next choice: a latched button without a pressed picture
// can still show hover, while a held one goes straight to normal. The latch counts only in toggle
// mode.
int PicBtn::shownPicture() const {
  const auto has = [this](int which) { return faces_[which - kPicBtnNormalPicture].present; };
  if (!enabled() && has(kPicBtnDisabledPicture)) return kPicBtnDisabledPicture;
  const bool latched = data_.toggleMode != 0 && data_.latched != 0;
  if ((state_ == State::Pressed || latched) && has(kPicBtnPressedPicture)) {
    return kPicBtnPressedPicture;
  }
  if (state_ == State::Hover && has(kPicBtnHoverPicture)) return kPicBtnHoverPicture;
  return kPicBtnNormalPicture;
}

const PicBtn::Face& PicBtn::CurrentFace() const {
  return faces_[shownPicture() - kPicBtnNormalPicture];
}

void PicBtn::SetState(State state) {
  const int before = shownPicture();
  state_ = state;
  if (shownPicture() != before) Invalidate();
}

void PicBtn::SetOwnProperty(int ownIndex, const rt::PropertyValue& value) {
  // Must be read before the data changes, or a switch to another picture would go unnoticed.
  const int before = shownPicture();
  if (!SetPicBtnProperty(data_, ownIndex, value)) return;
  // Decoding all four pictures again is costly, so it is done only for the properties the faces
  // are made from.
  const bool looks = ownIndex >= kPicBtnNormalPicture && ownIndex <= kPicBtnTransparentColor;
  if (looks) RebuildFaces();
  const int after = shownPicture();
  // A new picture matters when it is (or was) the one shown; a new colour changes every shape.
  if (before != after || ownIndex == before || ownIndex == after ||
      ownIndex == kPicBtnTransparentColor) {
    Invalidate();
  }
}

rt::Bytes PicBtn::AllData() const { return WritePicBtnData(data_); }

std::optional<rt::PropertyValue> PicBtn::GetOwnProperty(int ownIndex) const {
  return GetPicBtnProperty(data_, ownIndex);
}

void PicBtn::Paint(const rt::PaintContext& ctx) {
  const rt::Rect clip = ctx.LocalClip();
  const Face& face = CurrentFace();
  const int w = bounds().width();
  const bool keyed = data_.transparentColor != kPicBtnNoColor;
  const rt::XrgbView target = ctx.View(clip);
  // A face is empty when the button's size is not allowed; reading rows from it would run out of
  // range.
  if (face.pixels.size() != FacePixels(bounds()) || face.pixels.empty()) {
    if (keyed) return;  // no face: nothing of the button is solid
    rt::Fill(target, kBlack);
    return;
  }
  // Every face pixel is opaque (drawn over black), so it is a framebuffer pixel as it is.
  const rt::ConstXrgbView from = rt::ConstXrgbView(face.pixels, w, bounds().height()).Sub(clip);
  for (int y = 0; y < target.height(); ++y) {
    const std::span<const std::uint32_t> in = from.Row(y);
    const std::span<std::uint32_t> out = target.Row(y);
    if (!keyed) {
      std::copy(in.begin(), in.end(), out.begin());
      continue;
    }
    // The pixel view is already cut to the clip but the mask is not, so the offset is added by
    // hand: with w = 239 and a clip starting at left 10, top 4, the first entry is 4 * 239 + 10 =
    // 966.
    const std::uint8_t* solid =
        face.solid.data() + static_cast<std::size_t>(clip.top + y) * w + clip.left;
    for (std::size_t x = 0; x < in.size(); ++x) {
      if (solid[x] != 0) out[x] = in[x];
    }
  }
}

// Holds because Paint writes every pixel of the clip when there is no transparent colour; with
// one, it leaves unsolid pixels as they were.
bool PicBtn::Opaque() const { return data_.transparentColor == kPicBtnNoColor; }

bool PicBtn::TakesMouse(rt::Point local) const {
  // Needed before the index is computed: x equal to the width would otherwise read the first pixel
  // of the next row.
  if (local.x < 0 || local.y < 0 || local.x >= bounds().width() || local.y >= bounds().height()) {
    return false;
  }
  if (data_.transparentColor == kPicBtnNoColor) return true;
  const Face& face = CurrentFace();
  const std::size_t i = static_cast<std::size_t>(local.y) * bounds().width() + local.x;
  return i < face.solid.size() && face.solid[i] != 0;
}

void PicBtn::OnMouse(const rt::MouseEvent& event) {
  if (!enabled() || !visible()) return;
  const bool inside = TakesMouse(event.position);
  switch (event.kind) {
    case rt::MouseKind::Move:
      if (holding_) {
        SetState(inside ? State::Pressed : State::Normal);
      } else {
        // Hover needs all buttons up, so dragging in from elsewhere with a button held does not
        // light the button.
        SetState(inside && event.buttonsHeld == 0 ? State::Hover : State::Normal);
      }
      break;
    case rt::MouseKind::ButtonDown:
    // The second press of a fast pair arrives as a double click; treating it as a press lets both
    // count as clicks.
    case rt::MouseKind::DoubleClick:
      if (event.button != rt::MouseButton::Left || !inside) break;
      holding_ = true;
      SetCapture();
      SetState(State::Pressed);
      break;
    case rt::MouseKind::ButtonUp: {
      if (event.button != rt::MouseButton::Left || !holding_) break;
      holding_ = false;
      ReleaseCapture();
      if (!inside) {
        SetState(State::Normal);
        break;
      }
      // The latch and the state change together and are compared once, so a click repaints at most
      // once here.
      const int before = shownPicture();
      if (data_.toggleMode != 0) data_.latched = data_.latched != 0 ? 0 : 1;
      state_ = State::Normal;
      if (shownPicture() != before) Invalidate();
      // Raised last, when latch and state are settled; after a false result no member may be
      // touched.
      if (!RaiseEvent(kPicBtnClickedEvent)) return;  // the handler closed the window
      break;
    }
    case rt::MouseKind::Leave:
      // While held the capture keeps the moves coming; the button only looks unpressed.
      SetState(State::Normal);
      break;
  }
}

void PicBtn::OnCommonPropertyChanged(int index) {
  switch (index) {
    case rt::kPropWidth:
    case rt::kPropHeight:
      // Faces and masks are laid out for the old size, so they are rebuilt before the repaint.
      RebuildFaces();
      Invalidate();
      break;
    case rt::kPropVisible:
    case rt::kPropDisable:
      if (!visible() || !enabled()) {
        // Drops a press in progress. OnMouse ignores the release while the button is hidden or
        // disabled, so holding_ would otherwise stay set and a later release could count as a
        // click.
        holding_ = false;
        if (HasCapture()) ReleaseCapture();
        state_ = State::Normal;
      }
      Invalidate();
      break;
    default:
      break;
  }
}

}  // namespace ui
