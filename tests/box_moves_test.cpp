// Moves: the vetoable position events, repaints, the inside and edge tests with their events,
// first-contact collisions and their sound, and handlers that destroy the object or the box.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "box_moves_fixture.h"

namespace {

using animbox::kAllWell;
using animbox::kBoxDestroyed;
using animbox::kObjectDestroyed;
using animbox::ObjectId;
using boxtest::BoxWindow;
using boxtest::EventLog;
using boxtest::Seen;

// Each test puts pictures of known size and solidity into a fresh box, attaches a log, makes one
// or more moves and compares the result, the flags and the raised events with lists written out by
// hand. The pixel sums rest on a client area of 200 x 150, so column 200 and row 150 are the first
// ones outside. Positions in events are whole pixels, while the store keeps reals. Within one move
// the order is changing, changed, edge event, collision. The log is emptied between steps, so each
// step is judged by its own events.
constexpr std::int32_t kChanging = animbox::kObjectPositionChangingEvent;
constexpr std::int32_t kChanged = animbox::kObjectPositionChangedEvent;
constexpr std::int32_t kCollided = animbox::kObjectCollidedEvent;
constexpr std::int32_t kHit = animbox::kObjectHitBoundaryEvent;
constexpr std::int32_t kLeft = animbox::kObjectLeftBoxEvent;
// The list has static storage, so the array behind it lasts for the whole run and any test can
// hand it to a log.
const std::initializer_list<std::int32_t> kMoveEvents = {kChanging, kChanged, kCollided, kHit,
                                                         kLeft};

// The object is looked up again for every move, so tests keep only ids and no pointer that a move
// could leave stale. The result of the lookup is dereferenced at once, so the id must belong to a
// live object.
animbox::CartoonBox::MoveResult Move(BoxWindow& w, ObjectId id, double x, double y) {
  return w.box->MoveObject(*w.box->store().FindObject(id), x, y);
}

// Events of one kind only, for tests that follow the edge or collision events of many steps.
std::vector<Seen> Only(const std::vector<Seen>& all, std::initializer_list<std::int32_t> kinds) {
  std::vector<Seen> out;
  for (const Seen& s : all) {
    for (std::int32_t k : kinds) {
      // The loop goes on after a match, so a kind named twice would copy the event twice. The
      // events keep their logged order.
      if (s.index == k) out.push_back(s);
    }
  }
  return out;
}

TEST(SetPosition, RaisesChangingAndChangedWithTruncatedPixelsAndRepaintsBothAreas) {
  BoxWindow w;
  ASSERT_NE(w.box, nullptr);
  ObjectId id = boxtest::Place(w, 10, 20, boxtest::SolidPicture(5, 5));
  EventLog log(w, kMoveEvents);
  // Placing the object may have marked areas already. Painting now empties the list, so what is
  // found later comes from the move alone.
  w.window->UpdateNow();
  ASSERT_TRUE(w.window->invalidAreas().empty());

  EXPECT_EQ(w.box->SetPosition(*w.box->store().FindObject(id), 40.9, -2.7), kAllWell);
  // Both coordinates are cut toward zero: 40.9 becomes 40 and -2.7 becomes -2, where rounding down
  // would give -3.
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kChanging, {id, 40, -2}}, {kChanged, {id, 40, -2}}}));
  EXPECT_DOUBLE_EQ(w.box->store().FindObject(id)->left, 40.9);
  EXPECT_DOUBLE_EQ(w.box->store().FindObject(id)->top, -2.7);
  // Both the old and the new rectangle are marked, whatever merging the window does.
  const auto covered = [&](int x, int y) {
    for (const rt::Rect& r : w.window->invalidAreas()) {
      if (r.Contains({x, y})) return true;
    }
    return false;
  };
  // The samples are opposite corners. The old square spans columns 10 to 14 and rows 20 to 24. The
  // new one spans columns 40 to 44 and rows -2 to 2, of which only rows 0 to 2 can be seen, so its
  // samples start at row 0.
  EXPECT_TRUE(covered(10, 20) && covered(14, 24)) << "old area";
  EXPECT_TRUE(covered(40, 0) && covered(44, 2)) << "new area";
}

