// The composition of a repaint from the layer and the box's objects (see box_compose.h).
#include "animbox/box_compose.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "sprite/pixel.h"

namespace animbox {
namespace {

constexpr std::uint32_t kColourBytes = 0x00FFFFFFu;
// Pixels composed per band: about 64 KiB of target, which stays in the cache while the band's
// objects are blended.
constexpr int kBandPixels = 16 * 1024;

// The object's part inside `clip` (client pixels, left and right those of the area whose left
// edge is areaLeft), or nothing when it draws nothing there.
std::optional<ComposeItem> ItemOf(const SpriteObject& object, std::uint32_t order,
                                  const rt::Rect& clip, std::int32_t areaLeft) {
  if (!object.visible || !object.look.display) return std::nullopt;
  const sprite::SpritePicture& picture = *object.look.display;
  // 64-bit, so positions near the ends of the i32 range cannot overflow.
  const std::int64_t ox = object.PixelLeft();
  const std::int64_t oy = object.PixelTop();
  const std::int64_t left = std::max<std::int64_t>(ox, clip.left);
  const std::int64_t right = std::min<std::int64_t>(ox + picture.width(), clip.right);
  const std::int64_t top = std::max<std::int64_t>(oy, clip.top);
  const std::int64_t bottom = std::min<std::int64_t>(oy + picture.height(), clip.bottom);
  if (left >= right || top >= bottom) return std::nullopt;
  const std::int32_t frameIndex = object.animation.frameIndex;
  const sprite::ConstSpriteView frame = picture.view(frameIndex);
  if (frame.empty()) return std::nullopt;  // no such frame, or one short of pixels
  ComposeItem item;
  item.params = sprite::MakeBlendParams(object.look.alpha, picture.frame(frameIndex).colorKey);
  if (sprite::DrawsNothing(item.params)) return std::nullopt;
  // Everything lies inside the clip or the frame now, so it fits in 32 bits.
  item.top = static_cast<std::int32_t>(top);
  item.bottom = static_cast<std::int32_t>(bottom);
  item.targetLeft = static_cast<std::int32_t>(left - areaLeft);
  item.frameLeft = static_cast<std::int32_t>(left - ox);
  item.width = static_cast<std::int32_t>(right - left);
  item.frameTop = static_cast<std::int32_t>(top - oy);
  item.order = order;
  item.stride = frame.stride();
  item.pixels = frame.Row(0).data();
  const sprite::RowSpans* spans = picture.spans(frameIndex);
  if (spans != nullptr && spans->height() == picture.height() &&
      sprite::CoversEveryDrawnPixel(item.params)) {
    item.spans = spans;
  }
  return item;
}

// Rows [from, to) (client rows inside the item's) of the item blended onto the area's target:
// the spans of each row, or the whole clipped rows, handed to the kernel a batch at a time.
void BlendRows(const sprite::SpriteView& target, std::int32_t areaTop, const ComposeItem& item,
               std::int32_t from, std::int32_t to, sprite::PieceKernel blend) {
  constexpr std::size_t kBatch = 256;
  sprite::RowPiece batch[kBatch];
  std::size_t count = 0;
  const auto flush = [&] {
    blend({batch, count}, item.params);
    // Only a negative alpha copies a source pixel whose transparency byte is not 0; every
    // other outcome keeps the destination's, which the layer gave as 0.
    if (item.params.a < 0) {
      for (std::size_t k = 0; k < count; ++k) {
        for (std::size_t x = 0; x < batch[k].n; ++x) batch[k].dst[x] &= kColourBytes;
      }
    }
    count = 0;
  };
  // The item's fields in locals: the batch is written through pointers the compiler cannot
  // tell apart from the item, which would have it load them again for every row.
  const std::int32_t frameLeft = item.frameLeft;
  const std::int32_t frameRight = frameLeft + item.width;
  const std::int32_t shift = item.targetLeft - frameLeft;  // frame column -> target column
  const std::ptrdiff_t frameStride = item.stride;
  const sprite::RowSpans* const spans = item.spans;
  std::int32_t frameRow = item.frameTop + (from - item.top);
  for (std::int32_t y = from; y < to; ++y, ++frameRow) {
    const std::uint32_t* src = item.pixels + frameRow * frameStride;
    std::uint32_t* dst = target.Row(y - areaTop).data();
    if (spans == nullptr) {
      if (count == kBatch) flush();
      batch[count++] = {dst + (frameLeft + shift), src + frameLeft,
                        static_cast<std::size_t>(frameRight - frameLeft)};
      continue;
    }
    for (const sprite::ColumnSpan& span : spans->Row(frameRow)) {
      if (span.begin >= frameRight) break;
      const std::int32_t b = std::max(span.begin, frameLeft);
      const std::int32_t e = std::min(span.end, frameRight);
      if (b >= e) continue;
      if (count == kBatch) flush();
      batch[count++] = {dst + (b + shift), src + b, static_cast<std::size_t>(e - b)};
    }
  }
  if (count > 0) flush();
}

// The layer row under [left, right) of the area, black where the layer does not reach (or is
// empty). The layer holds no transparency byte, so this is a plain copy, or a plain fill with
// the colour of a layer of one colour (`uniform`: nothing to read).
void CopyLayerRow(std::span<std::uint32_t> dst, int left, int right, int y,
                  const rt::ConstXrgbView& layer, std::optional<std::uint32_t> uniform) {
  int from = left;
  int to = left;
  if (y >= 0 && y < layer.height()) {
    from = std::max(left, 0);
    to = std::min(right, layer.width());
    if (to <= from) from = to = left;  // the row misses the layer: all black
  }
  std::fill(dst.begin(), dst.begin() + (from - left), 0u);
  if (to > from && uniform) {
    std::fill(dst.begin() + (from - left), dst.begin() + (to - left), *uniform);
  } else if (to > from) {
    std::memcpy(dst.data() + (from - left), layer.Row(y).data() + from,
                static_cast<std::size_t>(to - from) * sizeof(std::uint32_t));
  }
  std::fill(dst.begin() + (to - left), dst.end(), 0u);
}

// Where each object that may draw lies (visible, with a display picture), sorted by top edge
// (list order among equal tops); the tallest one's height.
std::int64_t MakeScene(std::span<const std::unique_ptr<SpriteObject>> objects,
                       std::vector<SceneEntry>& scene) {
  scene.clear();
  const auto edge = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  };
  std::int64_t tallest = 0;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const SpriteObject* o = objects[i].get();
    if (o == nullptr || !o->visible || !o->look.display) continue;
    const std::int64_t left = o->PixelLeft(), top = o->PixelTop();
    const SceneEntry e{edge(left), edge(top), edge(left + o->look.display->width()),
                       edge(top + o->look.display->height()), static_cast<std::uint32_t>(i)};
    tallest = std::max<std::int64_t>(tallest, std::int64_t{e.bottom} - e.top);
    scene.push_back(e);
  }
  // Objects that move together mostly keep their order by top: then nothing is sorted.
  const auto byTop = [](const SceneEntry& a, const SceneEntry& b) {
    return a.top != b.top ? a.top < b.top : a.order < b.order;
  };
  if (!std::is_sorted(scene.begin(), scene.end(), byTop)) {
    std::sort(scene.begin(), scene.end(), byTop);
  }
  return tallest;
}

}  // namespace

