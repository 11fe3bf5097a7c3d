// Helpers for the tests of the box's moves and mouse: pictures drawn from a rule, objects
// placed with them, and a log of the events the box raised.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "animbox_fixture.h"
#include "sprite/pixel.h"
#include "sprite/sprite_picture.h"

namespace boxtest {

inline constexpr std::uint32_t kSolid = 0x00336699;  // opaque
inline constexpr std::uint32_t kClear = sprite::kEmptyPixel;

// A w x h one-frame picture: solid where `solid(x, y)` holds, fully transparent elsewhere.
inline std::unique_ptr<sprite::SpritePicture> Picture(int w, int h,
                                                      const std::function<bool(int, int)>& solid) {
  sprite::SpriteFrame f;
  f.pixels.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      f.pixels[static_cast<std::size_t>(y) * w + x] = solid(x, y) ? kSolid : kClear;
    }
  }
  std::vector<sprite::SpriteFrame> frames;
  frames.push_back(std::move(f));
  return std::make_unique<sprite::SpritePicture>(w, h, std::move(frames));
}
inline std::unique_ptr<sprite::SpritePicture> SolidPicture(int w, int h) {
  return Picture(w, h, [](int, int) { return true; });
}

// A blank object at (x, y) showing `picture` (none: no picture at all).
inline animbox::ObjectId Place(BoxWindow& w, double x, double y,
                               std::unique_ptr<sprite::SpritePicture> picture,
                               bool visible = true) {
  const animbox::ObjectId id = w.box->CreateObject(nullptr, 0, 0, visible, {});
  if (picture) w.box->store().AddDecodedPicture(id, std::move(picture), 0);
  animbox::SpriteObject* o = w.box->store().FindObject(id);
  o->left = x;
  o->top = y;
  w.box->store().Refile(*o);
  return id;
}

// One raised event: its index and arguments.
struct Seen {
  std::int32_t index = 0;
  std::vector<std::int32_t> args;
  bool operator==(const Seen&) const = default;
};
inline void PrintTo(const Seen& s, std::ostream* os) {
  *os << "event " << s.index << " (";
  for (std::size_t i = 0; i < s.args.size(); ++i) *os << (i ? ", " : "") << s.args[i];
  *os << ")";
}

// Records the box events it watches, in order. A handler given to On runs after the event has
// been recorded, so it may destroy objects or the box.
class EventLog {
 public:
  EventLog(BoxWindow& w, std::initializer_list<std::int32_t> indices) : w_(w) {
    for (std::int32_t i : indices) On(i, nullptr);
  }
  void On(std::int32_t index, std::function<void(rt::EventRecord&)> act) {
    w_.OnBoxEvent(index, [this, act = std::move(act)](rt::EventRecord& r) {
      seen.push_back({r.eventIndex, std::vector<std::int32_t>(r.args.begin(),
                                                              r.args.begin() + r.argCount)});
      if (act) act(r);
    });
  }
  // The events seen so far; the log starts empty again.
  std::vector<Seen> Take() { return std::exchange(seen, {}); }

  std::vector<Seen> seen;

 private:
  BoxWindow& w_;
};

}  // namespace boxtest
