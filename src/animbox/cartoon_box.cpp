/*
 * Keeps the animation box's sprites in a list sorted by layer and carries out the commands that
 * create, change and destroy them. Pictures and sounds live in a shared pool, and the records hold
 * plain pointers into it, so each claim on the pool is released before its pointer is replaced. A
 * source picture is turned into a display picture by flip, turn, zoom, tint and light, and the
 * area it covers is then marked for repainting. Event handlers run in the middle of a destruction
 * and may remove objects or the box, so code looks objects up again by id after each event.
 */
#include "animbox/cartoon_box.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <utility>

#include "animbox/box_limits.h"
#include "animbox/path_points.h"
#include "runtime/core/runtime.h"
#include "sprite/cartoon_object.h"
#include "sprite/transforms.h"

namespace animbox {

namespace {

// Two values of the key argument are not colours: -1 asks for no colour key, and -2 lets the
// loader pick one. DecodeObjectPicture tests for them before it casts the argument to a colour.
constexpr std::int32_t kNoKeyArg = -1;
constexpr std::int32_t kAutoKeyArg = -2;
constexpr std::int32_t kDefaultFrameDelayMs = 10;

// edge + size / 2 (halves toward zero), held inside the i32 range for far-away objects.
std::int32_t CentreCoordinate(std::int32_t edge, std::int32_t size) {
  // The sum is made in 64 bits because an edge near INT32_MAX plus half a width would overflow 32.
  // An edge of 10 and a size of 25 give 10 + 12 = 22.
  const std::int64_t c = static_cast<std::int64_t>(edge) + size / 2;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(c, INT32_MIN, INT32_MAX));
}

// At most the side a turn and a zoom can give: a turn's bounding box is never wider or taller
// than width + height, and a zoom rounds its product to nearest.
std::int64_t LargestSide(std::int64_t side, std::int64_t other, bool rotate, std::int32_t zoom) {
  // For a 100 by 50 picture turned and zoomed to 1500, the side is first 150, then (225000 + 999)
  // / 1000 + 1 = 226. The estimate leans high on purpose, since it guards an allocation. A zoom of
  // 0 or less leaves the side as it is.
  if (rotate) side += other;
  if (zoom > 0) side = (side * zoom + 999) / 1000 + 1;
  return side;
}

}  // namespace

// Judges the transformed picture from the source's measurements alone, so BuildDisplayPicture can
// refuse before it allocates anything. The sides are passed in swapped order the second time
// because a turn adds the other side to each.
bool DisplayWithinBudget(const sprite::SpritePicture& source, bool rotate, std::int32_t zoomX,
                         std::int32_t zoomY) {
  const std::int64_t w = source.width(), h = source.height();
  return WithinObjectBudget(LargestSide(w, h, rotate, zoomX), LargestSide(h, w, rotate, zoomY),
                            static_cast<std::size_t>(source.frameCount()));
}

// A size for which PictureBytes gives no byte count is refused in the same way as one that is too
// large.
bool WithinObjectBudget(std::int64_t width, std::int64_t height, std::size_t frames) {
  const std::optional<std::size_t> bytes = PictureBytes(width, height, frames);
  return bytes && *bytes <= kMaxObjectPictureBytes;
}

// Gives null alike for bytes that do not load, a picture over the object budget and a lack of
// memory; the caller cannot tell these apart. The budget is tested after loading, when the
// dimensions and frame count are known.
std::unique_ptr<sprite::SpritePicture> DecodeObjectPicture(std::span<const std::uint8_t> bytes,
                                                           std::int32_t key) {
  const bool autoKey = key == kAutoKeyArg;
  const std::uint32_t keyColor = (key == kNoKeyArg || autoKey)
                                     ? sprite::kNoColorKey
                                     : static_cast<std::uint32_t>(key);
  try {
    auto picture = std::make_unique<sprite::SpritePicture>();
    if (!picture->LoadFromBytes(bytes, keyColor, autoKey)) return nullptr;
    if (!WithinObjectBudget(picture->width(), picture->height(),
                            static_cast<std::size_t>(picture->frameCount())))
      return nullptr;
    return picture;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CartoonBox::~CartoonBox() { FreeEverything(); }

// Nothing is raised, played or repainted here. Ids start again at 1, so an id kept from before the
// call may later name a different object.
void CartoonBox::FreeEverything() {
  objects_.clear();  // the pool owns every picture and sound; records hold only pointers
  pool_.Clear();
  nextId_ = 1;
}

// The pointer leads to a separately allocated record, so it survives reordering of the list but
// not the object's destruction. Do not keep it across an event; look the id up again.
SpriteObject* CartoonBox::FindObject(ObjectId id) const {
  if (id <= 0) return nullptr;
  for (const auto& o : objects_) {
    if (o->id == id) return o.get();
  }
  return nullptr;
}

// The index holds only until the list next changes, which any event handler may cause. A missing
// id gives -1, which DestroyAt accepts as nothing to do.
int CartoonBox::IndexOf(ObjectId id) const {
  if (id <= 0) return -1;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i]->id == id) return static_cast<int>(i);
  }
  return -1;
}

