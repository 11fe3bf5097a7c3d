// The animation box's picture pool: content sharing, reference counts, ownership; and ByteBuffer.
#include "animbox/picture_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animbox/byte_buffer.h"

namespace animbox {
namespace {

using sprite::SpriteFrame;
using sprite::SpritePicture;

// A small multi-frame picture whose pixels depend on `seed`, so that equal seeds mean equal
// content.
SpritePicture MakePicture(int width, int height, int frames, std::uint32_t seed = 1) {
  std::vector<SpriteFrame> list;
  for (int f = 0; f < frames; ++f) {
    SpriteFrame frame;
    frame.colorKey = sprite::kNoColorKey;
    frame.delayMs = 10;
    for (int i = 0; i < width * height; ++i)
      frame.pixels.push_back(seed * 2654435761u + static_cast<std::uint32_t>(f * 1000 + i));
    list.push_back(std::move(frame));
  }
  return SpritePicture(width, height, std::move(list));
}

std::unique_ptr<SpritePicture> Owned(SpritePicture picture) {
  return std::make_unique<SpritePicture>(std::move(picture));
}

TEST(PicturePool, InterningACopySharesEveryEqualPicture) {
  PicturePool pool;
  const SpritePicture original = MakePicture(3, 2, 2);
  PictureRef pooled = pool.Intern(original);
  ASSERT_NE(pooled.get(), nullptr);
  EXPECT_NE(pooled.get(), &original) << "a picture interned without taking is copied";
  EXPECT_TRUE(pooled->SameAs(&original));
  EXPECT_EQ(pool.RefCount(pooled.get()), 1);

  PictureRef again = pool.Intern(original);         // equal content again
  const SpritePicture twin = MakePicture(3, 2, 2);  // another instance, same content
  PictureRef twinRef = pool.Intern(twin);
  PictureRef itself = pool.Intern(*pooled);  // the pooled instance itself
  for (const PictureRef* ref : {&again, &twinRef, &itself}) EXPECT_EQ(ref->get(), pooled.get());
  EXPECT_EQ(pool.RefCount(pooled.get()), 4);
  EXPECT_EQ(pool.entryCount(), 1u);
}

TEST(PicturePool, AnyDifferenceInContentMakesANewEntry) {
  struct Case {
    std::string what;
    std::function<SpritePicture()> make;
  };
  const std::vector<Case> cases = {
      {"one frame's delay",
       [] {
         auto p = MakePicture(3, 2, 2);
         p.frame(1).delayMs = 11;
         return p;
       }},
      {"one frame's key",
       [] {
         auto p = MakePicture(3, 2, 2);
         p.frame(0).colorKey = 0x00FF00;
         return p;
       }},
      {"the last pixel",
       [] {
         auto p = MakePicture(3, 2, 2);
         p.frame(1).pixels.back() ^= 1;
         return p;
       }},
      {"one frame more", [] { return MakePicture(3, 2, 3); }},
      // Same pixel count and the same pixel values, only the shape differs.
      {"width and height swapped", [] { return MakePicture(2, 3, 2); }},
  };
  for (const Case& c : cases) {
    PicturePool pool;
    PictureRef base = pool.Intern(MakePicture(3, 2, 2));
    PictureRef other = pool.Intern(c.make());
    EXPECT_NE(other.get(), base.get()) << c.what;
    EXPECT_EQ(pool.entryCount(), 2u) << c.what;
    EXPECT_EQ(pool.RefCount(base.get()), 1) << c.what;
    EXPECT_EQ(pool.RefCount(other.get()), 1) << c.what;
  }
}

TEST(PicturePool, TakingKeepsTheInstanceOrFreesItOnAMatch) {
  PicturePool pool;
  auto first = Owned(MakePicture(4, 4, 1));
  SpritePicture* raw = first.get();
  PictureRef kept = pool.Intern(std::move(first));
  EXPECT_EQ(kept.get(), raw) << "no match: the pool keeps the very instance";
  EXPECT_EQ(pool.RefCount(raw), 1);

  // A match: the pooled picture is shared and the given one freed (LeakSanitizer would see it).
  PictureRef matched = pool.Intern(Owned(MakePicture(4, 4, 1)));
  EXPECT_EQ(matched.get(), raw);
  EXPECT_EQ(pool.RefCount(raw), 2);

  // Handing the pool its own picture again must not free it.
  PictureRef own = pool.Intern(std::unique_ptr<SpritePicture>(raw));
  EXPECT_EQ(own.get(), raw);
  EXPECT_EQ(pool.RefCount(raw), 3);
  EXPECT_EQ(pool.entryCount(), 1u);
  EXPECT_EQ(raw->width(), 4);  // still alive
}

TEST(PicturePool, SearchesInOrderSoAGrownPictureResolvesToTheFirstEqualEntry) {
  // The birds' case: a second source picture grows until it equals the first.
  PicturePool pool;
  PictureRef first = pool.Intern(MakePicture(2, 2, 2));
  PictureRef second = pool.Intern(MakePicture(2, 2, 1));
  ASSERT_NE(first.get(), second.get());
  const SpritePicture lastFrame = [&] {
    SpritePicture p = MakePicture(2, 2, 2);
    return SpritePicture(2, 2, {p.frame(1)});
  }();
  second->AppendFrames(&lastFrame);
  ASSERT_TRUE(second->SameAs(first.get()));

  PictureRef copied = pool.Intern(*second);
  EXPECT_EQ(copied.get(), first.get());
  EXPECT_EQ(pool.RefCount(first.get()), 2);
  EXPECT_EQ(pool.RefCount(second.get()), 1);
  // Even when taking: the pooled second picture is not freed, the first entry gains the reference.
  PictureRef taken = pool.Intern(std::unique_ptr<SpritePicture>(second.get()));
  EXPECT_EQ(taken.get(), first.get());
  EXPECT_EQ(pool.RefCount(first.get()), 3);
  EXPECT_EQ(pool.RefCount(second.get()), 1);
  EXPECT_EQ(second->frameCount(), 2);
}

TEST(PicturePool, EmptyPicturesAndBlocksYieldNothing) {
  const std::vector<std::pair<std::string, SpritePicture>> empties = {
      {"no frames", SpritePicture()},
      {"width 0", SpritePicture(0, 5, {SpriteFrame{}})},
      {"height 0", SpritePicture(5, 0, {SpriteFrame{}})},
      {"sizes but no frames", SpritePicture(5, 5, {})},
  };
  PicturePool pool;
  for (const auto& [what, picture] : empties) {
    EXPECT_FALSE(pool.Intern(picture)) << what;
    EXPECT_FALSE(pool.Intern(Owned(picture))) << what << " (taken, and freed)";
  }
  EXPECT_FALSE(pool.Intern(std::unique_ptr<SpritePicture>()));
  EXPECT_FALSE(pool.InternBytes({}));
  EXPECT_EQ(pool.entryCount(), 0u);
}

TEST(PicturePool, BlocksShareByBytesAndNeverMatchPictures) {
  PicturePool pool;
  const std::vector<std::uint8_t> shot = {1, 2, 3, 4};
  SoundRef block = pool.InternBytes(shot);
  ASSERT_TRUE(block);
  EXPECT_NE(block->data(), shot.data()) << "blocks are copied";
  EXPECT_EQ(*block, shot);
  SoundRef equal = pool.InternBytes(std::vector<std::uint8_t>{1, 2, 3, 4});
  SoundRef itself = pool.InternBytes(*block);
  EXPECT_EQ(equal.get(), block.get());
  EXPECT_EQ(itself.get(), block.get());
  SoundRef prefix = pool.InternBytes(std::vector<std::uint8_t>{1, 2, 3});
  SoundRef oneByte = pool.InternBytes(std::vector<std::uint8_t>{1, 2, 3, 5});
  EXPECT_NE(prefix.get(), block.get());
  EXPECT_NE(oneByte.get(), block.get());
  EXPECT_EQ(pool.RefCount(block.get()), 3);

  // A picture entry is never handed out for a block and the reverse.
  PictureRef picture = pool.Intern(MakePicture(1, 1, 1));
  SoundRef afterPicture = pool.InternBytes(shot);
  EXPECT_NE(static_cast<const void*>(afterPicture.get()), static_cast<const void*>(picture.get()));
  EXPECT_EQ(pool.entryCount(), 4u);
  EXPECT_EQ(pool.heldBytes(), 4u + 3u + 4u + 4u);  // three blocks and one pixel
}

// A pool of 100 bytes: every kind of new entry is refused beyond it (up to it is fine),
// sharing never is, and dropping references makes room again.
TEST(PicturePool, NewEntriesStayWithinTheByteBudget) {
  PicturePool pool(100);
  PictureRef first = pool.Intern(MakePicture(4, 4, 1, 1));  // 64 bytes
  ASSERT_TRUE(first);
  EXPECT_FALSE(pool.Intern(MakePicture(3, 4, 1, 2)));  // 48 more
  EXPECT_FALSE(pool.Intern(Owned(MakePicture(3, 4, 1, 3))));
  EXPECT_FALSE(pool.InternBytes(std::vector<std::uint8_t>(37, 1)));
  EXPECT_EQ(pool.heldBytes(), 64u) << "a refusal keeps nothing";
  EXPECT_EQ(pool.entryCount(), 1u);
  SoundRef block = pool.InternBytes(std::vector<std::uint8_t>(36, 1));  // exactly 100
  ASSERT_TRUE(block);
  EXPECT_EQ(pool.heldBytes(), 100u);
  EXPECT_FALSE(pool.Intern(Owned(MakePicture(1, 1, 1, 5))));  // 4 bytes too many now

  // Equal content is shared at any fill.
  std::vector<PictureRef> shared;
  shared.push_back(pool.Intern(MakePicture(4, 4, 1, 1)));
  shared.push_back(pool.Intern(Owned(MakePicture(4, 4, 1, 1))));
  for (const PictureRef& ref : shared) EXPECT_EQ(ref.get(), first.get());
  SoundRef sharedBlock = pool.InternBytes(std::vector<std::uint8_t>(36, 1));
  EXPECT_EQ(sharedBlock.get(), block.get());
  EXPECT_EQ(pool.RefCount(first.get()), 3);

  shared.clear();
  first.reset();
  EXPECT_EQ(pool.heldBytes(), 36u);
  PictureRef fits = pool.Intern(MakePicture(4, 4, 1, 6));
  EXPECT_TRUE(fits);
  EXPECT_EQ(pool.heldBytes(), 100u);
  fits.reset();
  block.reset();
  sharedBlock.reset();
  EXPECT_EQ(pool.heldBytes(), 0u);
  EXPECT_EQ(PicturePool().byteBudget(), kMaxPoolBytes);
}

// The entry goes when its last reference does, however the references end: destroyed, reset,
// assigned over, or moved away and then dropped. Sharing counts like interning.
TEST(PicturePool, TheLastReferenceToGoFreesTheEntry) {
  PicturePool pool;
  PictureRef picture = pool.Intern(MakePicture(2, 2, 1));
  SoundRef block = pool.InternBytes(std::vector<std::uint8_t>{9});
  ASSERT_EQ(pool.entryCount(), 2u);
  const SpritePicture* raw = picture.get();
  {
    PictureRef scoped = pool.Intern(MakePicture(2, 2, 1));
    PictureRef shared = scoped.Share();
    EXPECT_EQ(shared.get(), raw);
    EXPECT_EQ(pool.RefCount(raw), 3);
  }
  EXPECT_EQ(pool.RefCount(raw), 1);

  PictureRef moved = std::move(picture);
  EXPECT_FALSE(picture) << "a moved-from reference is empty and releases nothing";
  EXPECT_EQ(picture.Share().get(), nullptr);
  EXPECT_EQ(pool.RefCount(raw), 1);
  moved = pool.Intern(MakePicture(3, 3, 1));  // assigned over: the old entry goes
  EXPECT_EQ(pool.RefCount(raw), 0);
  EXPECT_EQ(pool.entryCount(), 2u);
  EXPECT_EQ(pool.RefCount(moved.get()), 1);
  moved.reset();
  moved.reset();  // a second reset releases nothing more
  EXPECT_EQ(pool.RefCount(block.get()), 1);
  block = SoundRef();
  EXPECT_EQ(pool.entryCount(), 0u);
  EXPECT_EQ(pool.heldBytes(), 0u);
}

TEST(PicturePool, PointersStayValidWhileOtherEntriesComeAndGo) {
  PicturePool pool;
  std::vector<PictureRef> pooled;
  for (std::uint32_t seed = 0; seed < 3; ++seed)
    pooled.push_back(pool.Intern(MakePicture(4, 3, 2, seed)));
  const SpritePicture* last = pooled[2].get();
  pooled[1].reset();  // removes the middle entry: the later entry shifts in the table
  std::vector<PictureRef> more;
  for (std::uint32_t seed = 10; seed < 60; ++seed)
    more.push_back(pool.Intern(MakePicture(4, 3, 2, seed)));  // the table grows

  // ASan reports any use of a freed or moved picture here.
  const SpritePicture seed0 = MakePicture(4, 3, 2, 0);
  const SpritePicture seed2 = MakePicture(4, 3, 2, 2);
  EXPECT_TRUE(pooled[0]->SameAs(&seed0));
  EXPECT_TRUE(pooled[2]->SameAs(&seed2));
  PictureRef again = pool.Intern(MakePicture(4, 3, 2, 2));
  EXPECT_EQ(again.get(), last);
  EXPECT_EQ(pool.RefCount(last), 2);

  pooled.clear();
  more.clear();
  again.reset();
  EXPECT_EQ(pool.entryCount(), 0u);
  EXPECT_EQ(pool.RefCount(last), 0);
}

// --- ByteBuffer --------------------------------------------------------------------------------

std::vector<std::uint8_t> Counting(std::size_t n) {
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return out;
}

bool StartsWith(const ByteBuffer& buffer, const std::vector<std::uint8_t>& prefix) {
  return buffer.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), buffer.bytes().begin());
}