TEST(SetPosition, AStepOntoItsOwnAreaRepaintsOneRectangleOverBoth) {
  BoxWindow w;
  ASSERT_NE(w.box, nullptr);
  ObjectId id = boxtest::Place(w, 10, 20, boxtest::SolidPicture(5, 5));
  w.window->UpdateNow();
  ASSERT_EQ(w.box->SetPosition(*w.box->store().FindObject(id), 12, 23), kAllWell);
  // Window pixels: the control's place plus the client area's inside it.
  const int x = w.box->bounds().left + w.box->clientRect().left;
  const int y = w.box->bounds().top + w.box->clientRect().top;
  // The old square is 10..15 by 20..25 and the new one 12..17 by 23..28, with right and bottom
  // exclusive. They overlap, so a single rectangle from (10, 20) to (17, 28) is expected, not two.
  EXPECT_EQ(w.window->invalidAreas(), (std::vector<rt::Rect>{{x + 10, y + 20, x + 17, y + 28}}));
}

TEST(SetPosition, AnswerOfChangingDecidesTheMove) {
  struct Case {
    const char* what;
    bool answers;
    std::int32_t value;
    bool moves;
  };
  const Case cases[] = {
      {"false forbids", true, 0, false},
      {"true allows", true, 1, true},
      {"no answer allows", false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxWindow w;
    ObjectId id = boxtest::Place(w, 10, 10, boxtest::SolidPicture(4, 4));
    EventLog log(w, kMoveEvents);
    // The log already watches this event through its constructor. The expected list holds one
    // changing entry per move, so this handler has to take the place of the first and not run
    // beside it.
    log.On(kChanging, [&](rt::EventRecord& r) {
      // Leaving here keeps hasReturn as it came, which is the case of a handler that gives no
      // answer.
      if (!c.answers) return;
      r.hasReturn = true;
      r.returnValue = c.value;
    });
    w.window->UpdateNow();
    // At 198.5 the 4-wide picture covers columns 198 to 201, two of them past the edge. An allowed
    // move therefore shows an edge event as well, and a forbidden one must show neither flag nor
    // event.
    const auto m = Move(w, id, 198.5, 10);  // would straddle the right edge
    EXPECT_EQ(m.result, kAllWell);
    EXPECT_EQ(m.flags, c.moves ? animbox::kMoveAtEdge : 0);
    // The getter gives whole pixels, so an allowed move to 198.5 reads back as 198.
    EXPECT_EQ(w.box->store().GetObjectLeft(id), c.moves ? 198 : 10);
    std::vector<Seen> expected{{kChanging, {id, 198, 10}}};
    if (c.moves) {
      expected.push_back({kChanged, {id, 198, 10}});
      // The edge event carries the position before the move, (10, 10), and not the new one. The
      // last argument is a set of side bits, in which 4 is the right side.
      expected.push_back({kHit, {id, 10, 10, 4}});
    }
    EXPECT_EQ(log.Take(), expected);
    EXPECT_EQ(w.window->invalidAreas().empty(), !c.moves) << "a forbidden move repaints nothing";
  }
}

TEST(MoveObject, WithinTheSameWholePixelStoresTheRealsAndRaisesNothing) {
  struct Case {
    double fromX, fromY, toX, toY;
  };
  // The second case crosses zero: 0.3 and -0.5 both cut to 0, so it counts as the same pixel. The
  // third straddles the right edge before and after the move, yet raises no edge event, because an
  // unchanged pixel ends the move before the edge test.
  const Case cases[] = {{10.2, 5.0, 10.9, 5.99}, {0.3, 0.0, -0.5, 0.7}, {199.5, 3.0, 199.1, 3.2}};
  for (const Case& c : cases) {
    BoxWindow w;
    ObjectId id = boxtest::Place(w, c.fromX, c.fromY, boxtest::SolidPicture(4, 4));
    EventLog log(w, kMoveEvents);
    const auto m = Move(w, id, c.toX, c.toY);
    EXPECT_EQ(m.result, kAllWell);
    EXPECT_EQ(m.flags, 0);
    EXPECT_TRUE(log.seen.empty()) << "from " << c.fromX << " to " << c.toX;
    EXPECT_DOUBLE_EQ(w.box->store().FindObject(id)->left, c.toX);
    EXPECT_DOUBLE_EQ(w.box->store().FindObject(id)->top, c.toY);
  }
}

TEST(MoveObject, StraddlingTheRightEdgeReportsEachOldPositionThenLeavesTheBox) {
  // 10 wide, solid only in columns 5..7: columns 8 and 9 are a transparent margin.
  BoxWindow w;
  // At 190 the solid columns 5 to 7 lie at 195 to 197, well inside, so the starting place is not
  // at the edge.
  ObjectId id = boxtest::Place(w, 190, 30, boxtest::Picture(10, 4, [](int x, int) {
                                 return x >= 5 && x <= 7;
                               }));
  EventLog log(w, kMoveEvents);
  struct Step {
    int x;
    int flags;
    std::vector<Seen> events;
  };
  // The solid columns decide, not the picture's width. At 192 they are 197 to 199, still inside.
  // At 193 they are 198 to 200, so one is over the edge. At 195 they are 200 to 202 and no solid
  // pixel is left inside. The edge event repeats on each further straddling step, with the
  // position of the step before.
  const Step steps[] = {
      {191, 0, {}},  // the margin crosses the edge: nothing
      {192, 0, {}},
      {193, animbox::kMoveAtEdge, {{kHit, {id, 192, 30, 4}}}},
      {194, animbox::kMoveAtEdge, {{kHit, {id, 193, 30, 4}}}},
      {195, animbox::kMoveOutside, {{kLeft, {id}}}},
  };
  for (const Step& s : steps) {
    const auto m = Move(w, id, s.x + 0.25, 30);
    EXPECT_EQ(m.result, kAllWell) << "to " << s.x;
    EXPECT_EQ(m.flags, s.flags) << "to " << s.x;
    // Every step also raises the changing and changed events. They are filtered out here, and
    // taking the log empties it for the next step.
    EXPECT_EQ(Only(log.Take(), {kHit, kLeft}), s.events) << "to " << s.x;
  }
}

TEST(MoveObject, CornerExitsReportTheSidesWhoseStripsHoldSolidPixels) {
  // A 4 x 4 picture split into quadrants of 2 x 2; placed 2 pixels over two sides, one quadrant
  // is inside, two lie in the side strips and one in the corner outside both.
  enum : int { kIn = 1, kStripX = 2, kStripY = 4, kCorner = 8 };
  struct Case {
    const char* what;
    int x, y;  // where the picture goes
    int solid;
    int flags;
    int bits;  // -1: ObjectLeftBox instead
  };
  // At (198, 148) columns 198 and 199 and rows 148 and 149 are inside. Solid pixels in the
  // diagonal corner alone count for neither side, so that case reports nothing. With no solid
  // pixel inside, the object is outside even when both strips are filled. The side bits add up: 4
  // for right plus 8 for bottom gives 12.
  const Case cases[] = {
      {"bottom right, right strip", 198, 148, kIn | kStripX, animbox::kMoveAtEdge, 4},
      {"bottom right, bottom strip", 198, 148, kIn | kStripY, animbox::kMoveAtEdge, 8},
      {"bottom right, both strips", 198, 148, kIn | kStripX | kStripY, animbox::kMoveAtEdge, 12},
      {"bottom right, corner only", 198, 148, kIn | kCorner, 0, 0},
      {"bottom right, nothing inside", 198, 148, kStripX | kStripY | kCorner,
       animbox::kMoveOutside, -1},
      {"top left, both strips", -2, -2, kIn | kStripX | kStripY, animbox::kMoveAtEdge, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxWindow w;
    // Quadrant of a pixel, seen from the box: which half lies inside on each axis.
    const bool rightBottom = c.x > 0;
    ObjectId id = boxtest::Place(w, 50, 50, boxtest::Picture(4, 4, [&](int px, int py) {
                                   // At 198 the picture's columns 2 and 3 fall on 200 and 201. At
                                   // -2 it is columns 0 and 1 that fall outside, on -2 and -1, so
                                   // the test is turned round.
                                   const bool outX = rightBottom ? px >= 2 : px < 2;
                                   const bool outY = rightBottom ? py >= 2 : py < 2;
                                   const int q = outX ? (outY ? kCorner : kStripX)
                                                      : (outY ? kStripY : kIn);
                                   return (c.solid & q) != 0;
                                 }));
    EventLog log(w, {kHit, kLeft});
    const auto m = Move(w, id, c.x, c.y);
    EXPECT_EQ(m.flags, c.flags);
    std::vector<Seen> expected;
    // A bits value of 0 passes both conditions and leaves the list empty, which demands that no
    // event is raised.
    if (c.bits > 0) expected.push_back({kHit, {id, 50, 50, c.bits}});
    if (c.bits < 0) expected.push_back({kLeft, {id}});
    EXPECT_EQ(log.Take(), expected);
  }
}

TEST(MoveObject, EdgeTestsLookAtTheFrameShown) {
  // Frame 0 is solid only on the left half, frame 1 only on the right half.
  auto picture = boxtest::Picture(4, 2, [](int x, int) { return x < 2; });
  auto second = boxtest::Picture(4, 2, [](int x, int) { return x >= 2; });
  picture->AppendFrames(second.get());
  BoxWindow w;
  ObjectId id = boxtest::Place(w, 100, 10, std::move(picture));
  EventLog log(w, {kHit, kLeft});
  // The picture reaches column 200 here, but in frame 0 that column is transparent. The solid ones
  // are 197 and 198.
  EXPECT_EQ(Move(w, id, 197, 10).flags, 0) << "frame 0: only the left half, inside";
  w.box->store().FindObject(id)->animation.frameIndex = 1;
  // With frame 0 the solid columns would be 198 and 199, still inside. With frame 1 they are 200
  // and 201, so the flag shows which frame was tested.
  EXPECT_EQ(Move(w, id, 198, 10).flags, animbox::kMoveOutside) << "frame 1 lies outside";
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kLeft, {id}}}));
}