// The area's objects into scratch.items_, sorted by top (list order among equal tops);
// false when memory for the lists cannot be had.
bool CollectItems(const rt::Rect& area, std::span<const std::unique_ptr<SpriteObject>> objects,
                  std::uint64_t sceneKey, ComposeScratch& scratch) {
  std::vector<ComposeItem>& items = scratch.items_;
  items.clear();
  scratch.active_.clear();
  scratch.merged_.clear();
  try {
    if (sceneKey == 0 || sceneKey != scratch.sceneKey_) {
      scratch.sceneKey_ = 0;  // until the scene is whole
      scratch.sceneTallest_ = MakeScene(objects, scratch.scene_);
      scratch.sceneKey_ = sceneKey;
    }
    // Only objects whose top lies less than the tallest height above the area, and not below
    // it, can reach into it.
    const std::vector<SceneEntry>& scene = scratch.scene_;
    const std::int64_t highest = std::int64_t{area.top} - scratch.sceneTallest_;
    const auto first = std::partition_point(scene.begin(), scene.end(), [&](const SceneEntry& e) {
      return e.top <= highest;
    });
    const auto last = std::partition_point(first, scene.end(), [&](const SceneEntry& e) {
      return e.top < area.bottom;
    });
    for (auto it = first; it != last; ++it) {
      const SceneEntry& e = *it;
      if (e.left >= area.right || e.right <= area.left || e.bottom <= area.top) continue;
      if (const std::optional<ComposeItem> item = ItemOf(*objects[e.order], e.order, area, area.left)) {
        items.push_back(*item);
      }
    }
    scratch.active_.reserve(items.size());
    scratch.merged_.reserve(items.size());
  } catch (const std::bad_alloc&) {
    scratch.sceneKey_ = 0;
    return false;
  }
  const auto byTop = [](const ComposeItem& a, const ComposeItem& b) {
    return a.top != b.top ? a.top < b.top : a.order < b.order;
  };
  if (!std::is_sorted(items.begin(), items.end(), byTop)) std::sort(items.begin(), items.end(), byTop);
  return true;
}

