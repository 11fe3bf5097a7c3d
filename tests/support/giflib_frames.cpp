/*
 * Composes a GIF's frames from the images giflib decodes, as a reference for another decoder, and
 * reports how many frames are settled and whether that is the whole answer. The header is checked
 * first, then giflib reads everything from memory; after an error, the cause decides how many
 * images count as whole. These go in file order through one Composer, because the canvas, the area
 * awaiting restoration and the last graphic control carry over from image to image. Composition
 * stops at the first image whose outcome is in doubt, and a note says why.
 */
#include "support/giflib_frames.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/base/limits.h"
#include "sprite/gif_decoder.h"
#include "sprite/pixel.h"

namespace giflib_ref {
namespace {

using sprite::kEmptyPixel;

// giflib reaches this through UserData, so it must live as long as giflib may still read.
struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
};

// giflib's input callback: as many of the n bytes as are left; a short count is its read error.
int ReadBytes(GifFileType* gif, GifByteType* out, int n) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  const std::size_t left = reader->bytes.size() - reader->pos;
  // A negative n counts as 0. Since pos grows only by what was copied, it never passes the end and
  // the subtraction above cannot wrap.
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), left);
  if (count > 0) std::memcpy(out, reader->bytes.data() + reader->pos, count);
  reader->pos += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// A failed read can still hold images in gif, so ok and the pointer have to be checked separately.
struct Slurped {
  GifPtr gif;       // null when DGifOpen refused the header
  int error = 0;    // D_GIF_ERR_* or 0
  bool ok = false;  // DGifSlurp returned GIF_OK
};

Slurped Slurp(std::span<const std::uint8_t> bytes) {
  Reader reader{bytes, 0};
  Slurped out;
  out.gif.reset(DGifOpen(&reader, ReadBytes, &out.error));
  if (!out.gif) return out;
  out.ok = DGifSlurp(out.gif.get()) == GIF_OK;
  // DGifOpen reports its error through an argument, DGifSlurp through the file's own field.
  if (!out.ok) out.error = out.gif->Error;
  out.gif->UserData = nullptr;  // the reader ends here; giflib reads nothing more
  return out;
}

// Low byte first. The caller must make sure that at + 1 lies within bytes.
std::uint16_t U16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The header rules, which need no giflib: false when the block gives no picture.
bool HeaderAccepted(std::span<const std::uint8_t> bytes) {
  // The signature and the screen descriptor take 13 bytes, and at least one more must follow.
  if (bytes.size() <= 13) return false;
  static constexpr std::array<const char*, 2> kSignatures = {"GIF87a", "GIF89a"};
  if (std::none_of(kSignatures.begin(), kSignatures.end(),
                   [&](const char* s) { return std::memcmp(bytes.data(), s, 6) == 0; })) {
    return false;
  }
  // 64 bits, because the product of two 16-bit sizes can exceed a 32-bit int: 65,535 x 65,535 is
  // about 4.29 billion.
  const std::int64_t width = U16(bytes, 6);
  const std::int64_t height = U16(bytes, 8);
  const std::uint8_t flags = bytes[10];
  if ((flags & 0x80) != 0) {
    const std::size_t entries = std::size_t{1} << ((flags & 7) + 1);
    // Something must follow the colour table too: size bits of 7 mean 256 entries, so the file
    // must be longer than 13 + 768 = 781 bytes.
    if (bytes.size() <= 13 + 3 * entries) return false;
  }
  return rt::PictureSizeAllowed(width, height) && width * height <= rt::kMaxGifScreenPixels;
}

// The canvas area kept for a disposed image, cut to the screen.
struct SavedArea {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
};

// Holds the canvas on which images are painted one over another. Transparency and delay stay in
// force for later images that have no graphic control of their own, whereas disposal starts at 0
// for each image.
class Composer {
 public:
  Composer(int width, int height, std::uint32_t keyColor, bool autoKey)
      : width_(width),
        height_(height),
        keyColor_(keyColor),
        autoKey_(autoKey),
        canvas_(static_cast<std::size_t>(width) * height, kEmptyPixel) {}

  // kStop means the frames end before this image by rule. kUnsettled means this image's own frame
  // is in doubt and was not added; kUnsettledAfter means its frame stands but those after it are
  // in doubt.
  enum class Step { kFrame, kStop, kUnsettled, kUnsettledAfter };