TEST(MoveObject, ObjectWithoutPictureIsInsideWhileItsCornerIs) {
  BoxWindow w;
  ObjectId id = boxtest::Place(w, 10, 10, nullptr);
  EventLog log(w, {kHit, kLeft, kCollided});
  // With no pixels to test, the object counts as the single point at its corner. (199, 149) is the
  // last point inside, and one step to the right is outside with no edge state in between.
  EXPECT_EQ(Move(w, id, 199, 149).flags, 0);
  EXPECT_TRUE(log.seen.empty());
  EXPECT_EQ(Move(w, id, 200, 149).flags, animbox::kMoveOutside);
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kLeft, {id}}}));
}

TEST(MoveObject, EdgesAreThoseOfTheClientAreaInsideTheBorder) {
  BoxWindow w;
  // Style 5, a single line: the client area is 198 x 148.
  w.runtime.SetProperty(boxtest::kBox, 8 + animbox::kBoxBorder, rt::PropertyValue::Int(5));
  // The border takes one pixel from each side, and the positions below depend on that size.
  ASSERT_EQ(w.box->clientSize(), (rt::Size{198, 148}));
  ObjectId id = boxtest::Place(w, 10, 10, boxtest::SolidPicture(4, 4));
  EventLog log(w, {kHit, kLeft});
  // The square ends exactly at 198 and 148, which is still inside. At 195 its last column is 198,
  // the first one outside, and at 198 all four are. In a box without the border, 195 would be
  // inside.
  EXPECT_EQ(Move(w, id, 194, 144).flags, 0);
  EXPECT_EQ(Move(w, id, 195, 144).flags, animbox::kMoveAtEdge);
  EXPECT_EQ(Move(w, id, 198, 144).flags, animbox::kMoveOutside);
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kHit, {id, 194, 144, 4}}, {kLeft, {id}}}));
}

