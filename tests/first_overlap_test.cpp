// The collision grid against the plain scan of the list: random scenes of objects on three
// layers and three types, with and without the collision flag, of random shapes and frames,
// moved at random by MoveObject and by the tick while event handlers create, destroy, move and
// repaint other objects (and the mover itself). After every step, every live object asks both
// ways whom it would collide with where it stands, and every move's collision outcome (flag,
// last contact, ObjectCollided and its arguments) is the one the plain scan gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "animbox/first_overlap.h"
#include "box_moves_fixture.h"

namespace {

using animbox::ObjectId;
using animbox::SpriteObject;
using boxtest::BoxWindow;
using boxtest::EventLog;
using boxtest::Seen;

constexpr std::int32_t kCollided = animbox::kObjectCollidedEvent;
constexpr std::int32_t kChanging = animbox::kObjectPositionChangingEvent;
constexpr std::int32_t kChanged = animbox::kObjectPositionChangedEvent;
constexpr int kLayers = 3;
constexpr int kTypes = 3;

// Template t: layer t % 3, type 1 + (t / 3) % 3, collision flag for t < 9; no picture.
std::vector<sprite::CartoonObjectData> Templates() {
  std::vector<sprite::CartoonObjectData> out;
  for (int t = 0; t < 2 * kLayers * kTypes; ++t) {
    sprite::CartoonObjectData d;
    d.layer = t % kLayers;
    d.type = 1 + (t / kLayers) % kTypes;
    d.CollideAllowed = t < kLayers * kTypes;
    out.push_back(d);
  }
  return out;
}

class Scene {
 public:
  explicit Scene(std::uint32_t seed) : w(Templates()), rng_(seed) {
    w.box->KillTimer(animbox::kBoxTimerId);
    log_.On(kChanging, [this](rt::EventRecord& r) {
      Meddle(r.args[0]);
      if (Chance(10)) {  // forbid the move
        r.hasReturn = true;
        r.returnValue = 0;
      }
    });
    log_.On(kChanged, [this](rt::EventRecord& r) { Meddle(r.args[0]); });
  }

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Int(0, 99) < percent; }
  SpriteObject* Find(ObjectId id) { return w.box->store().FindObject(id); }
  const animbox::ObjectStore::ObjectList& Objects() { return w.box->store().objects(); }
  SpriteObject& AnyObject() { return *Objects()[static_cast<std::size_t>(Int(0, static_cast<int>(Objects().size()) - 1))]; }

  // A random picture: mostly small, now and then one so large that the grid keeps it wide.
  std::unique_ptr<sprite::SpritePicture> RandomPicture() {
    if (Chance(2)) {  // 9 x 9 cells or more, solid in a sparse lattice
      const int step = Int(3, 40);
      return boxtest::Picture(Int(520, 600), Int(520, 560),
                              [step](int x, int y) { return x % step == 0 && y % step == 0; });
    }
    const int pw = Int(1, 24), ph = Int(1, 24);
    const int density = Int(5, 100);
    std::vector<bool> solid(static_cast<std::size_t>(pw) * ph);
    for (std::size_t i = 0; i < solid.size(); ++i) solid[i] = Chance(density);
    return boxtest::Picture(pw, ph, [&](int x, int y) {
      return solid[static_cast<std::size_t>(y) * pw + x];
    });
  }

  void AddObject() {
    const ObjectId id = w.box->CreateObject(w.Template(Int(0, 2 * kLayers * kTypes - 1)),
                                            Int(-40, 230), Int(-40, 180), Chance(90), {});
    if (id == 0) return;
    if (Chance(95)) GivePicture(id);
    if (Chance(30)) GivePicture(id);  // a second frame, maybe of another size
  }
  void GivePicture(ObjectId id) {
    w.box->store().AddDecodedPicture(id, RandomPicture(), 10);
    SpriteObject* o = Find(id);
    if (o != nullptr && o->look.display) {
      o->animation.frameIndex = Int(0, o->look.display->frameCount() - 1);
    }
  }

  // What a handler does in the middle of a move, now and then: make, destroy, move or repaint
  // another object or the subject, flip a collision flag or a type.
  void Meddle(ObjectId subject) {
    if (meddling_ || Objects().empty() || !Chance(25)) return;
    meddling_ = true;
    switch (Int(0, 6)) {
      case 0: AddObject(); break;
      case 1: w.box->store().DestroyById(Chance(30) ? subject : AnyObject().id); break;
      case 2: {
        SpriteObject& o = AnyObject();
        w.box->SetPosition(o, o.left + Int(-30, 30), o.top + Int(-30, 30));
        break;
      }
      case 3: GivePicture(AnyObject().id); break;
      case 4: AnyObject().collideAllowed ^= true; break;
      case 5: AnyObject().type = Int(1, kTypes); break;
      default: {
        SpriteObject& o = AnyObject();  // a turn rebuilds the display picture
        if (o.look.source && o.look.source->width() > 100) break;  // too slow to turn often
        o.look.rotateFollow = true;
        o.angle = Int(0, 359);
        w.box->store().RebuildDisplayPicture(o);
      }
    }
    meddling_ = false;
  }