  // Composes image i of gif; kFrame and kUnsettledAfter appended a frame. After the last
  // image the canvas is not needed again and becomes that frame's pixels.
  Step Image(const GifFileType& gif, int i, bool last, std::string* note) {
    // The previous image's disposal happens only now: its frame had to show it, and this image
    // must be painted without it.
    Restore();
    const SavedImage& image = gif.SavedImages[i];
    int disposal = 0;
    for (int b = 0; b < image.ExtensionBlockCount; ++b) {
      const ExtensionBlock& block = image.ExtensionBlocks[b];
      switch (block.Function) {
        case GRAPHICS_EXT_FUNC_CODE: {
          GraphicsControlBlock gcb{};
          // A continuation right after the control means that it had more than one sub-block,
          // which is not the plain 4-byte form.
          const bool followed = b + 1 < image.ExtensionBlockCount &&
                                image.ExtensionBlocks[b + 1].Function == CONTINUE_EXT_FUNC_CODE;
          if (block.ByteCount != 4 || followed ||
              DGifExtensionToGCB(static_cast<std::size_t>(block.ByteCount), block.Bytes, &gcb) !=
                  GIF_OK) {
            *note = "graphic control extension of unusual size";
            return Step::kUnsettled;
          }
          // Of several controls before one image, the last one wins.
          disposal = gcb.DisposalMode;
          transparent_ = gcb.TransparentColor != NO_TRANSPARENT_COLOR;
          if (transparent_) transparentIndex_ = gcb.TransparentColor;
          delay_ = gcb.DelayTime;
          break;
        }
        case APPLICATION_EXT_FUNC_CODE:
        case PLAINTEXT_EXT_FUNC_CODE:
          if (block.ByteCount != (block.Function == APPLICATION_EXT_FUNC_CODE ? 11 : 12)) {
            *note = "application or plain text header of unusual size";
            return Step::kUnsettled;
          }
          break;
        case COMMENT_EXT_FUNC_CODE:
        case CONTINUE_EXT_FUNC_CODE:
          break;
        default:
          return Step::kStop;  // an unknown label ends the frames before this image
      }
    }

    const GifImageDesc& desc = image.ImageDesc;
    const ColorMapObject* palette = desc.ColorMap != nullptr ? desc.ColorMap : gif.SColorMap;
    if (palette == nullptr) {
      *note = "image without a colour table";
      return Step::kUnsettled;
    }
    const int colors = std::clamp(palette->ColorCount, 0, 256);
    // Paint looks up the transparent index in the palette to get its colour, so the index must lie
    // inside.
    if (transparent_ && transparentIndex_ >= colors) {
      *note = "transparent index beyond the colour table";
      return Step::kUnsettled;
    }
    const std::size_t count = static_cast<std::size_t>(desc.Width) * desc.Height;
    const std::uint8_t* raster = image.RasterBits;
    // An image without pixels is handled apart, since max_element on an empty range gives nothing
    // to dereference. The whole raster is checked, including parts off the screen.
    const std::uint8_t highest = count == 0 ? 0 : *std::max_element(raster, raster + count);
    if (highest >= colors) {
      *note = "palette index beyond the colour table";
      return Step::kUnsettled;
    }

    Step step = Step::kFrame;
    // Both disposals are treated alike: the area returns to what it was before this image, so it
    // has to be saved before Paint changes it.
    if (disposal == 2 || disposal == 3) {
      if (desc.Left + desc.Width > width_ || desc.Top + desc.Height > height_) {
        *note = "disposed image reaching beyond the screen";
        step = Step::kUnsettledAfter;
      }
      Save(desc.Left, desc.Top, desc.Width, desc.Height);
    }
    Paint(desc, raster, *palette);
    AppendFrame(last);
    return step;
  }

  std::size_t frameBytes() const { return static_cast<std::size_t>(width_) * height_ * 4; }
  std::size_t frameCount() const { return frames_.size(); }

  // Moves the frames out, so it belongs after the last image; without frames the result is a
  // default picture.
  sprite::SpritePicture TakePicture() {
    if (frames_.empty()) return {};
    return sprite::SpritePicture(width_, height_, std::move(frames_));
  }

 private:
  void Restore() {
    if (!saved_) return;
    for (int row = 0; row < saved_->h; ++row) {
      std::copy_n(saved_->pixels.begin() + static_cast<std::ptrdiff_t>(row) * saved_->w, saved_->w,
                  At(saved_->x, saved_->y + row));
    }
    // Dropped once used, or a later image without disposal would have the old area put back over
    // it.
    saved_.reset();
  }

  void Save(int left, int top, int w, int h) {
    SavedArea area;
    area.x = left;
    area.y = top;
    // On a screen 100 wide, an image at 90 that is 20 wide keeps 10 columns; one starting past the
    // edge keeps none.
    area.w = std::max(0, std::min(w, width_ - left));
    area.h = std::max(0, std::min(h, height_ - top));
    area.pixels.resize(static_cast<std::size_t>(area.w) * area.h);
    for (int row = 0; row < area.h; ++row) {
      std::copy_n(At(left, top + row), area.w,
                  area.pixels.begin() + static_cast<std::ptrdiff_t>(row) * area.w);
    }
    saved_ = std::move(area);
  }