// Templates for collision tests: a 4 x 4 solid square with a layer, a type and the flag.
sprite::CartoonObjectData Collider(std::int32_t layer, std::int32_t type, bool allowed) {
  sprite::CartoonObjectData d;
  // The PNG helper takes 0xAARRGGBB, so opaque is FF in the top byte, while the fixture's own
  // solid pixels carry 00 there.
  d.picture = boxtest::SolidPng(4, 4, 0xFF336699);
  d.layer = layer;
  d.type = type;
  d.CollideAllowed = allowed;
  return d;
}

TEST(MoveObject, CollisionsAreReportedOnFirstContactWithEachObject) {
  BoxWindow w({Collider(0, 1, true), Collider(0, 2, true), Collider(0, 3, true)});
  ASSERT_NE(w.box, nullptr);
  ObjectId a = w.box->CreateObject(w.Template(0), 0, 0, true, {});
  ObjectId b = w.box->CreateObject(w.Template(1), 20, 0, true, {});
  ObjectId c = w.box->CreateObject(w.Template(2), 22, 0, true, {});  // over b's columns 22, 23
  const std::vector<std::uint8_t> bump = {1, 2, 3, 4, 5, 6, 7};
  // The bytes need not be a playable sound, since the test compares only the number of plays and
  // the length of the last one.
  w.box->store().FindObject(a)->sounds.collided = w.box->store().pool().InternBytes(bump);
  EventLog log(w, {kCollided});
  struct Step {
    int x;
    int flags;
    std::vector<Seen> events;
  };
  // Object a is 4 wide, b covers columns 20 to 23 and c covers 22 to 25. At 19 object a reaches 22
  // and touches both, and c counts because it was created later and lies on top. At 21 c is still
  // the topmost contact, so nothing is raised. At 18 only b is left, and the contact passes from c
  // to b. An event needs a contact that differs from the last one, while the flag is set for as
  // long as any overlap lasts.
  const Step steps[] = {
      {10, 0, {}},
      {17, animbox::kMoveCollided, {{kCollided, {a, 10, 0, b}}}},  // column 20 is shared
      {18, animbox::kMoveCollided, {}},                            // the same overlap goes on
      {30, 0, {}},                                                 // free again
      {19, animbox::kMoveCollided, {{kCollided, {a, 30, 0, c}}}},  // both: the topmost counts
      {21, animbox::kMoveCollided, {}},
      {18, animbox::kMoveCollided, {{kCollided, {a, 21, 0, b}}}},  // straight into another
  };
  // The list of plays grows over the whole test, so it is compared with a running total and not
  // with the events of one step.
  std::size_t sounds = 0;
  for (const Step& s : steps) {
    const auto m = Move(w, a, s.x, 0);
    EXPECT_EQ(m.result, kAllWell) << "to " << s.x;
    EXPECT_EQ(m.flags, s.flags) << "to " << s.x;
    EXPECT_EQ(log.Take(), s.events) << "to " << s.x;
    sounds += s.events.size();
    const auto plays = w.plays();
    EXPECT_EQ(plays.size(), sounds) << "the collided sound once per contact, to " << s.x;
    // The first step makes no sound, and reading the last element of an empty list is undefined.
    if (!plays.empty()) {
      EXPECT_EQ(plays.back().bytes, bump.size());
    }
  }
}