TEST(ByteBuffer, GrowingKeepsTheContentsAndZeroesNewBytes) {
  ByteBuffer buffer;
  const auto first = Counting(100);
  buffer.Append(first);
  buffer.Append(Counting(1000));  // beyond the first block
  ASSERT_EQ(buffer.size(), 1100u);
  EXPECT_TRUE(StartsWith(buffer, first));
  EXPECT_EQ(buffer.bytes()[100 + 999], Counting(1000)[999]);

  buffer.Resize(5000);
  EXPECT_EQ(buffer.size(), 5000u);
  EXPECT_TRUE(StartsWith(buffer, first));
  EXPECT_EQ(buffer.bytes()[1099], Counting(1000)[999]);
  for (std::size_t i = 1100; i < 5000; ++i) ASSERT_EQ(buffer.bytes()[i], 0) << "byte " << i;
}

TEST(ByteBuffer, ShrinkingReallocatesOnlyWhenMoreThan256BytesWouldBeFreed) {
  ByteBuffer buffer(Counting(2000));
  const std::size_t capacity = buffer.capacity();
  ASSERT_GE(capacity, 2000u);
  const auto contents = Counting(2000);

  buffer.Resize(capacity - 256);
  EXPECT_EQ(buffer.capacity(), capacity) << "256 bytes unused: the block stays";
  buffer.Resize(capacity - 257);
  EXPECT_EQ(buffer.capacity(), capacity - 257) << "257 bytes unused: a block of the new length";
  EXPECT_TRUE(
      StartsWith(buffer, std::vector<std::uint8_t>(contents.begin(), contents.begin() + 1000)));

  // Growing back within a block never gives memory away.
  buffer.Resize(10);
  const std::size_t small = buffer.capacity();
  buffer.Resize(small);
  EXPECT_EQ(buffer.capacity(), small);

  buffer.Clear();
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.capacity(), 0u);
}

