// StretchSmooth: the separable smoothing filter that scales the background picture.
//
// Each axis gets a table of taps (source index, weight) per output index; the picture is then
// filtered row by row horizontally and the filtered rows are combined vertically. Only the two
// most recent filtered source rows are kept, because the taps of successive output rows never
// go back further than that, so memory stays a few rows however large the picture. A large
// layer is made in bands of rows by up to four threads, each with its own few rows.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

#include "animbox/box_background.h"
#include "runtime/base/limits.h"

namespace animbox {
namespace {

// Red, green, blue and a lane left at 0: alpha is gone once drawn over the fill, and four
// lanes let the compiler work on a whole pixel at once.
constexpr int kChannels = 4;
constexpr int kColours = 3;
constexpr std::array<int, kColours> kShifts = {16, 8, 0};
// Layers of at least this many pixels a band are split into bands made by threads of their
// own, at most kMaxBands of them (and no more than the machine has cores).
constexpr std::size_t kPixelsPerBand = 128 * 1024;
constexpr std::size_t kMaxBands = 4;

// The taps of one axis scaled from `from` to `to` pixels: output i reads the sources
// first[i] .. first[i] + count[i] - 1 with weights[offset[i] ..].
struct AxisFilter {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<std::size_t> offset;
  std::vector<float> weights;

  void Add(int source, double weight) {
    if (count.back() == 0) first.back() = source;
    ++count.back();
    weights.push_back(static_cast<float>(weight));
  }
  void Start() {
    first.push_back(0);
    count.push_back(0);
    offset.push_back(weights.size());
  }
};

// Shrinking (and 1:1): output i covers the source span [i * from / to, (i + 1) * from / to);
// in units of 1 / to source pixel that is [i * from, (i + 1) * from), and source j covers
// [j * to, (j + 1) * to), so every overlap is an exact integer.
AxisFilter AreaFilter(int from, int to) {
  AxisFilter f;
  for (std::int64_t i = 0; i < to; ++i) {
    f.Start();
    const std::int64_t lo = i * from;
    const std::int64_t hi = lo + from;
    for (std::int64_t j = lo / to; j * to < hi; ++j) {
      const std::int64_t overlap = std::min(hi, (j + 1) * to) - std::max(lo, j * to);
      f.Add(static_cast<int>(j), static_cast<double>(overlap) / static_cast<double>(from));
    }
  }
  return f;
}

// Growing: pixel centres line up ((i + 0.5) * from / to - 0.5), two neighbours mix linearly,
// and beyond the outermost centres the edge pixel stands alone.
AxisFilter BilinearFilter(int from, int to) {
  AxisFilter f;
  for (int i = 0; i < to; ++i) {
    f.Start();
    const double pos = (i + 0.5) * from / to - 0.5;
    if (pos <= 0) {
      f.Add(0, 1.0);
    } else if (pos >= from - 1) {
      f.Add(from - 1, 1.0);
    } else {
      const int j = static_cast<int>(pos);
      const double t = pos - j;
      f.Add(j, 1.0 - t);
      f.Add(j + 1, t);
    }
  }
  return f;
}

AxisFilter MakeFilter(int from, int to) {
  return to <= from ? AreaFilter(from, to) : BilinearFilter(from, to);
}

// Source rows drawn over the fill and filtered horizontally, the two most recent kept.
class FilteredRows {
 public:
  FilteredRows(const rt::ConstArgbView& picture, const AxisFilter& horizontal, int outWidth,
               std::uint32_t fill)
      : picture_(picture), horizontal_(horizontal), outWidth_(outWidth) {
    for (int c = 0; c < kColours; ++c) fill_[c] = static_cast<float>((fill >> kShifts[c]) & 0xFF);
    over_.resize(static_cast<std::size_t>(picture.width()) * kChannels);
    for (Slot& s : slots_) s.values.resize(static_cast<std::size_t>(outWidth) * kChannels);
  }

  // Row y of the horizontally filtered picture: outWidth * kChannels values.
  const std::vector<float>& Row(int y) {
    for (const Slot& s : slots_) {
      if (s.row == y) return s.values;
    }
    // The taps only move forward, so the older row is the one no longer needed.
    Slot& s = slots_[0].row < slots_[1].row ? slots_[0] : slots_[1];
    s.row = y;
    Filter(y, s.values);
    return s.values;
  }

 private:
  struct Slot {
    int row = -1;
    std::vector<float> values;
  };