// Leaving the box ends the edge test only: objects collide outside it as inside, and a move
// outside with no overlap ends the contact, so the next overlap is a first contact again. An
// edge event does not end the scan either.
TEST(MoveObject, CollisionsAreScannedAtTheEdgeAndOutsideTheBoxToo) {
  BoxWindow w({Collider(0, 1, true), Collider(0, 2, true), Collider(0, 3, true)});
  ObjectId a = w.box->CreateObject(w.Template(0), 0, 0, true, {});
  ObjectId b = w.box->CreateObject(w.Template(1), 300, 0, true, {});  // wholly outside
  ObjectId c = w.box->CreateObject(w.Template(2), 198, 0, true, {});  // across the right edge
  EventLog log(w, {kCollided, kHit, kLeft});
  constexpr int kOutside = animbox::kMoveOutside;
  struct Step {
    int x;
    int flags;
    std::vector<Seen> events;
  };
  // At 298 object a covers 298 to 301 and shares 300 and 301 with b. At 297 it shares only column
  // 300, which is enough. The left event comes with every move that ends outside, not just the
  // first, and it comes before the collision.
  const Step steps[] = {
      {298, kOutside | animbox::kMoveCollided, {{kLeft, {a}}, {kCollided, {a, 0, 0, b}}}},
      {299, kOutside | animbox::kMoveCollided, {{kLeft, {a}}}},  // the same overlap goes on
      {250, kOutside, {{kLeft, {a}}}},
      {297, kOutside | animbox::kMoveCollided, {{kLeft, {a}}, {kCollided, {a, 250, 0, b}}}},
      {199,
       animbox::kMoveAtEdge | animbox::kMoveCollided,
       {{kHit, {a, 297, 0, 4}}, {kCollided, {a, 297, 0, c}}}},
  };
  for (const Step& s : steps) {
    const auto m = Move(w, a, s.x, 0);
    EXPECT_EQ(m.result, kAllWell) << "to " << s.x;
    EXPECT_EQ(m.flags, s.flags) << "to " << s.x;
    EXPECT_EQ(log.Take(), s.events) << "to " << s.x;
  }
}

