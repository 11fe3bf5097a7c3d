// The animation box as a control of the form: creation from its stored data, its own
// properties, the border, the timer, the store's host, and the glue between the window's
// painting and the box's composition.
#include <algorithm>
#include <array>
#include <utility>

#include "animbox/cartoon_box.h"
#include "runtime/core/runtime.h"
#include "sprite/cartoon_object.h"

namespace animbox {

namespace {

// One ring of a border, from the outside in: the colour of its top and left sides and of its
// bottom and right sides (0x00RRGGBB).
struct BorderRing {
  std::uint32_t topLeft;
  std::uint32_t bottomRight;
};

constexpr std::uint32_t kShadow = 0xA0A0A0;
constexpr std::uint32_t kDarkShadow = 0x696969;
constexpr std::uint32_t kLight = 0xE3E3E3;
constexpr std::uint32_t kHighlight = 0xFFFFFF;
constexpr std::uint32_t kFace = rt::kButtonFaceColor;
constexpr std::uint32_t kLine = 0x646464;

// Rings run from the outside in and each is one pixel thick, so an entry added to one of these
// tables also shrinks the client area by a pixel on every side.
constexpr std::array<BorderRing, 2> kSunken{{{kShadow, kHighlight}, {kDarkShadow, kLight}}};
constexpr std::array<BorderRing, 3> kRaised{{{kLight, kDarkShadow}, {kHighlight, kShadow},
                                             {kFace, kFace}}};
constexpr std::array<BorderRing, 1> kStatic{{{kShadow, kHighlight}}};
// The three rings of kRaised followed by the two of kSunken, five pixels in all.
constexpr std::array<BorderRing, 5> kFramed{{{kLight, kDarkShadow}, {kHighlight, kShadow},
                                             {kFace, kFace}, {kShadow, kHighlight},
                                             {kDarkShadow, kLight}}};
constexpr std::array<BorderRing, 1> kSingle{{{kLine, kLine}}};

// The returned span points at the constant tables above, so it stays valid for good. A value
// outside 1 to 5 gives an empty span, which means no border and a thickness of 0.
std::span<const BorderRing> BorderRings(std::int32_t border) {
  switch (border) {
    case 1: return kSunken;
    case 2: return kRaised;
    case 3: return kStatic;
    case 4: return kFramed;
    case 5: return kSingle;
    default: return {};
  }
}

// Fills the part of `r` (control pixels) that lies in the paint clip.
void FillClipped(const rt::PaintContext& ctx, const rt::Rect& r, std::uint32_t rgb) {
  rt::Fill(ctx.View(r), rgb);
}

}  // namespace

int BorderThickness(std::int32_t border) { return static_cast<int>(BorderRings(border).size()); }

// The factory holds one throttle and hands it to each box it makes, so all boxes of this registry
// share it. It lives until the factory and the last of those boxes are gone.
void RegisterCartoonBoxType(rt::ControlRegistry& registry) {
  auto throttle = std::make_shared<RepaintThrottle>();
  registry.Register({kCartoonBoxTypeName,
                     [throttle](const rt::ControlInit& init) -> std::unique_ptr<rt::Control> {
                       return CartoonBox::Create(init, throttle);
                     }});
}

// The stored data is read before anything is built, so data that cannot be read gives null and no
// box is constructed.
std::unique_ptr<CartoonBox> CartoonBox::Create(const rt::ControlInit& init,
                                               std::shared_ptr<RepaintThrottle> throttle) {
  std::optional<BoxProperties> properties = ReadBoxProperties(init.storedData);
  if (!properties) return nullptr;
  return std::make_unique<CartoonBox>(init, std::move(*properties), std::move(throttle));
}

CartoonBox::CartoonBox(const rt::ControlInit& init, BoxProperties properties,
                       std::shared_ptr<RepaintThrottle> throttle)
    : Control(init),
      store_(*this, init.unit),
      throttle_(std::move(throttle)),
      properties_(std::move(properties)) {
  // In design mode the box has neither drawing tools nor a timer. Otherwise tools_ must exist
  // before the three Build calls, because each of them does nothing while it is empty.
  if (!designMode()) {
    tools_.emplace();
    BuildPen();
    BuildBrush();
    BuildFont();
    SetTimer(kBoxTimerId, kBoxTimerPeriodMs);
    timerRunning_ = true;
  }
  // As ApplyBorder, with the layer built meanwhile.
  StartFirstBackground();
  Invalidate();
}

CartoonBox::~CartoonBox() = default;  // the store frees its objects without events

// The timer goes first, and only when it was set. Clearing the store drops the objects without
// destroying events or destroy sounds, unlike DestroyAllObjects.
void CartoonBox::OnDestroy() {
  if (timerRunning_) KillTimer(kBoxTimerId);
  timerRunning_ = false;
  store_.Clear();
  FinishFirstBackground();
  background_ = {};
  tools_.reset();
  pressedId_ = hoverId_ = 0;
}

// Without a source object the store makes one with default settings and no picture. The template
// lives only for this call; the store takes what it needs from it and keeps no pointer to it.
ObjectId CartoonBox::CreateObject(const sprite::CartoonObject* from, std::int32_t left,
                                  std::int32_t top, bool visible, std::string name) {
  if (from == nullptr) return store_.CreateObject(nullptr, left, top, visible, std::move(name));
  const ObjectTemplate templ{from->data(), from->picture()};
  return store_.CreateObject(&templ, left, top, visible, std::move(name));
}

std::uint32_t CartoonBox::Now() const { return runtime().Now(); }

void CartoonBox::PlaySound(std::span<const std::uint8_t> bytes) {
  runtime().PlaySoundBytes(bytes, false);
}

// In control pixels, inside the border. A 100 x 60 control with border 4 (five rings) gives 90 x
// 50 at (5, 5); a control only 8 pixels wide gives width 0 rather than -2.
rt::Rect CartoonBox::clientRect() const {
  const rt::Rect b = bounds();
  const int t = BorderThickness(properties_.border);
  const int w = std::max(0, b.width() - 2 * t);
  const int h = std::max(0, b.height() - 2 * t);
  return rt::Rect::FromSize(t, t, w, h);
}

rt::Size CartoonBox::clientSize() const {
  const rt::Rect c = clientRect();
  return {c.width(), c.height()};
}

// Takes client coordinates, clips them to the client area and shifts them by the border. With
// border 2 (three rings), an area from (-10, 0) to (20, 20) is clipped to (0, 0)-(20, 20) and
// invalidated as (3, 3)-(23, 23).
void CartoonBox::InvalidateClient(const rt::Rect& area) {
  const rt::Rect c = clientRect();
  const rt::Rect a = area.Intersect(rt::Rect::FromSize(0, 0, c.width(), c.height()));
  if (a.empty()) return;
  Invalidate({a.left + c.left, a.top + c.top, a.right + c.left, a.bottom + c.top});
}

void CartoonBox::ApplyBorder() {
  // The frame changes the client area: everything is drawn anew.
  EnsureBackground();
  Invalidate();
}

void CartoonBox::BuildPen() {
  if (tools_) tools_->pen = {properties_.PenStyle, properties_.PenWidth, properties_.PenColor};
}

void CartoonBox::BuildBrush() {
  if (tools_) tools_->brush = {properties_.BrushStyle, properties_.BrushColor};
}

void CartoonBox::BuildFont() {
  if (tools_) tools_->font = rt::FontRecord::Parse(properties_.font);
}

bool CartoonBox::PropertyEnabled(int ownIndex) const {
  return BoxPropertyEnabled(properties_, ownIndex);
}

// SetBoxProperty reports what depends on the changed value, and only that is rebuilt here. Pen,
// brush and font changes repaint nothing.
void CartoonBox::SetOwnProperty(int ownIndex, const rt::PropertyValue& value) {
  switch (SetBoxProperty(properties_, ownIndex, value)) {
    case BoxPropertyEffect::kNone:
      break;
    case BoxPropertyEffect::kBorder:
      ApplyBorder();
      break;
    case BoxPropertyEffect::kBackground: {
      // The border does not depend on the background, so only the client area is repainted.
      RebuildBackground();
      const rt::Size s = clientSize();
      InvalidateClient(rt::Rect::FromSize(0, 0, s.width, s.height));
      break;
    }
    case BoxPropertyEffect::kPen:
      BuildPen();
      break;
    case BoxPropertyEffect::kBrush:
      BuildBrush();
      break;
    case BoxPropertyEffect::kFont:
      BuildFont();
      break;
  }
}

rt::Bytes CartoonBox::AllData() const { return WriteBoxProperties(properties_); }

std::optional<rt::PropertyValue> CartoonBox::GetOwnProperty(int ownIndex) const {
  return GetBoxProperty(properties_, ownIndex);
}

void CartoonBox::OnCommonPropertyChanged(int index) {
  // Only a change of size alters the client area that the background has to match.
  if (index != rt::kPropWidth && index != rt::kPropHeight) return;
  EnsureBackground();
  Invalidate();
}

void CartoonBox::PaintBorder(const rt::PaintContext& ctx) const {
  const rt::Rect b = rt::Rect::FromSize(0, 0, bounds().width(), bounds().height());
  int i = 0;
  for (const BorderRing& ring : BorderRings(properties_.border)) {
    // Ring i lies i pixels inside the control's edge. In a control 4 pixels wide, ring 0 spans 0
    // to 4, ring 1 spans 1 to 3 and ring 2 would be empty, so the loop stops there.
    const rt::Rect r{b.left + i, b.top + i, b.right - i, b.bottom - i};
    if (r.empty()) break;
    FillClipped(ctx, {r.left, r.top, r.right, r.top + 1}, ring.topLeft);
    FillClipped(ctx, {r.left, r.top, r.left + 1, r.bottom}, ring.topLeft);
    // Drawn after the left side, so the bottom left corner takes the bottomRight colour. The right
    // side starts one pixel lower, which leaves the top right corner in the topLeft colour.
    FillClipped(ctx, {r.left, r.bottom - 1, r.right, r.bottom}, ring.bottomRight);
    FillClipped(ctx, {r.right - 1, r.top + 1, r.right, r.bottom}, ring.bottomRight);
    ++i;
  }
}

void CartoonBox::Paint(const rt::PaintContext& ctx) {
  PaintBorder(ctx);
  const rt::Rect client = clientRect();
  const rt::Rect local = ctx.LocalClip().Intersect(client);
  // A paint that touches only the border ends here, without needing the background.
  if (local.empty()) return;
  EnsureBackground();
  // ComposeArea works in client coordinates, so the border's offset is taken off again, while the
  // view it draws into is still cut out in control coordinates.
  const rt::Rect area{local.left - client.left, local.top - client.top, local.right - client.left,
                      local.bottom - client.top};
  ComposeArea(ctx.View(local), area, background_, store_.objects(), compose_, ctx.paintSerial);
}

}  // namespace animbox
