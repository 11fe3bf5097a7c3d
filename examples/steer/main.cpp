// steer: a sprite steered by the keyboard around a field with a few fixed obstacles, built on
// the game's engine (the runtime and the animation box) from outside the game.
//
//   arrow keys  move the sprite 4 pixels per beat; it stops at the field's edges and at the
//               grey blocks (up/down/left/right along the screen while it faces up, relative
//               to its heading once it has turned)
//   Z, X        turn it 5 degrees left or right
//   Space       spin it once around (an automatic rotation of 360 degrees)
//   Esc         end
//
// It writes what happens to standard error, one line each: "ready", "at X Y" after every move
// of the sprite, "spin" and "spin stopped".
#include <cstdio>
#include <memory>
#include <vector>

#include "animbox/box_commands.h"
#include "animbox/box_properties.h"
#include "animbox/cartoon_box.h"
#include "field_pictures.h"
#include "runtime/core/runtime.h"
#include "runtime/platform/virtual_keys.h"
#include "runtime/sdl/sdl_backend.h"
#include "sprite/cartoon_object.h"
#include "sprite/cartoon_object_data.h"

namespace {

constexpr std::uint32_t kWindowId = 1;
constexpr std::uint32_t kFieldId = 2;
constexpr std::uint32_t kSpriteTemplateId = 3;
constexpr std::uint32_t kRockTemplateId = 4;
constexpr rt::UnitRef kField{kWindowId, kFieldId};
constexpr rt::Size kFieldSize{480, 320};

// Where the sprite starts, and the obstacles (each 40 x 40).
constexpr rt::Point kStart{40, 148};
constexpr rt::Point kRocks[] = {{300, 140}, {120, 40}, {200, 250}, {400, 40}};

// Templates are hidden controls: the sprite (drawn turned to its heading, type 1) and the
// obstacles (type 2); both take part in collisions.
rt::ControlDescription Template(std::uint32_t id, std::vector<std::uint8_t> picture,
                                std::int32_t type, bool turned) {
  sprite::CartoonObjectData d;
  d.picture = std::move(picture);
  d.TransparentColor = steer::kKeyColor;
  d.RotateFollow = turned;
  d.CollideAllowed = true;
  d.type = type;
  return {.typeName = sprite::kCartoonObjectTypeName,
          .controlId = id,
          .bounds = {0, 0, 8, 8},
          .visible = false,
          .storedData = sprite::WriteCartoonObjectData(d)};
}

void Say(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
}

}  // namespace

int main() {
  std::unique_ptr<rt::SdlBackend> backend = rt::SdlBackend::Create();
  if (!backend) {
    Say("steer: no display");
    return 1;
  }
  rt::Runtime runtime(*backend);
  animbox::RegisterCartoonBoxType(runtime.controlTypes());
  sprite::RegisterCartoonObjectType(runtime.controlTypes());

  animbox::BoxProperties field;
  field.BackColor = 0x403018;  // a dark teal (red in the low byte)
  rt::WindowDescription w;
  w.windowId = kWindowId;
  w.title = "steer";
  w.clientSize = kFieldSize;
  w.outerSize = {kFieldSize.width + 3, kFieldSize.height + 26};
  w.musicPlayCount = 2;  // no music
  w.controls.push_back({.typeName = animbox::kCartoonBoxTypeName,
                        .controlId = kFieldId,
                        .bounds = {0, 0, kFieldSize.width, kFieldSize.height},
                        .storedData = animbox::WriteBoxProperties(field)});
  w.controls.push_back(Template(kSpriteTemplateId, steer::SpriteBmp(0), 1, true));
  w.controls.push_back(Template(kRockTemplateId, steer::RockBmp(40), 2, false));

  animbox::ObjectId sprite = 0;
  w.bindings.push_back({0, rt::kWindowCreatedEvent, [&](rt::EventRecord&) {
    sprite = animbox::CreateObject(runtime, kField, rt::UnitRef{kWindowId, kSpriteTemplateId},
                                   kStart.x, kStart.y);
    // The second frame of its walk: each step shows the next frame.
    animbox::AddObjectPicture(runtime, kField, sprite, steer::SpriteBmp(1),
                              static_cast<std::int32_t>(steer::kKeyColor));
    for (rt::Point p : kRocks) {
      animbox::CreateObject(runtime, kField, rt::UnitRef{kWindowId, kRockTemplateId}, p.x, p.y);
    }
    animbox::SteerRequest steer;
    steer.step = 4;
    steer.interval = 0;  // every beat of the box timer
    steer.checkCollisions = true;
    steer.frameAction = animbox::kSteerShowNextFrame;
    steer.keys.turnLeft = rt::kVkA + ('Z' - 'A');
    steer.keys.turnRight = rt::kVkA + ('X' - 'A');
    animbox::SteerObject(runtime, kField, sprite, steer);
    animbox::WatchKey(runtime, kField, rt::kVkSpace, 500);
    Say("ready");
  }});
  w.bindings.push_back({kFieldId, animbox::kObjectPositionChangedEvent, [&](rt::EventRecord& r) {
    if (r.args[0] != sprite) return;
    std::fprintf(stderr, "at %d %d\n", r.args[1], r.args[2]);
    std::fflush(stderr);
  }});
  w.bindings.push_back({kFieldId, animbox::kWatchedKeyPressedEvent, [&](rt::EventRecord&) {
    animbox::RotationRequest spin;
    spin.step = 30;
    spin.interval = 0;
    spin.degrees = 360;
    animbox::AutoRotate(runtime, kField, sprite, spin);
    Say("spin");
  }});
  w.bindings.push_back({kFieldId, animbox::kAutoRotationStoppedEvent,
                        [&](rt::EventRecord&) { Say("spin stopped"); }});

  if (runtime.LoadWindow(w) == nullptr) {
    Say("steer: the window cannot be made");
    return 1;
  }
  runtime.Run();
  return 0;
}