  void Filter(int y, std::vector<float>& out) {
    float* over = over_.data();
    for (const std::uint32_t p : picture_.Row(y)) {
      const std::uint32_t alpha = p >> 24;
      over[0] = static_cast<float>((p >> 16) & 0xFF);
      over[1] = static_cast<float>((p >> 8) & 0xFF);
      over[2] = static_cast<float>(p & 0xFF);
      if (alpha != 255) {  // an opaque pixel, as every JPEG pixel, is the colour itself
        const float a = static_cast<float>(alpha) * (1.0f / 255.0f);
        for (int c = 0; c < kColours; ++c) over[c] = over[c] * a + fill_[c] * (1.0f - a);
      }
      over += kChannels;
    }
    for (int i = 0; i < outWidth_; ++i) {
      float acc[kChannels] = {};
      const float* w = horizontal_.weights.data() + horizontal_.offset[i];
      const float* s = over_.data() + static_cast<std::size_t>(horizontal_.first[i]) * kChannels;
      for (int k = 0; k < horizontal_.count[i]; ++k, s += kChannels) {
        for (int c = 0; c < kChannels; ++c) acc[c] += w[k] * s[c];
      }
      for (int c = 0; c < kChannels; ++c) out[static_cast<std::size_t>(i) * kChannels + c] = acc[c];
    }
  }

  rt::ConstArgbView picture_;
  const AxisFilter& horizontal_;
  int outWidth_;
  float fill_[kColours] = {};
  std::vector<float> over_;
  std::array<Slot, 2> slots_;
};

// acc += weight * row over n values (a multiple of kChannels), one pixel's lanes at a time.
void AddWeighted(float* __restrict acc, const float* __restrict row, float weight, std::size_t n) {
  for (std::size_t i = 0; i < n; i += kChannels) {
    acc[i] += weight * row[i];
    acc[i + 1] += weight * row[i + 1];
    acc[i + 2] += weight * row[i + 2];
    acc[i + 3] += weight * row[i + 3];
  }
}

std::uint32_t ToByte(float v) {
  return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v + 0.5f), 0, 255));
}

}  // namespace

std::vector<std::uint32_t> StretchSmooth(const rt::ConstArgbView& picture, int w, int h,
                                         std::uint32_t fill, int threads) {
  const auto sideFits = [](int side) { return side <= kMaxSmoothStretchSide; };
  if (!rt::PictureSizeAllowed(w, h) || picture.empty() ||
      !rt::PictureSizeAllowed(picture.width(), picture.height()) || !sideFits(w) ||
      !sideFits(h) || !sideFits(picture.width()) || !sideFits(picture.height())) {
    return {};
  }
  const AxisFilter horizontal = MakeFilter(picture.width(), w);
  const AxisFilter vertical = MakeFilter(picture.height(), h);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
  // Output rows y0 .. y1 - 1. Each row depends only on the filters and the picture, so bands of
  // rows may be made apart, each with source rows of its own, and give the same pixels.
  const auto band = [&](int y0, int y1) {
    FilteredRows rows(picture, horizontal, w, fill);
    std::vector<float> acc(static_cast<std::size_t>(w) * kChannels);
    for (int y = y0; y < y1; ++y) {
      std::fill(acc.begin(), acc.end(), 0.0f);
      for (int k = 0; k < vertical.count[y]; ++k) {
        const float weight = vertical.weights[vertical.offset[y] + k];
        AddWeighted(acc.data(), rows.Row(vertical.first[y] + k).data(), weight, acc.size());
      }
      std::uint32_t* dst = out.data() + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        const float* v = acc.data() + static_cast<std::size_t>(x) * kChannels;
        dst[x] = (ToByte(v[0]) << 16) | (ToByte(v[1]) << 8) | ToByte(v[2]);
      }
    }
  };
  // A large layer (the game's field) is made by a few threads at once, band by band.
  const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t wanted = threads > 0 ? static_cast<std::size_t>(threads)
                                         : std::min({pixels / kPixelsPerBand, kMaxBands, cores});
  const int bands = static_cast<int>(std::clamp<std::size_t>(wanted, 1, static_cast<std::size_t>(h)));
  std::vector<std::future<void>> others;  // destroyed (so waited for) before what they use
  for (int b = 1; b < bands; ++b) {
    const int y0 = static_cast<int>(static_cast<std::int64_t>(h) * b / bands);
    const int y1 = static_cast<int>(static_cast<std::int64_t>(h) * (b + 1) / bands);
    try {
      others.push_back(std::async(std::launch::async, band, y0, y1));
    } catch (const std::system_error&) {
      band(y0, y1);  // no thread to spare: made here
    }
  }
  band(0, static_cast<int>(static_cast<std::int64_t>(h) / bands));
  for (std::future<void>& f : others) f.get();  // a band's failure to allocate comes out here
  return out;
}

}  // namespace animbox
