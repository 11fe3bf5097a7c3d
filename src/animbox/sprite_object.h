// SpriteObject: one live object of an animation box.
//
// Positions are reals; wherever whole pixels are needed the value is truncated toward zero.
// Pictures and sounds are references into the box's PicturePool, never owned by the object.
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

// Whether a (pooled) picture pointer names a picture with something to show.
inline bool HasPicture(const sprite::SpritePicture* picture) {
  return picture != nullptr && !picture->empty();
}

// The state of an object's automatic advance.
enum AdvanceState : std::int32_t {
  kAdvanceIdle = 0,
  kAdvanceRunning = 1,
  kAdvanceStopping = -1,
};

struct SpriteObject {
  ObjectId id = 0;
  std::int32_t type = 0;  // collision type; objects of equal type never collide
  double left = 0;
  double top = 0;
  bool visible = true;
  std::uint32_t expiryTick = 0;  // 0 = never
  std::int32_t frameIndex = 0;
  std::uint32_t frameStartTick = 0;  // 0 = not yet started
  sprite::SpritePicture* displayPicture = nullptr;  // pooled; what is drawn and hit-tested
  sprite::SpritePicture* sourcePicture = nullptr;   // pooled; the untransformed frames
  bool animating = false;
  std::int32_t loopsLeft = 0;  // 0 = endless
  std::int32_t loopDelay = 0;
  std::int32_t frameDelayExtra = 0;
  bool destroyAfterLoops = false;
  std::int32_t TrendColor = 0xFFFFFF;
  std::int32_t TrendDepth = 0;
  std::int32_t light = 0;
  std::int32_t alpha = 0;
  std::int32_t zoomX = 1000;
  std::int32_t zoomY = 1000;
  std::int32_t layer = 0;
  std::int32_t angle = 0;
  bool RotateFollow = false;
  std::int32_t TurnType = 0;
  const SoundBlock* DestroySound = nullptr;  // pooled
  bool CollideAllowed = false;
  const SoundBlock* CollidedSound = nullptr;  // pooled
  std::int32_t advanceState = kAdvanceIdle;
  std::int32_t advanceInterval = 0;
  std::int32_t advanceStep = 0;
  std::int32_t boundaryStop = 0;
  std::int32_t stopOnCollision = 0;
  ByteBuffer pathPoints;  // (x, y) i32 pairs of the centre's path; empty = straight
  std::int32_t pathPos = 0;  // byte offset of the next point
  std::int32_t pathLoops = 0;  // 0 = endless
  bool destroyWhenStopped = false;
  std::uint32_t lastAdvanceTick = 0;
  std::int32_t distanceLeft = 0;  // 0 = unlimited
  std::uint32_t advanceStopTick = 0;  // 0 = no time limit
  std::int32_t lastCollidedId = 0;
  std::string name;

  // Whole-pixel position.
  std::int32_t PixelLeft() const { return TruncateToPixel(left); }
  std::int32_t PixelTop() const { return TruncateToPixel(top); }
};

}  // namespace animbox
