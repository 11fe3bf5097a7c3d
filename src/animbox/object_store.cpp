/*
 * Owns the box's objects and carries them from creation through picture changes and flights to
 * destruction. The list is sorted by layer and, within a layer, by rank; the id index and the
 * collision grid hold plain pointers to the same objects, so all three must change together.
 * Pictures and sounds are held through the pool, and the display picture is derived from the
 * source picture and the object's look. Raising an event runs a handler that may destroy objects
 * or the whole box, so after one the result is checked and objects are looked up again by id.
 */
#include "animbox/object_store.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>

#include "animbox/path_points.h"
#include "sprite/transforms.h"

namespace animbox {

namespace {

// The rectangle of a display picture placed at (left, top), clipped to the box; 64-bit edges,
// so a far-away object cannot wrap around into it.
rt::Rect ClippedArea(std::int64_t left, std::int64_t top, const sprite::SpritePicture& picture,
                     rt::Size box) {
  // In a box 100 wide, a picture 50 wide at -20 gives 0 to 30, and one at 150 gives 100 to 100, an
  // empty rectangle that callers skip.
  const std::int64_t w = box.width, h = box.height;
  return {static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, w)),
          static_cast<std::int32_t>(std::clamp<std::int64_t>(top, 0, h)),
          static_cast<std::int32_t>(std::clamp<std::int64_t>(left + picture.width(), 0, w)),
          static_cast<std::int32_t>(std::clamp<std::int64_t>(top + picture.height(), 0, h))};
}

// Key arguments of DecodeObjectPicture that are not colours: no colour key, and a key that the
// picture loader picks.
constexpr std::int32_t kNoKeyArg = -1;
constexpr std::int32_t kAutoKeyArg = -2;
constexpr std::int32_t kDefaultFrameDelayMs = 10;

// edge + size / 2 (halves toward zero), held inside the i32 range for far-away objects.
std::int32_t CentreCoordinate(std::int32_t edge, std::int32_t size) {
  const std::int64_t c = static_cast<std::int64_t>(edge) + size / 2;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(c, INT32_MIN, INT32_MAX));
}

// At most the side a turn and a zoom can give: a turn's bounding box is never wider or taller
// than width + height, and a zoom rounds its product to nearest.
std::int64_t LargestSide(std::int64_t side, std::int64_t other, bool rotate, std::int32_t zoom) {
  // Example: side 40, other side 30, turned and zoomed by 1500 thousandths gives 70, then (105000
  // + 999) / 1000 + 1 = 106. A zoom of 0 or less leaves the side unscaled.
  if (rotate) side += other;
  if (zoom > 0) side = (side * zoom + 999) / 1000 + 1;
  return side;
}

bool FitsObjectBudget(const sprite::SpritePicture& p) {
  return WithinObjectBudget(p.width(), p.height(), static_cast<std::size_t>(p.frameCount()));
}

// The template's settings that a clone copies as they are.
void CopyTemplateSettings(SpriteObject& o, const sprite::CartoonObjectData& d) {
  o.type = d.type;
  o.animation.running = d.PlayGIF != 0;
  // A positive GIFAutoDestroy sets both the loop count and the wish to destroy the object after
  // it; zero or less leaves that flag clear.
  o.animation.loopsLeft = d.GIFAutoDestroy;
  o.animation.destroyAfterLoops = d.GIFAutoDestroy > 0;
  o.animation.loopDelay = d.GIFDelay;
  o.look.trendColor = d.TrendColor;
  o.look.trendDepth = d.TrendDepth;
  o.look.light = d.light;
  o.look.alpha = d.alpha;
  o.look.zoomX = o.look.zoomY = d.zoom;
  o.look.rotateFollow = d.RotateFollow != 0;
  o.look.turnType = d.TurnType;
  o.layer = d.layer;
  o.angle = d.angle;
  o.collideAllowed = d.CollideAllowed != 0;
}

}  // namespace