  void Paint(const GifImageDesc& desc, const std::uint8_t* raster, const ColorMapObject& palette) {
    // Per index: its opaque pixel, and whether its colour is the transparent one.
    std::array<std::uint32_t, 256> pixel{};
    std::array<bool, 256> keep{};
    const int colors = std::min(palette.ColorCount, 256);
    const auto pixelOf = [&](int index) {
      const GifColorType& c = palette.Colors[index];
      return (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
    };
    for (int i = 0; i < colors; ++i) pixel[i] = pixelOf(i);
    if (transparent_) {
      const std::uint32_t key = pixelOf(transparentIndex_);
      // Transparency goes by colour, not index: if entry 3 is transparent and entry 7 has the same
      // red, green and blue, pixels of both leave the canvas as it was.
      for (int i = 0; i < colors; ++i) keep[i] = pixel[i] == key;
    }
    const int w = std::max(0, std::min(desc.Width, width_ - desc.Left));
    const int h = std::max(0, std::min(desc.Height, height_ - desc.Top));
    for (int row = 0; row < h; ++row) {
      // The source advances by the image's full width even when w was cut at the screen edge;
      // stepping by w would shear the rows.
      const std::uint8_t* src = raster + static_cast<std::size_t>(row) * desc.Width;
      std::uint32_t* dst = &*At(desc.Left, desc.Top + row);
      for (int col = 0; col < w; ++col) {
        if (!keep[src[col]]) dst[col] = pixel[src[col]];
      }
    }
  }

  void AppendFrame(bool last) {
    sprite::SpriteFrame frame;
    // Hundredths of a second become milliseconds, so 7 gives 70, and a delay of 0 becomes 50 ms.
    frame.delayMs = delay_ == 0 ? 50 : delay_ * 10;
    // The automatic key is the top-left pixel after painting, and must be read before the canvas
    // is moved away below.
    frame.colorKey = autoKey_ ? sprite::PixelToColor(canvas_[0]) : keyColor_;
    if (last) {
      frame.pixels = std::move(canvas_);
    } else {
      frame.pixels = canvas_;
    }
    frames_.push_back(std::move(frame));
  }

  // Does no clipping of its own; callers limit their widths and heights to the screen first.
  std::vector<std::uint32_t>::iterator At(int x, int y) {
    return canvas_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + x;
  }

  int width_;
  int height_;
  std::uint32_t keyColor_;
  bool autoKey_;
  std::vector<std::uint32_t> canvas_;
  std::optional<SavedArea> saved_;
  bool transparent_ = false;
  int transparentIndex_ = 0;
  int delay_ = 0;
  std::vector<sprite::SpriteFrame> frames_;
};

}  // namespace

ComposedGif ComposeWithGiflib(std::span<const std::uint8_t> bytes, std::uint32_t keyColor,
                              bool autoKey) {
  ComposedGif out;
  if (!HeaderAccepted(bytes)) {
    // A refused header is a complete answer: no frames, and the comparison then expects no picture
    // at all.
    out.exact = true;
    return out;
  }
  Slurped slurped = Slurp(bytes);
  if (!slurped.gif) {
    out.giflibError = slurped.error;
    out.note = "giflib refused the header";
    return out;
  }
  out.giflibError = slurped.error;
  int usable = slurped.gif->ImageCount;
  bool exact = slurped.ok;
  if (!slurped.ok) {
    // This copy ends with the block, while the second result may live on in slurped. That works
    // because Slurp has finished reading and cleared UserData by then.
    std::vector<std::uint8_t> withTrailer(bytes.begin(), bytes.end());
    withTrailer.push_back(0x3B);
    Slurped again = Slurp(withTrailer);
    if (again.ok && again.gif->ImageCount == slurped.gif->ImageCount) {
      // Only the trailer was missing: every image giflib read is whole.
      slurped = std::move(again);
      exact = true;
    } else if (slurped.error == D_GIF_ERR_WRONG_RECORD) {
      // An unknown block byte between records: the images before it are whole, and the
      // rules stop there too.
      exact = true;
    } else {
      // The failing image was counted with a partial raster: keep only the ones before it.
      usable = std::max(0, usable - 1);
      out.note = "giflib failed with error " + std::to_string(slurped.error);
    }
  }

  const GifFileType& gif = *slurped.gif;
  Composer composer(gif.SWidth, gif.SHeight, keyColor, autoKey);
  for (int i = 0; i < usable; ++i) {
    const std::size_t frameBytes = composer.frameBytes() + sprite::kGifFrameRecordBytes;
    // Counts the frame about to be made, so composition stops before going over the budget. A 100
    // x 50 frame counts as 20,000 pixel bytes plus the fixed record size.
    if ((composer.frameCount() + 1) * frameBytes > sprite::GifFrameBudget(bytes.size(), frameBytes)) {
      exact = false;
      out.note = "frames beyond the frame byte limit";
      break;
    }
    const Composer::Step step = composer.Image(gif, i, i + 1 == usable, &out.note);
    // Leaves exact as it was, because ending at an unknown label is a settled outcome.
    if (step == Composer::Step::kStop) break;
    if (step == Composer::Step::kUnsettled || step == Composer::Step::kUnsettledAfter) {
      exact = false;
      break;
    }
  }
  out.picture = composer.TakePicture();
  out.settledFrames = out.picture.frameCount();
  out.exact = exact;
  return out;
}

}  // namespace giflib_ref