  // One MoveObject of a random object, checked against the plain scan.
  void MoveOne() {
    SpriteObject& o = AnyObject();
    const ObjectId id = o.id;
    const std::int32_t oldX = o.PixelLeft(), oldY = o.PixelTop();
    const std::int32_t lastBefore = o.advance.lastCollidedId;
    double x = o.left, y = o.top;
    switch (Int(0, 3)) {
      case 0: x += Int(-8, 8); y += Int(-8, 8); break;
      case 1: x = Int(-60, 260); y = Int(-60, 210); break;
      case 2: x += 0.25; break;  // within the pixel, most of the time
      default:  // far away, now and then beyond the whole-pixel range
        x = Chance(80) ? Int(-3000000, 3000000) : (Chance(50) ? 3e9 : -3e9);
        y = Chance(80) ? Int(-3000000, 3000000) : (Chance(50) ? 3e9 : -3e9);
    }
    std::vector<Seen> collided;
    log_.seen.clear();
    const animbox::CartoonBox::MoveResult m = w.box->MoveObject(o, x, y);
    for (const Seen& s : log_.Take()) {
      if (s.index == kCollided) collided.push_back(s);
    }
    SpriteObject* mover = Find(id);
    if (m.result != animbox::kAllWell || mover == nullptr) return;
    const bool moved = mover->PixelLeft() != oldX || mover->PixelTop() != oldY;
    if (!moved || !animbox::HasPicture(mover->look.display)) {
      EXPECT_EQ(m.flags & animbox::kMoveCollided, 0);
      EXPECT_TRUE(collided.empty());
      return;
    }
    const SpriteObject* expected = mover->collideAllowed
                                       ? animbox::FirstOverlapByScan(Objects(), *mover)
                                       : nullptr;
    const ObjectId expectedId = expected != nullptr ? expected->id : 0;
    EXPECT_EQ((m.flags & animbox::kMoveCollided) != 0, expected != nullptr);
    EXPECT_EQ(mover->advance.lastCollidedId, expectedId);
    std::vector<Seen> expectedEvents;
    if (expectedId != 0 && expectedId != lastBefore) {
      expectedEvents.push_back({kCollided, {id, oldX, oldY, expectedId}});
    }
    EXPECT_EQ(collided, expectedEvents);
  }

  // A tick in which a few objects advance (a step a tick) and handlers meddle as they go.
  void TickSome() {
    for (int i = 0; i < 4 && !Objects().empty(); ++i) {
      animbox::AdvanceRequest r;
      r.step = Int(1, 12);
      SpriteObject& o = AnyObject();
      o.angle = Int(0, 359);
      w.box->store().AutoAdvance(o.id, r);
    }
    w.box->OnTimer(animbox::kBoxTimerId);
  }

  // Whom every live object would collide with where it stands: the grid's answer is the scan's.
  void ExpectGridAgrees() {
    for (const auto& o : Objects()) {
      const SpriteObject* byGrid = animbox::FirstOverlap(w.box->store(), *o);
      const SpriteObject* byScan = animbox::FirstOverlapByScan(Objects(), *o);
      ASSERT_EQ(byGrid, byScan) << "object " << o->id << " at " << o->PixelLeft() << ", "
                                << o->PixelTop();
    }
  }

  BoxWindow w;

 private:
  std::mt19937 rng_;
  EventLog log_{w, {kCollided}};
  bool meddling_ = false;
};

TEST(FirstOverlap, TheGridAnswersAsThePlainScanThroughRandomMovesAndHandlers) {
  int collisions = 0;
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Scene s(seed);
    ASSERT_NE(s.w.box, nullptr);
    const int count = s.Int(10, 50);
    for (int i = 0; i < count; ++i) s.AddObject();
    for (int step = 0; step < 150; ++step) {
      if (s.Objects().size() < 4) s.AddObject();
      if (s.Chance(15)) {
        s.TickSome();
      } else {
        s.MoveOne();
      }
      ASSERT_NO_FATAL_FAILURE(s.ExpectGridAgrees());
      for (const auto& o : s.Objects()) collisions += o->advance.lastCollidedId != 0 ? 1 : 0;
      if (::testing::Test::HasFailure()) return;
    }
  }
  // The scenes are dense enough that contacts happen, so the comparison saw some.
  EXPECT_GT(collisions, 100);
}

// Ids found in constant time and positions by layer and rank stay right while objects on
// several layers come and go, the newest last within its layer.
TEST(FirstOverlap, IndexOfFollowsTheListThroughCreationsAndDestructions) {
  Scene s(99);
  ASSERT_NE(s.w.box, nullptr);
  for (int round = 0; round < 200; ++round) {
    if (s.Objects().size() < 5 || s.Chance(60)) {
      s.AddObject();
    } else {
      s.w.box->store().DestroyById(s.AnyObject().id);
    }
    const auto& list = s.Objects();
    for (std::size_t i = 0; i < list.size(); ++i) {
      ASSERT_EQ(s.w.box->store().IndexOf(list[i]->id), static_cast<int>(i));
      ASSERT_EQ(s.Find(list[i]->id), list[i].get());
      if (i > 0) {
        ASSERT_LE(list[i - 1]->layer, list[i]->layer);
      }
    }
  }
  EXPECT_EQ(s.w.box->store().IndexOf(s.w.box->store().nextId()), -1);
  EXPECT_EQ(s.Find(0), nullptr);
}

}  // namespace