// A first id of 0 or less stores 0, the same state as used-up ids, and CreateObject then refuses.
void CartoonBox::StartIdsAt(ObjectId first) { nextId_ = first > 0 ? first : 0; }

ObjectId CartoonBox::CreateObject(const sprite::CartoonObject* from, std::int32_t left,
                                  std::int32_t top, bool visible, std::string name) {
  // Ids are never reused: once INT32_MAX is handed out no object can be made any more.
  if (nextId_ <= 0) return 0;
  std::unique_ptr<SpriteObject> object;
  std::vector<std::unique_ptr<SpriteObject>>::iterator at;
  try {
    object = std::make_unique<SpriteObject>();
    FillObject(*object, from, left, top, visible, std::move(name));
    // Needs the list sorted by layer. The new object goes behind those of its own layer: with
    // layers 0, 1, 1, 2, a new layer 1 lands at index 3.
    at = std::upper_bound(objects_.begin(), objects_.end(), object->layer,
                          [](std::int32_t layer, const std::unique_ptr<SpriteObject>& other) {
                            return layer < other->layer;
                          });
    at = objects_.insert(at, std::move(object));  // on failure the object stays ours
  } catch (const std::bad_alloc&) {
    if (object) ReleaseResources(*object);  // not in the list: nothing else knows of it
    return 0;
  }
  // The id is assigned after the insertion has succeeded, so a failed creation uses none up.
  const ObjectId id = (*at)->id = nextId_;
  nextId_ = nextId_ == INT32_MAX ? 0 : nextId_ + 1;
  InvalidateObject(**at);
  if (from != nullptr && !from->data().CreateSound.empty()) {
    runtime().PlaySoundBytes(from->data().CreateSound, false);
  }
  return id;
}

// May throw when memory runs out, leaving pool pointers already taken in the record;
// CreateObject's handler gives them back. Without a template, only visibility, position and name
// are set.
void CartoonBox::FillObject(SpriteObject& o, const sprite::CartoonObject* from, std::int32_t left,
                            std::int32_t top, bool visible, std::string name) {
  o.visible = visible;
  o.left = left;
  o.top = top;
  if (from != nullptr) {
    const sprite::CartoonObjectData& d = from->data();
    o.type = d.type;
    const sprite::SpritePicture& p = from->picture();
    // A template picture beyond the object's budget is left out before it is copied.
    if (WithinObjectBudget(p.width(), p.height(), static_cast<std::size_t>(p.frameCount())))
      o.sourcePicture = pool_.Intern(p);
    o.animating = d.PlayGIF;
    // One template value serves twice: 3 sets three loops and destruction after them, while 0 sets
    // no destruction.
    o.loopsLeft = d.GIFAutoDestroy;
    o.destroyAfterLoops = d.GIFAutoDestroy > 0;
    o.loopDelay = d.GIFDelay;
    o.frameDelayExtra = 0;
    o.frameIndex = 0;
    o.frameStartTick = 0;
    o.TrendColor = d.TrendColor;
    o.TrendDepth = d.TrendDepth;
    o.light = d.light;
    o.alpha = d.alpha;
    o.layer = d.layer;
    o.angle = d.angle;
    o.RotateFollow = d.RotateFollow;
    o.TurnType = d.TurnType;
    o.CollideAllowed = d.CollideAllowed;
    o.zoomX = o.zoomY = d.zoom;
    o.DestroySound = pool_.InternBytes(d.DestroySound);
    o.CollidedSound = pool_.InternBytes(d.CollidedSound);
    // Must follow the assignments above, since the display picture is built from the angle, turn
    // type, zoom, tint and light.
    RebuildDisplayPicture(o);
    if (d.ExistTime != 0) {
      o.expiryTick = runtime().Now() + static_cast<std::uint32_t>(d.ExistTime);
      if (o.expiryTick == 0) o.expiryTick = 1;  // 0 would mean "never"
    }
  }
  o.name = std::move(name);
}