// An upper bound worked out from the sizes alone, so that an oversized result is refused before
// memory is spent on it. A 300 x 100 picture that is turned counts as 400 x 400.
bool DisplayWithinBudget(const sprite::SpritePicture& source, bool rotate, std::int32_t zoomX,
                         std::int32_t zoomY) {
  const std::int64_t w = source.width(), h = source.height();
  return WithinObjectBudget(LargestSide(w, h, rotate, zoomX), LargestSide(h, w, rotate, zoomY),
                            static_cast<std::size_t>(source.frameCount()));
}

bool WithinObjectBudget(std::int64_t width, std::int64_t height, std::size_t frames) {
  const std::optional<std::size_t> bytes = PictureBytes(width, height, frames);
  // No value from PictureBytes counts as over the budget.
  return bytes && *bytes <= kMaxObjectPictureBytes;
}

// Uses nothing of a store, so decoding can be done apart from it and the result passed to
// AddDecodedPicture. Bytes that do not decode, a picture over the budget and a lack of memory all
// give null.
std::unique_ptr<sprite::SpritePicture> DecodeObjectPicture(std::span<const std::uint8_t> bytes,
                                                           std::int32_t key) {
  const bool autoKey = key == kAutoKeyArg;
  const std::uint32_t keyColor = (key == kNoKeyArg || autoKey)
                                     ? sprite::kNoColorKey
                                     : static_cast<std::uint32_t>(key);
  try {
    auto picture = std::make_unique<sprite::SpritePicture>();
    if (!picture->LoadFromBytes(bytes, keyColor, autoKey)) return nullptr;
    if (!FitsObjectBudget(*picture)) return nullptr;
    return picture;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

ObjectStore::ObjectStore(Host& host, rt::UnitRef unit, std::size_t poolBudget)
    : host_(host), unit_(unit), pool_(poolBudget) {}

ObjectStore::~ObjectStore() { Clear(); }

// Raises no events and plays no sounds. The destroyed_ count still grows, so a RaiseEvent whose
// handler led here notices that its subject may be gone. The grid and the index only point at the
// objects and are emptied before them.
void ObjectStore::Clear() {
  destroyed_ += objects_.size();
  grid_.Clear();
  byId_.clear();
  objects_.clear();  // every reference into the pool goes with its object
  nextId_ = 1;
}

SpriteObject* ObjectStore::FindObject(ObjectId id) const {
  if (id <= 0) return nullptr;
  const auto found = byId_.find(id);
  return found != byId_.end() ? found->second : nullptr;
}

// A binary search by layer, then rank, which works only while the list is sorted that way. With
// (layer, rank) pairs (0, 1), (0, 4), (1, 2), the object of rank 4 is at index 1. An unknown id
// gives -1.
int ObjectStore::IndexOf(ObjectId id) const {
  const SpriteObject* o = FindObject(id);
  if (o == nullptr) return -1;
  const auto at = std::lower_bound(
      objects_.begin(), objects_.end(), o,
      [](const std::unique_ptr<SpriteObject>& a, const SpriteObject* b) {
        return a->layer != b->layer ? a->layer < b->layer : a->place.rank < b->place.rank;
      });
  return static_cast<int>(at - objects_.begin());
}

// Does nothing until grid() has first been asked for. FillObject also gets here through
// RebuildDisplayPicture, before the object has a rank; filing it then would leave a dangling
// pointer in the grid if the insertion failed.
void ObjectStore::Refile(SpriteObject& object) {
  // Rank 0: not in the store yet.
  if (gridKept_ && object.place.rank != 0) grid_.Refile(object);
}

// The grid is filled on the first query, so a store that is never asked about collisions does not
// pay for it. From then on Refile keeps it current.
const CollisionGrid& ObjectStore::grid() const {
  if (!gridKept_) {
    for (const auto& o : objects_) grid_.Refile(*o);  // the wide list has room for them all
    gridKept_ = true;
  }
  return grid_;
}

// A start of 0 or less is stored as 0, after which CreateObject refuses every request.
void ObjectStore::StartIdsAt(ObjectId first) { nextId_ = first > 0 ? first : 0; }

// All steps that may run out of memory come before the object gets its id and rank. A failure
// returns 0, leaves list and index as they were and does not use up the id.
ObjectId ObjectStore::CreateObject(const ObjectTemplate* from, std::int32_t left,
                                   std::int32_t top, bool visible, std::string name) {
  // Ids are never reused: once INT32_MAX is handed out no object can be made any more.
  if (nextId_ <= 0 || byId_.contains(nextId_)) return 0;
  const ObjectId id = nextId_;
  ObjectList::iterator at;
  try {
    auto object = std::make_unique<SpriteObject>();
    FillObject(*object, from, left, top, visible, std::move(name));
    // Done even while no grid is kept, because grid() later files all objects at once and relies
    // on this room.
    grid_.Reserve(objects_.size() + 1);
    const auto indexed = byId_.emplace(id, object.get()).first;
    // Puts the object after all others of its layer, so it becomes the topmost there, in line with
    // the fresh rank it gets below. With layers 0, 0, 1 a new object on layer 0 goes to index 2.
    at = std::upper_bound(objects_.begin(), objects_.end(), object->layer,
                          [](std::int32_t layer, const std::unique_ptr<SpriteObject>& other) {
                            return layer < other->layer;
                          });
    try {
      at = objects_.insert(at, std::move(object));
    } catch (const std::bad_alloc&) {
      // The index entry points at an object that is about to be freed, so it must go before the
      // exception leaves.
      byId_.erase(indexed);
      throw;
    }
  } catch (const std::bad_alloc&) {
    return 0;  // an object that did not get into the list drops its references with itself
  }
  SpriteObject& made = **at;
  made.id = id;
  // Counts from 1, which keeps 0 free to mark an object that is not in the store.
  made.place.rank = ++taken_;
  Refile(made);
  nextId_ = nextId_ == INT32_MAX ? 0 : nextId_ + 1;
  InvalidateObject(made);
  if (from != nullptr && !from->data.CreateSound.empty()) host_.PlaySound(from->data.CreateSound);
  return id;
}

void ObjectStore::FillObject(SpriteObject& o, const ObjectTemplate* from, std::int32_t left,
                             std::int32_t top, bool visible, std::string name) {
  o.visible = visible;
  o.left = left;
  o.top = top;
  o.name = std::move(name);
  if (from == nullptr) return;
  const sprite::CartoonObjectData& d = from->data;
  CopyTemplateSettings(o, d);
  // A template picture beyond the object's budget is left out before it is copied.
  if (FitsObjectBudget(from->picture)) o.look.source = pool_.Intern(from->picture);
  o.sounds.destroy = pool_.InternBytes(d.DestroySound);
  o.sounds.collided = pool_.InternBytes(d.CollidedSound);
  // Must follow the settings and the source picture, since the display picture is computed from
  // both.
  RebuildDisplayPicture(o);
  if (d.ExistTime != 0) {
    // Ticks are unsigned and wrap: 0xFFFFFFF0 plus 16 gives 0, which the next line turns into 1.
    o.expiryTick = host_.Now() + static_cast<std::uint32_t>(d.ExistTime);
    if (o.expiryTick == 0) o.expiryTick = 1;  // 0 would mean "never"
  }
}

// The old display picture is dropped first, so any failure leaves the object with nothing to show,
// and the refile then takes it out of the grid. Callers whose object is on screen invalidate its
// area before and after, as AddDecodedPicture does.
void ObjectStore::RebuildDisplayPicture(SpriteObject& o) {
  o.look.display.reset();
  try {
    if (o.look.source) o.look.display = BuildDisplayPicture(o);
    // Painting blends only the frames' drawing spans; a shared picture has them already.
    if (o.look.display) o.look.display->MakeSpans();
  } catch (const std::bad_alloc&) {
    // no memory for the transformed copy: nothing to show
  }
  Refile(o);
}

PictureRef ObjectStore::BuildDisplayPicture(const SpriteObject& o) {
  const ObjectLook& look = o.look;
  const sprite::SpritePicture& source = *look.source;
  const bool rotate = look.rotateFollow && o.angle != 0;
  const bool flip = look.turnType >= 1 && look.turnType <= 3;
  // With nothing to change (1000 is a zoom of one to one) the source itself is shared and no copy
  // is made.
  if (!rotate && look.trendDepth <= 0 && look.light == 0 && look.zoomX == 1000 &&
      look.zoomY == 1000 && !flip) {
    return look.source.Share();
  }
  if (!DisplayWithinBudget(source, rotate, look.zoomX, look.zoomY)) return {};
  std::unique_ptr<sprite::SpritePicture> built;
  // The source may be shared with other objects, so changes are made to a copy. A turn without a
  // flip skips this copy, because Rotated returns a new picture anyway.
  if (flip || !rotate) {
    built = std::make_unique<sprite::SpritePicture>(source);
    if (flip) sprite::Flip(*built, look.turnType);
  }
  if (rotate) {
    std::optional<sprite::SpritePicture> turned = sprite::Rotated(built ? *built : source, o.angle);
    if (!turned) return {};  // a turn that cannot exist leaves the object without picture
    built = std::make_unique<sprite::SpritePicture>(std::move(*turned));
  }
  // One of the branches above has filled built by now. Zooming after the turn scales along the
  // box's axes, not the picture's own.
  sprite::Zoom(*built, look.zoomX, look.zoomY);
  sprite::ApplyTrendColor(*built, static_cast<std::uint32_t>(look.trendColor), look.trendDepth);
  sprite::ApplyLight(*built, look.light);
  return pool_.Intern(std::move(built));
}

void ObjectStore::InvalidateObject(const SpriteObject& o) {
  if (!o.visible || !HasPicture(o.look.display)) return;
  const rt::Rect area = ClippedArea(o.PixelLeft(), o.PixelTop(), *o.look.display, host_.ClientSize());
  if (!area.empty()) host_.InvalidateClient(area);
}

// Both rectangles use the current display picture, so it must not have changed since the object
// was at `before`.
void ObjectStore::InvalidateMove(const SpriteObject& o, rt::Point before) {
  if (!o.visible || !HasPicture(o.look.display)) return;
  const rt::Size box = host_.ClientSize();
  const rt::Rect was = ClippedArea(before.x, before.y, *o.look.display, box);
  const rt::Rect now = ClippedArea(o.PixelLeft(), o.PixelTop(), *o.look.display, box);
  // Overlapping places are merged into one rectangle. Separate ones are not, which spares the gap:
  // a 32 x 32 picture jumping from x 0 to x 500 invalidates two small squares, not a strip 532
  // wide.
  if (!was.Intersect(now).empty()) {
    host_.InvalidateClient(was.Union(now));
    return;
  }
  if (!was.empty()) host_.InvalidateClient(was);
  if (!now.empty()) host_.InvalidateClient(now);
}

rt::EventRecord ObjectStore::EventRecordFor(std::int32_t eventIndex,
                                            std::initializer_list<std::int32_t> args) const {
  return rt::EventRecord::Make(unit_.window, unit_.control, eventIndex, args);
}

// When the host answers false the box is gone, so no member may be touched after that. Otherwise
// the destroyed_ count shows whether anything was destroyed meanwhile, and the lookup by id is
// made only then.
EventResult ObjectStore::RaiseEvent(rt::EventRecord& record, ObjectId subject) {
  const std::uint64_t destroyedBefore = destroyed_;
  if (!host_.RouteEvent(record)) return kBoxDestroyed;
  // Only a destruction during the handler can have taken the subject.
  if (subject > 0 && destroyed_ != destroyedBefore && FindObject(subject) == nullptr) {
    return kObjectDestroyed;
  }
  return kAllWell;
}

EventResult ObjectStore::RaiseEvent(std::int32_t eventIndex,
                                    std::initializer_list<std::int32_t> args, ObjectId subject) {
  rt::EventRecord record = EventRecordFor(eventIndex, args);
  return RaiseEvent(record, subject);
}

// An index out of range does nothing, and that covers the -1 IndexOf gives for an unknown id. The
// event comes first, while the object is still in the store; if its handler already destroyed the
// object or the box, that result is passed on and nothing is removed twice.
EventResult ObjectStore::DestroyAt(int index) {
  if (index < 0 || index >= static_cast<int>(objects_.size())) return kAllWell;
  const ObjectId id = objects_[static_cast<std::size_t>(index)]->id;
  if (EventResult r = RaiseEvent(kObjectDestroyingEvent, {id}, id); r != kAllWell) return r;
  // The handler may have moved the object within the list.
  const auto at = objects_.begin() + IndexOf(id);
  // Taken out of the list but kept alive to the end of the function, since the grid, the repaint
  // and the destroy sound still need it.
  std::unique_ptr<SpriteObject> object = std::move(*at);
  objects_.erase(at);
  byId_.erase(id);
  grid_.Remove(*object);
  ++destroyed_;
  InvalidateObject(*object);
  if (object->sounds.destroy) host_.PlaySound(*object->sounds.destroy);
  return kAllWell;  // its pictures and sounds go back to the pool with it
}

EventResult ObjectStore::DestroyById(ObjectId id) { return DestroyAt(IndexOf(id)); }

// Works by id because a handler may destroy objects further down the list; their ids then find
// nothing and are passed over. The ids themselves must stay valid while handlers run.
EventResult ObjectStore::DestroyObjects(std::span<const ObjectId> ids) {
  for (ObjectId id : ids) {
    if (DestroyById(id) == kBoxDestroyed) return kBoxDestroyed;  // touch nothing more
  }
  return kAllWell;
}

EventResult ObjectStore::DestroyAllObjects() {
  // Takes the first object anew each time, as handlers may change the list. Objects they create
  // meanwhile are destroyed as well.
  while (!objects_.empty()) {
    if (DestroyAt(0) == kBoxDestroyed) return kBoxDestroyed;
  }
  return kAllWell;
}

void ObjectStore::AddObjectPicture(ObjectId id, std::span<const std::uint8_t> bytes,
                                   std::int32_t key, std::int32_t delayMs) {
  // Looked up first to spare the decoding when there is no such object.
  if (FindObject(id) == nullptr) return;
  AddDecodedPicture(id, DecodeObjectPicture(bytes, key), delayMs);
}

// Returns the source picture the object would have with the added frames, or null when that is
// refused. `added` must hold a picture.
std::unique_ptr<sprite::SpritePicture> ObjectStore::GrownSource(
    const SpriteObject& o, std::unique_ptr<sprite::SpritePicture> added,
    std::int32_t delay) const {
  if (!HasPicture(o.look.source)) return FitsObjectBudget(*added) ? std::move(added) : nullptr;
  // The old frames with the new ones appended, always on a copy, so that a refusal anywhere
  // leaves the object and every sharer as they were.
  const sprite::SpritePicture& old = *o.look.source;
  const std::size_t frames = static_cast<std::size_t>(old.frameCount()) +
                             static_cast<std::size_t>(added->frameCount());
  // Budgeted at the larger of each side: 100 x 50 with 2 frames plus 60 x 80 with 3 counts as 100
  // x 80 with 5.
  if (!WithinObjectBudget(std::max(old.width(), added->width()),
                          std::max(old.height(), added->height()), frames))
    return nullptr;
  try {
    auto source = std::make_unique<sprite::SpritePicture>(old);
    sprite::SpriteFrame& last = source->frame(source->frameCount() - 1);
    // The old last frame is now followed by another, so it takes the new delay if it had none of
    // its own.
    if (last.delayMs == 0) last.delayMs = delay;
    source->AppendFrames(added.get());
    return source;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The object is touched only once the new source has been built and accepted by the pool; a
// refusal before that leaves it as it was.
void ObjectStore::AddDecodedPicture(ObjectId id, std::unique_ptr<sprite::SpritePicture> picture,
                                    std::int32_t delayMs) {
  SpriteObject* o = FindObject(id);
  if (o == nullptr || !picture || picture->empty()) return;
  const std::int32_t delay = delayMs > 0 ? delayMs : kDefaultFrameDelayMs;
  picture->frame(picture->frameCount() - 1).delayMs = delay;
  std::unique_ptr<sprite::SpritePicture> source = GrownSource(*o, std::move(picture), delay);
  if (!source) return;
  PictureRef pooled = pool_.Intern(std::move(source));
  if (!pooled) return;  // beyond the pool's budget

  // The new picture may differ in size, so the old area is invalidated while the old picture is
  // still there, and the new area after the rebuild.
  InvalidateObject(*o);
  o->look.display.reset();
  o->look.source = std::move(pooled);
  RebuildDisplayPicture(*o);
  InvalidateObject(*o);
}

void ObjectStore::PlayAnimation(ObjectId id, std::int32_t loops, bool destroyWhenDone,
                                std::int32_t frameDelayExtra, std::int32_t loopDelay) {
  SpriteObject* o = FindObject(id);
  if (o == nullptr) return;
  FrameAnimation& a = o->animation;
  // A negative count only stops the animation and keeps its other settings. Starting does not
  // reset the current frame.
  if (loops < 0) {
    a.running = false;
    return;
  }
  a.loopsLeft = loops;
  a.running = true;
  a.loopDelay = loopDelay;
  a.frameDelayExtra = frameDelayExtra;
  a.destroyAfterLoops = destroyWhenDone;
}

// A request with no positive step, or for an object without a display picture, is ignored and
// leaves a flight in progress alone. Any other replaces the earlier flight entirely.
void ObjectStore::AutoAdvance(ObjectId id, const AdvanceRequest& request) {
  SpriteObject* o = FindObject(id);
  if (request.step <= 0 || o == nullptr || !HasPicture(o->look.display)) return;
  const std::uint32_t now = host_.Now();
  Advance& a = o->advance;
  a = Advance{};  // the path emptied and lastCollidedId 0 with the rest
  a.interval = request.interval;
  a.state = kAdvanceRunning;
  a.step = request.step;
  a.boundaryStop = request.boundaryStop;
  a.stopOnCollision = request.stopOnCollision;
  a.destroyWhenStopped = request.destroyWhenStopped;
  a.lastStepTick = now;
  a.distanceLeft = request.distance;
  if (request.timeLimit > 0) {
    a.stopTick = now + static_cast<std::uint32_t>(request.timeLimit);
    if (a.stopTick == 0) a.stopTick = 1;  // 0 would mean "no limit"
  }
  a.pathLoops = request.pathLoops;
  if (request.path.empty()) return;
  // The path is laid out from the picture's centre, not its corner: an object at 10 with a picture
  // 25 wide starts from 22.
  const PathPoint centre{CentreCoordinate(o->PixelLeft(), o->look.display->width()),
                         CentreCoordinate(o->PixelTop(), o->look.display->height())};
  try {
    AppendPathPoints(request.path, centre, a.path);
  } catch (const std::bad_alloc&) {
    a.path.Clear();  // no memory for the path: the flight goes straight ahead
  }
}

// An unknown id gives 0, the same answer as for an object at 0, so callers who need the difference
// must check the id themselves.
std::int32_t ObjectStore::GetObjectLeft(ObjectId id) const {
  const SpriteObject* o = FindObject(id);
  return o != nullptr ? o->PixelLeft() : 0;
}

std::int32_t ObjectStore::GetObjectTop(ObjectId id) const {
  const SpriteObject* o = FindObject(id);
  return o != nullptr ? o->PixelTop() : 0;
}

}  // namespace animbox