void ComposeArea(const rt::XrgbView& target, const rt::Rect& area, const BackgroundLayer& layer,
                 std::span<const std::unique_ptr<SpriteObject>> objects,
                 ComposeScratch& scratch, std::uint64_t sceneKey) {
  if (area.empty() || target.width() < area.width() || target.height() < area.height()) return;
  const rt::ConstXrgbView under = layer.view();
  // Objects are blended onto the framebuffer's pixels as onto sprite pixels of transparency
  // byte 0, which the layer copy gives every one of them.
  const sprite::SpriteView onto = rt::ReadAs<sprite::TransparencyByte>(
      target.Sub(rt::Rect::FromSize(0, 0, area.width(), area.height())));
  const sprite::PieceKernel blend = sprite::BestPieceKernel();
  std::vector<ComposeItem>& items = scratch.items_;
  std::vector<std::uint32_t>& active = scratch.active_;
  std::vector<std::uint32_t>& merged = scratch.merged_;
  const bool listed = CollectItems(area, objects, sceneKey, scratch);
  const auto byOrder = [&items](std::uint32_t a, std::uint32_t b) {
    return items[a].order < items[b].order;
  };
  std::size_t next = 0;  // the first item not yet in the window

  const int bandRows = std::max(1, kBandPixels / area.width());
  for (int bandTop = area.top; bandTop < area.bottom; bandTop += bandRows) {
    const rt::Rect band{area.left, bandTop, area.right, std::min(area.bottom, bandTop + bandRows)};
    for (int y = band.top; y < band.bottom; ++y) {
      CopyLayerRow(target.Row(y - area.top), area.left, area.right, y, under, layer.uniform());
    }
    if (!listed) {
      for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]) continue;
        if (const std::optional<ComposeItem> item =
                ItemOf(*objects[i], static_cast<std::uint32_t>(i), band, area.left)) {
          BlendRows(onto, area.top, *item, item->top, item->bottom, blend);
        }
      }
      continue;
    }
    // The window: objects that ended above this band leave, those that start in it join, and
    // the whole stays in list order. The lists were reserved for every item, so nothing here
    // allocates.
    std::erase_if(active, [&](std::uint32_t i) { return items[i].bottom <= band.top; });
    const std::size_t joined = active.size();
    for (; next < items.size() && items[next].top < band.bottom; ++next) {
      if (items[next].bottom > band.top) active.push_back(static_cast<std::uint32_t>(next));
    }
    if (active.size() > joined) {
      std::sort(active.begin() + static_cast<std::ptrdiff_t>(joined), active.end(), byOrder);
      if (joined > 0) {
        merged.clear();
        std::merge(active.begin(), active.begin() + static_cast<std::ptrdiff_t>(joined),
                   active.begin() + static_cast<std::ptrdiff_t>(joined), active.end(),
                   std::back_inserter(merged), byOrder);
        active.swap(merged);
      }
    }
    for (const std::uint32_t i : active) {
      const ComposeItem& item = items[i];
      BlendRows(onto, area.top, item, std::max(item.top, band.top),
                std::min(item.bottom, band.bottom), blend);
    }
  }
}

void ComposeArea(const rt::XrgbView& target, const rt::Rect& area, const BackgroundLayer& layer,
                 std::span<const std::unique_ptr<SpriteObject>> objects) {
  ComposeScratch scratch;
  ComposeArea(target, area, layer, objects, scratch);
}

}  // namespace animbox