// Overwrites the display pointer without releasing it, so the caller must already have given back
// the old picture, as AddDecodedPicture does. Afterwards the object may have no display picture,
// which the other methods accept.
void CartoonBox::RebuildDisplayPicture(SpriteObject& o) {
  o.displayPicture = nullptr;
  if (o.sourcePicture == nullptr) return;
  try {
    BuildDisplayPicture(o);
  } catch (const std::bad_alloc&) {
    o.displayPicture = nullptr;  // no memory for the transformed copy: nothing to show
  }
}

void CartoonBox::BuildDisplayPicture(SpriteObject& o) {
  // The angle alters the picture only while RotateFollow is set; otherwise it is just a stored
  // heading.
  const bool rotate = o.RotateFollow && o.angle != 0;
  const bool flip = o.TurnType >= 1 && o.TurnType <= 3;
  if (!rotate && o.TrendDepth <= 0 && o.light == 0 && o.zoomX == 1000 && o.zoomY == 1000 &&
      !flip) {
    // Goes through the pool again instead of copying the pointer, because source and display
    // pictures are released separately, even when they look the same.
    o.displayPicture = pool_.Intern(*o.sourcePicture);
    return;
  }
  if (!DisplayWithinBudget(*o.sourcePicture, rotate, o.zoomX, o.zoomY)) return;
  std::unique_ptr<sprite::SpritePicture> built;
  // The steps below alter the picture in place, so they need a private copy of the pooled source.
  // A turn without a flip skips this copy, since Rotated yields a new picture; either way built is
  // set before the zoom.
  if (flip || !rotate) {
    built = std::make_unique<sprite::SpritePicture>(*o.sourcePicture);
    if (flip) sprite::Flip(*built, o.TurnType);
  }
  if (rotate) {
    std::optional<sprite::SpritePicture> turned =
        sprite::Rotated(built ? *built : *o.sourcePicture, o.angle);
    if (!turned) return;  // a turn that cannot exist leaves the object without picture
    built = std::make_unique<sprite::SpritePicture>(std::move(*turned));
  }
  sprite::Zoom(*built, o.zoomX, o.zoomY);
  sprite::ApplyTrendColor(*built, static_cast<std::uint32_t>(o.TrendColor), o.TrendDepth);
  sprite::ApplyLight(*built, o.light);
  o.displayPicture = pool_.Intern(std::move(built));
}

// Works from the object's present position and display picture. A change to either therefore needs
// one call before it, for the old area, and one after it, for the new.
void CartoonBox::InvalidateObject(const SpriteObject& o) {
  if (!o.visible || !HasPicture(o.displayPicture)) return;
  // 64-bit edges: a far-away object must not wrap around into the box.
  const std::int64_t l = o.PixelLeft();
  const std::int64_t t = o.PixelTop();
  const std::int64_t r = l + o.displayPicture->width();
  const std::int64_t b = t + o.displayPicture->height();
  const rt::Size box = clientSize();
  const std::int64_t w = box.width, h = box.height;
  // In a box 200 wide, an object from -30 to 20 is cut to 0 to 20. One from 250 to 300 becomes 200
  // to 200, which is empty and marks nothing.
  rt::Rect area{static_cast<std::int32_t>(std::clamp<std::int64_t>(l, 0, w)),
                static_cast<std::int32_t>(std::clamp<std::int64_t>(t, 0, h)),
                static_cast<std::int32_t>(std::clamp<std::int64_t>(r, 0, w)),
                static_cast<std::int32_t>(std::clamp<std::int64_t>(b, 0, h))};
  if (!area.empty()) InvalidateClient(area);
}

EventResult CartoonBox::RaiseBoxEvent(std::int32_t eventIndex,
                                      std::initializer_list<std::int32_t> args,
                                      ObjectId subject) {
  // Once the box is gone its list must not be touched, so this return comes before the lookup. A
  // subject of 0 skips the object check.
  if (!RaiseEvent(eventIndex, args)) return kBoxDestroyed;
  if (subject > 0 && FindObject(subject) == nullptr) return kObjectDestroyed;
  return kAllWell;
}