TEST(ByteBuffer, I32sAreLittleEndianAtAnyOffset) {
  ByteBuffer buffer;
  buffer.Append(std::vector<std::uint8_t>{0xAA});  // every value sits at an odd offset
  buffer.AppendI32(0x12345678);
  buffer.AppendI32(-2);
  buffer.AppendI32(INT32_MIN);
  ASSERT_EQ(buffer.size(), 13u);
  EXPECT_EQ(buffer.bytes()[1], 0x78);
  EXPECT_EQ(buffer.bytes()[4], 0x12);
  EXPECT_EQ(buffer.I32At(1), 0x12345678);
  EXPECT_EQ(buffer.I32At(5), -2);
  EXPECT_EQ(buffer.I32At(9), INT32_MIN);
  // Four bytes that do not lie inside the buffer read as 0, whatever the offset.
  for (std::size_t offset : {std::size_t{10}, std::size_t{13}, SIZE_MAX - 1})
    EXPECT_EQ(buffer.I32At(offset), 0);
}

TEST(ByteBuffer, AppendingAndAssigningItsOwnBytes) {
  const auto source = Counting(40);
  ByteBuffer buffer(source);
  buffer.Resize(20);  // room left in the block: the append must not read moved bytes
  buffer.Append(buffer.bytes().subspan(5, 10));
  ASSERT_EQ(buffer.size(), 30u);
  EXPECT_EQ(buffer.bytes()[20], source[5]);
  EXPECT_EQ(buffer.bytes()[29], source[14]);

  ByteBuffer full(Counting(8));
  ASSERT_EQ(full.size(), full.capacity()) << "the fixture needs a full block";
  const std::vector<std::uint8_t> before(full.bytes().begin(), full.bytes().end());
  full.Append(full.bytes());  // the block must grow while the source is itself
  ASSERT_EQ(full.size(), 2 * before.size());
  EXPECT_TRUE(std::equal(before.begin(), before.end(),
                         full.bytes().begin() + static_cast<std::ptrdiff_t>(before.size())));

  buffer.Assign(buffer.bytes().subspan(20, 10));
  EXPECT_EQ(buffer.size(), 10u);
  EXPECT_EQ(buffer, ByteBuffer(std::span(source).subspan(5, 10)));
}

}  // namespace
}  // namespace animbox