TEST(MoveObject, CollisionNeedsBothFlagsSameLayerAndDifferentTypes) {
  struct Case {
    const char* what;
    sprite::CartoonObjectData mover, other;
    bool otherVisible;
    bool collides;
  };
  // The first case is the control: it proves that the positions used do overlap, so each refusal
  // below comes from the one property it changes.
  const Case cases[] = {
      {"different types", Collider(0, 1, true), Collider(0, 2, true), true, true},
      {"hidden other still collides", Collider(0, 1, true), Collider(0, 2, true), false, true},
      {"equal types", Collider(0, 1, true), Collider(0, 1, true), true, false},
      {"other on a higher layer", Collider(0, 1, true), Collider(1, 2, true), true, false},
      {"other on a lower layer", Collider(1, 1, true), Collider(0, 2, true), true, false},
      {"mover may not collide", Collider(0, 1, false), Collider(0, 2, true), true, false},
      {"other may not be collided with", Collider(0, 1, true), Collider(0, 2, false), true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxWindow w({c.mover, c.other});
    ObjectId other = w.box->CreateObject(w.Template(1), 20, 20, c.otherVisible, {});
    ObjectId mover = w.box->CreateObject(w.Template(0), 0, 0, true, {});
    EventLog log(w, {kCollided});
    // The mover covers 18 to 21 on both axes and the other starts at 20, so they share 2 x 2
    // pixels.
    const auto m = Move(w, mover, 18, 18);
    EXPECT_EQ(m.flags, c.collides ? animbox::kMoveCollided : 0);
    std::vector<Seen> expected;
    if (c.collides) expected.push_back({kCollided, {mover, 0, 0, other}});
    EXPECT_EQ(log.Take(), expected);
  }
}

TEST(MoveObject, HandlerThatDestroysTheObjectOrTheBoxEndsTheMove) {
  struct Case {
    std::int32_t event;
    int x, y;  // a move that raises it, and a collision after it
    int flags;
  };
  // At (194, 28) the mover lies inside and overlaps the second object in columns 196 and 197, so
  // only the handler's act can keep the later steps from happening. The flags hold what was found
  // before the handler ran: 0 for changing and changed, since both tests come after them.
  const Case cases[] = {
      {kChanging, 194, 28, 0},
      {kChanged, 194, 28, 0},
      {kCollided, 194, 28, animbox::kMoveCollided},
      {kHit, 198, 28, animbox::kMoveAtEdge},
      {kLeft, 300, 28, animbox::kMoveOutside},
  };
  for (const Case& c : cases) {
    for (bool wholeBox : {false, true}) {
      SCOPED_TRACE("event " + std::to_string(c.event) + (wholeBox ? ", box" : ", object"));
      BoxWindow w({Collider(0, 1, true), Collider(0, 2, true)});
      ObjectId mover = w.box->CreateObject(w.Template(0), 10, 10, true, {});
      w.box->CreateObject(w.Template(1), 196, 30, true, {});  // touches the right edge
      EventLog log(w, kMoveEvents);
      // The pointer is copied so that the handler and the checks reach the box directly. After the
      // window has closed it must not be used, which is why the last check runs only when the
      // object alone was destroyed.
      animbox::CartoonBox* box = w.box;
      log.On(c.event, [&](rt::EventRecord& r) {
        if (wholeBox) {
          w.window->Close();
        } else {
          // Each of the five events passes the moved object's id as its first argument, so one
          // handler serves them all.
          box->store().DestroyById(r.args[0]);
        }
      });
      const auto m = box->MoveObject(*box->store().FindObject(mover), c.x, c.y);
      EXPECT_EQ(m.result, wholeBox ? kBoxDestroyed : kObjectDestroyed);
      EXPECT_EQ(m.flags, c.flags);
      ASSERT_FALSE(log.seen.empty());
      EXPECT_EQ(log.seen.back().index, c.event) << "nothing is raised after it";
      if (!wholeBox) {
        EXPECT_EQ(box->store().FindObject(mover), nullptr);
      }
    }
  }
}

}  // namespace