rt::EventRecord CartoonBox::EventRecordFor(std::int32_t eventIndex,
                                           std::initializer_list<std::int32_t> args) const {
  return rt::EventRecord::Make(unit().window, unit().control, eventIndex, args);
}

EventResult CartoonBox::RaiseBoxEvent(rt::EventRecord& record, ObjectId subject) {
  if (!RaiseEvent(record)) return kBoxDestroyed;
  if (subject > 0 && FindObject(subject) == nullptr) return kObjectDestroyed;
  return kAllWell;
}

// Pointers are cleared after release so that the record cannot lead to a picture or sound the pool
// has dropped.
void CartoonBox::ReleaseResources(SpriteObject& o) {
  pool_.Release(o.displayPicture);
  pool_.Release(o.sourcePicture);
  pool_.Release(o.DestroySound);
  pool_.Release(o.CollidedSound);
  o.displayPicture = o.sourcePicture = nullptr;
  o.DestroySound = o.CollidedSound = nullptr;
}

// Raises the event while the object is still in the list, so the handler can use its id. An index
// out of range does nothing and reports kAllWell.
EventResult CartoonBox::DestroyAt(int index) {
  if (index < 0 || index >= static_cast<int>(objects_.size())) return kAllWell;
  const ObjectId id = objects_[static_cast<std::size_t>(index)]->id;
  // A handler that destroyed this same object has finished the job, so the code below runs only
  // when the id is still in the list.
  if (EventResult r = RaiseBoxEvent(kObjectDestroyingEvent, {id}, id); r != kAllWell) return r;
  // The handler may have moved the object within the list.
  const int at = IndexOf(id);
  // Taking the record out of its slot keeps it alive past the erase. The repaint and the sound
  // still need its pool resources, so these are released last.
  std::unique_ptr<SpriteObject> object = std::move(objects_[static_cast<std::size_t>(at)]);
  objects_.erase(objects_.begin() + at);
  InvalidateObject(*object);
  if (object->DestroySound != nullptr) runtime().PlaySoundBytes(*object->DestroySound, false);
  ReleaseResources(*object);
  return kAllWell;
}

EventResult CartoonBox::DestroyById(ObjectId id) { return DestroyAt(IndexOf(id)); }

EventResult CartoonBox::DestroyAllObjects() {
  while (!objects_.empty()) {
    // kObjectDestroyed does not end the loop, because the handler has then removed the object
    // itself. Objects that a handler creates meanwhile are destroyed too.
    if (DestroyAt(0) == kBoxDestroyed) return kBoxDestroyed;
  }
  return kAllWell;
}

void CartoonBox::AddObjectPicture(ObjectId id, std::span<const std::uint8_t> bytes,
                                  std::int32_t key, std::int32_t delayMs) {
  // Spares the decoding when there is no such object.
  if (FindObject(id) == nullptr) return;
  AddDecodedPicture(id, DecodeObjectPicture(bytes, key), delayMs);
}

