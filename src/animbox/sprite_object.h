// SpriteObject: one live object of an animation box, its fields grouped by what uses them.
//
//   the object itself  id, collision type, name, place (left, top, heading), visibility, layer,
//                      lifetime, whether it takes part in collisions
//   look               the pooled source and display pictures and the transforms that make the
//                      one from the other (painting and the pixel tests read it)
//   animation          which frame is shown and the frame timing (the tick's frame animation)
//   advance            the automatic advance: state, step, limits, stop rules and the path (the
//                      tick and the moves); StopAdvance resets the whole group at once
//   rotation           the automatic rotation: step, interval, limits (the tick);
//                      StopRotation resets the group at once
//   sounds             the pooled sounds played on destruction and on a collision
//
// Positions are reals; wherever whole pixels are needed the value is truncated toward zero.
// Pictures and sounds are PoolRefs into the box's PicturePool: the object holds a reference,
// never the resource, and dropping the object (or assigning a field) releases it. The store
// (ObjectStore) makes, keeps and destroys objects; everything else reads and changes their
// fields on the box's thread.
#pragma once

#include <cstdint>
#include <string>

#include "animbox/byte_buffer.h"
#include "animbox/picture_pool.h"
#include "sprite/sprite_picture.h"

namespace animbox {

using ObjectId = std::int32_t;

// A real position truncated toward zero, held inside the i32 range (NaN reads as 0).
constexpr std::int32_t TruncateToPixel(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(v);
}

// Whether a pooled picture has something to show.
inline bool HasPicture(const PictureRef& picture) { return picture && !picture->empty(); }

// The state of an object's automatic advance.
enum AdvanceState : std::int32_t {
  kAdvanceIdle = 0,
  kAdvanceRunning = 1,
  kAdvanceStopping = -1,
};

// What is drawn and hit-tested, and how it is made from the source frames.
struct ObjectLook {
  PictureRef display;  // the source after flip, turn, zoom, trend colour and light
  PictureRef source;   // the untransformed frames
  std::int32_t trendColor = 0xFFFFFF;  // colour value
  std::int32_t trendDepth = 0;         // percent
  std::int32_t light = 0;
  std::int32_t alpha = 0;              // percent of transparency when drawn
  std::int32_t zoomX = 1000;           // per mille
  std::int32_t zoomY = 1000;
  bool rotateFollow = false;           // drawn turned to the object's angle
  std::int32_t turnType = 0;           // 1 left-right flip, 2 up-down, 3 both, else none
};

// The frame shown now and the frame animation's settings.
struct FrameAnimation {
  std::int32_t frameIndex = 0;           // 0-based frame of the display picture
  std::uint32_t frameStartTick = 0;      // 0 = not yet started
  std::int32_t loopsLeft = 0;            // 0 = endless
  std::int32_t loopDelay = 0;            // ms added to frame 0 of every loop
  std::int32_t frameDelayExtra = 0;      // ms added to every frame
  bool running = false;
  bool destroyAfterLoops = false;
};

// The automatic advance; a default-made group is an idle advance.
struct Advance {
  std::int32_t state = kAdvanceIdle;
  std::int32_t interval = 0;          // ms between steps
  std::int32_t step = 0;              // px per step
  std::int32_t boundaryStop = 0;      // 0 none, 1 at an edge or outside, other: outside only
  std::int32_t stopOnCollision = 0;   // non-zero: stop on colliding
  ByteBuffer path;                    // (x, y) i32 pairs of the centre's path; empty = straight
  std::int32_t pathPos = 0;           // byte offset of the next point
  std::int32_t pathLoops = 0;         // 0 = endless
  bool destroyWhenStopped = false;
  std::uint32_t lastStepTick = 0;     // of the last step, or of the start
  std::int32_t distanceLeft = 0;      // px; 0 = unlimited
  std::uint32_t stopTick = 0;         // 0 = no time limit
  std::int32_t lastCollidedId = 0;    // the previous collision's object, 0 = none
};

// The automatic rotation: every interval the heading turns by the step, the picture drawn
// turned with it (only while RotateFollow is set). A default-made group is idle.
struct Rotation {
  bool running = false;
  std::int32_t interval = 0;        // ms between turns
  std::int32_t step = 0;            // degrees per turn, negative: anticlockwise
  std::uint32_t lastTurnTick = 0;   // of the last turn, or of the start
  std::int32_t degreesLeft = 0;     // reduced by |step| per turn; 0 (or less) = unlimited
  std::uint32_t stopTick = 0;       // 0 = no time limit
};

// Sounds played once on the object's destruction and on a collision it makes.
struct ObjectSounds {
  SoundRef destroy;
  SoundRef collided;
};

// Where the store keeps an object; only the store (ObjectStore and its CollisionGrid) writes
// it. `rank` orders the objects of one layer as the list does (the store's creation count, never
// reset); the cell fields say where the collision grid has the object filed.
struct StorePlace {
  std::uint64_t rank = 0;
  std::int32_t cellLeft = 0;  // the cells cellLeft..cellRight x cellTop..cellBottom, inclusive
  std::int32_t cellTop = 0;
  std::int32_t cellRight = -1;
  std::int32_t cellBottom = -1;
  std::int32_t wideSlot = -1;  // position on the grid's list of wide objects, or -1
  bool filed = false;
};

// The fields that painting and the hit test read for every object come first, so that a
// walk over the list touches as few cache lines as it can.
struct SpriteObject {
  ObjectId id = 0;
  std::int32_t type = 0;  // collision type; objects of equal type never collide
  double left = 0;
  double top = 0;
  std::int32_t angle = 0;  // heading in whole degrees: 0 up, 90 right, clockwise
  bool visible = true;
  std::int32_t layer = 0;
  std::uint32_t expiryTick = 0;  // 0 = never
  bool collideAllowed = false;

  FrameAnimation animation;
  ObjectLook look;
  Advance advance;
  Rotation rotation;
  ObjectSounds sounds;
  std::string name;  // free text given at creation; nothing reads it
  StorePlace place;

  // Whole-pixel position.
  std::int32_t PixelLeft() const { return TruncateToPixel(left); }
  std::int32_t PixelTop() const { return TruncateToPixel(top); }
};

}  // namespace animbox