void CartoonBox::AddDecodedPicture(ObjectId id, std::unique_ptr<sprite::SpritePicture> picture,
                                   std::int32_t delayMs) {
  SpriteObject* o = FindObject(id);
  if (o == nullptr || !HasPicture(picture.get())) return;
  const std::int32_t delay = delayMs > 0 ? delayMs : kDefaultFrameDelayMs;
  // The given delay goes to the new picture's last frame; its earlier frames keep their own.
  picture->frame(picture->frameCount() - 1).delayMs = delay;

  // The object's new source: the picture itself, or the old frames with it appended (always
  // on a copy, so that a refusal anywhere leaves the object and every sharer as they were).
  std::unique_ptr<sprite::SpritePicture> source;
  if (HasPicture(o->sourcePicture)) {
    const sprite::SpritePicture& old = *o->sourcePicture;
    const std::size_t frames = static_cast<std::size_t>(old.frameCount()) +
                               static_cast<std::size_t>(picture->frameCount());
    // The joined picture is measured by the larger of each side and all frames: 100 by 40 with 3
    // frames plus 60 by 80 with 2 is tested as 100 by 80 with 5.
    if (!WithinObjectBudget(std::max(old.width(), picture->width()),
                            std::max(old.height(), picture->height()), frames))
      return;
    try {
      source = std::make_unique<sprite::SpritePicture>(old);
      sprite::SpriteFrame& last = source->frame(source->frameCount() - 1);
      // The old last frame is now followed by another, so it takes the new delay if it had none.
      if (last.delayMs == 0) last.delayMs = delay;
      source->AppendFrames(picture.get());
    } catch (const std::bad_alloc&) {
      return;
    }
  } else {
    if (!WithinObjectBudget(picture->width(), picture->height(),
                            static_cast<std::size_t>(picture->frameCount())))
      return;
    source = std::move(picture);
  }
  // The new source is pooled before the old one is released, so a refusal can still return with
  // the object unchanged.
  sprite::SpritePicture* pooled = pool_.Intern(std::move(source));
  if (pooled == nullptr) return;  // beyond the pool's budget

  // Must come before the releases, because the old area is measured from the old display picture.
  InvalidateObject(*o);
  pool_.Release(o->displayPicture);
  pool_.Release(o->sourcePicture);
  o->sourcePicture = pooled;
  RebuildDisplayPicture(*o);
  InvalidateObject(*o);
}

// A negative loop count just halts the animation and leaves the other settings alone; any other
// count replaces them all.
void CartoonBox::PlayAnimation(ObjectId id, std::int32_t loops, bool destroyWhenDone,
                               std::int32_t frameDelayExtra, std::int32_t loopDelay) {
  SpriteObject* o = FindObject(id);
  if (o == nullptr) return;
  if (loops < 0) {
    o->animating = false;
    return;
  }
  o->loopsLeft = loops;
  o->animating = true;
  o->loopDelay = loopDelay;
  o->frameDelayExtra = frameDelayExtra;
  o->destroyAfterLoops = destroyWhenDone;
}

// A request with no positive step, or for an object without a display picture, is ignored and
// leaves an advance already running untouched. An accepted one overwrites the whole advance state,
// including the old path and last contact.
void CartoonBox::AutoAdvance(ObjectId id, const AdvanceRequest& request) {
  SpriteObject* o = FindObject(id);
  if (request.step <= 0 || o == nullptr || !HasPicture(o->displayPicture)) return;
  const std::uint32_t now = runtime().Now();
  o->advanceInterval = request.interval;
  o->advanceState = kAdvanceRunning;
  o->advanceStep = request.step;
  o->boundaryStop = request.boundaryStop;
  o->stopOnCollision = request.stopOnCollision;
  o->destroyWhenStopped = request.destroyWhenStopped;
  o->lastAdvanceTick = now;
  o->distanceLeft = request.distance;
  o->advanceStopTick = 0;
  if (request.timeLimit > 0) {
    // The tick sum wraps at 32 bits: 4294967196 plus a limit of 100 gives 0, which is stored as 1
    // to keep the limit in force.
    o->advanceStopTick = now + static_cast<std::uint32_t>(request.timeLimit);
    if (o->advanceStopTick == 0) o->advanceStopTick = 1;  // 0 would mean "no limit"
  }
  o->lastCollidedId = 0;
  o->pathPoints.Clear();
  o->pathPos = 0;
  o->pathLoops = request.pathLoops;
  if (!request.path.empty()) {
    // Path points are worked out from the centre of the picture as displayed, which is why a
    // display picture is required above.
    const PathPoint centre{CentreCoordinate(o->PixelLeft(), o->displayPicture->width()),
                           CentreCoordinate(o->PixelTop(), o->displayPicture->height())};
    try {
      AppendPathPoints(request.path, centre, o->pathPoints);
    } catch (const std::bad_alloc&) {
      o->pathPoints.Clear();  // no memory for the path: the flight goes straight ahead
    }
  }
}

// A missing object gives 0, which is also a valid position, so the result does not show whether
// the object exists.
std::int32_t CartoonBox::GetObjectLeft(ObjectId id) const {
  const SpriteObject* o = FindObject(id);
  return o != nullptr ? o->PixelLeft() : 0;
}

std::int32_t CartoonBox::GetObjectTop(ObjectId id) const {
  const SpriteObject* o = FindObject(id);
  return o != nullptr ? o->PixelTop() : 0;
}

}  // namespace animbox
