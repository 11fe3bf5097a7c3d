#include "sprite/gif_decoder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "sprite/gif_blocks.h"
#include "sprite/gif_canvas.h"
#include "sprite/gif_lzw.h"
#include "sprite/pixel.h"

namespace sprite {
namespace {

constexpr std::size_t kHeaderBytes = 13;
constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImageDescriptor = 0x2C;
constexpr std::uint8_t kTrailerByte = 0x3B;
constexpr std::uint8_t kGraphicControl = 0xF9;
constexpr std::uint8_t kComment = 0xFE;
constexpr std::uint8_t kPlainText = 0x01;
constexpr std::uint8_t kApplication = 0xFF;

// Bytes of a colour table announced by flag bits 0-2.
std::size_t TableBytes(std::uint8_t flags) { return 3 * (std::size_t{2} << (flags & 7)); }

// Values of the last graphic control extension, and the disposal of the image it precedes.
struct Control {
  int disposal = 0;
  bool transparent = false;
  int transparentIndex = 0;
  int delay = 0;
};

// Where ReadToImage stopped, when it was not refused.
enum class Next { kImage, kTrailer };

// Why a block byte stops the reading before it can name an image.
rt::Refusal StopAt(std::optional<std::uint8_t> block) {
  return block ? rt::Refusal::kGifUnknownBlock : rt::Refusal::kGifDataEnded;
}

// Reads extensions until an image descriptor's introducer, keeping the graphic control values;
// the trailer or the reason at anything else that stops the reading.
rt::Decoded<Next> ReadToImage(gif::StreamReader& reader, Control& control) {
  constexpr rt::Refusal kPastEnd = rt::Refusal::kGifBlockPastEnd;
  for (;;) {
    const std::optional<std::uint8_t> block = reader.Byte();
    if (block == kImageDescriptor) return Next::kImage;
    if (block == kTrailerByte) return Next::kTrailer;
    if (block != kExtension) return StopAt(block);
    const std::optional<std::uint8_t> label = reader.Byte();
    if (!label) return kPastEnd;
    switch (*label) {
      case kGraphicControl: {
        // Size byte, flags, delay, transparent index, terminator: read where they stand.
        const auto body = reader.Take(6);
        if (!body) return kPastEnd;
        control.disposal = ((*body)[1] >> 2) & 7;
        control.transparent = ((*body)[1] & 1) != 0;
        control.delay = (*body)[2] | ((*body)[3] << 8);
        control.transparentIndex = (*body)[4];
        break;
      }
      case kComment:
        if (!reader.SkipSubBlocks()) return kPastEnd;
        break;
      case kPlainText:
        if (!reader.Take(13) || !reader.SkipSubBlocks()) return kPastEnd;
        break;
      case kApplication:
        if (!reader.Take(12) || !reader.SkipSubBlocks()) return kPastEnd;
        break;
      default:
        return rt::Refusal::kGifUnknownExtension;
    }
  }
}

// Steps over one image after its introducer without decoding it: the descriptor, the local
// colour table, the minimum code size and the data sub-blocks. False when any of them is cut.
bool SkipImage(gif::StreamReader& reader) {
  const auto descriptor = reader.Take(9);  // left, top, width, height, flags
  if (!descriptor) return false;
  const std::uint8_t flags = (*descriptor)[8];
  if ((flags & 0x80) != 0 && !reader.Take(TableBytes(flags))) return false;
  return reader.Byte() && reader.SkipSubBlocks();
}

class Decoder {
 public:
  Decoder(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> globalTable,
          std::size_t dataStart, int width, int height, std::uint32_t keyColor, bool autoKey,
          const GifLimits& limits)
      : reader_(bytes, dataStart),
        globalTable_(globalTable),
        width_(width),
        height_(height),
        keyColor_(keyColor),
        autoKey_(autoKey),
        limits_(limits) {}

  rt::Decoded<SpritePicture> Run(GifDecodeReport* report) {
    while (NextImage()) {
    }
    if (report != nullptr) {
      report->stoppedBy = stop_;
      if (stop_ == rt::Refusal::kGifFrameBudget) report->imagesBeyondBudget = ImagesLeft();
    }
    // The last frame takes the canvas itself.
    if (pending_) {
      pending_->pixels = canvas_.TakePixels();
      frames_.push_back(std::move(*pending_));
    }
    if (frames_.empty()) return stop_.value_or(rt::Refusal::kGifNoImage);
    return SpritePicture(width_, height_, std::move(frames_));
  }

 private:
  // The image the budget stopped at (its introducer is read) and every later one.
  std::size_t ImagesLeft() {
    Control ignored = control_;
    std::size_t images = 1;
    while (SkipImage(reader_)) {
      const rt::Decoded<Next> next = ReadToImage(reader_, ignored);
      if (!next || *next != Next::kImage) break;
      ++images;
    }
    return images;
  }

  // Ends the reading for the reason given; false, for the step that stops to return.
  bool Stop(rt::Refusal why) {
    stop_ = why;
    return false;
  }

  // One round: blocks read up to an image, the image decoded, the previous frame taken from
  // the canvas and its image disposed of, the image painted. False when reading stops.
  bool NextImage() {
    if (dataPastEnd_) return Stop(rt::Refusal::kGifBlockPastEnd);
    control_.disposal = 0;
    const rt::Decoded<Next> next = ReadToImage(reader_, control_);
    if (!next) return Stop(next.refusal());
    if (*next == Next::kTrailer) return false;
    const std::size_t frameBytes =
        static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4 +
        kGifFrameRecordBytes;
    const std::size_t budget = GifFrameBudget(reader_.bytes().size(), frameBytes, limits_);
    const std::size_t made = frames_.size() + (pending_ ? 1 : 0);
    if (made + 1 > budget / frameBytes) return Stop(rt::Refusal::kGifFrameBudget);
    if (!PaintImage()) return false;
    SpriteFrame frame;
    frame.delayMs = control_.delay == 0 ? 50 : control_.delay * 10;
    frame.colorKey = autoKey_ ? PixelToColor(canvas_.pixels()[0]) : keyColor_;
    pending_ = std::move(frame);
    return true;
  }

  // Called once the next image has decoded: the frame before it is copied from the canvas
  // (nothing looks at the canvas between images, so this waits until another image is there
  // to paint, and the last frame needs no copy), and that image is disposed of.
  void SettlePrevious() {
    if (!pending_) return;
    pending_->pixels = canvas_.Snapshot();
    frames_.push_back(std::move(*pending_));
    pending_.reset();
    canvas_.RestoreSaved();
  }

  // Reads one image after its introducer and paints it; false (with the reason kept) when it
  // fails.
  bool PaintImage() {
    constexpr rt::Refusal kCut = rt::Refusal::kGifImageCut;
    const std::optional<int> left = reader_.U16(), top = reader_.U16(), width = reader_.U16(),
                             height = reader_.U16();
    const std::optional<std::uint8_t> flags = reader_.Byte();
    if (!left || !top || !width || !height || !flags) return Stop(kCut);
    std::span<const std::uint8_t> table = globalTable_;
    if (*flags & 0x80) {
      const auto local = reader_.Take(TableBytes(*flags));
      if (!local) return Stop(kCut);
      table = *local;
    }
    const std::optional<std::uint8_t> minCodeSize = reader_.Byte();
    if (!minCodeSize) return Stop(kCut);

    // No screen allowed is that large, and the index buffer must stay bounded.
    const std::size_t pixelCount =
        static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height);
    if (static_cast<std::int64_t>(pixelCount) > limits_.maxScreenPixels) {
      return Stop(rt::Refusal::kGifImageTooLarge);
    }
    if (indicesSize_ < pixelCount + gif::kLzwSlack) {
      // Not cleared: the decoder writes every index it reports before anything reads it.
      indicesSize_ = pixelCount + gif::kLzwSlack;
      indices_.reset(new std::uint8_t[indicesSize_]);
    }
    const std::span<std::uint8_t> indices(indices_.get(), indicesSize_);

    gif::ImageData& data = codes_;
    gif::GatherSubBlocks(reader_, data);
    const gif::LzwResult result = gif::DecodeLzw(data.codes, *minCodeSize, indices, pixelCount);
    if (result.outcome == gif::LzwOutcome::kFailed) return Stop(result.refusal);
    // After the end code, or where the codes ran out, the rest of the image's sub-blocks is
    // stepped over to their terminator: bytes an encoder left after the end code are padding.
    reader_.Seek(data.after);
    dataPastEnd_ = data.pastEnd;

    SettlePrevious();
    const rt::Rect area = rt::Rect::FromSize(*left, *top, *width, *height);
    if (control_.disposal == 2 || control_.disposal == 3) canvas_.SaveArea(area);
    const gif::PixelTable pixels = gif::MakePixelTable(
        table, control_.transparent ? std::optional<int>(control_.transparentIndex) : std::nullopt);
    canvas_.Paint({indices.first(result.decoded), area, (*flags & 0x40) != 0}, pixels);
    return true;
  }

  gif::StreamReader reader_;
  std::span<const std::uint8_t> globalTable_;
  int width_;
  int height_;
  std::uint32_t keyColor_;
  bool autoKey_;
  GifLimits limits_;
  Control control_;
  gif::GifCanvas canvas_{width_, height_};
  std::optional<SpriteFrame> pending_;  // the last image's frame, until its pixels are settled
  // The image being decoded, kept for the next one.
  std::unique_ptr<std::uint8_t[]> indices_;
  std::size_t indicesSize_ = 0;
  gif::ImageData codes_;               // its code bytes, likewise
  std::vector<SpriteFrame> frames_;
  std::optional<rt::Refusal> stop_;  // why reading stopped; nothing at the trailer
  bool dataPastEnd_ = false;  // the last image's data ended in a sub-block cut by the end
};

// The logical screen descriptor and the global colour table.
struct Header {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> globalTable;
  std::size_t dataStart = 0;
};

// The header of a block longer than 13 bytes with a GIF signature and, when it announces one,
// room for its global colour table and more; kGifSignature or kGifHeaderCut otherwise.
rt::Decoded<Header> ReadHeader(std::span<const std::uint8_t> bytes) {
  if (!LooksLikeGif(bytes)) return rt::Refusal::kGifSignature;
  if (bytes.size() <= kHeaderBytes) return rt::Refusal::kGifHeaderCut;
  Header header;
  header.width = bytes[6] | (bytes[7] << 8);
  header.height = bytes[8] | (bytes[9] << 8);
  const std::uint8_t flags = bytes[10];
  if (flags & 0x80) {
    if (bytes.size() <= kHeaderBytes + TableBytes(flags)) return rt::Refusal::kGifHeaderCut;
    header.globalTable = bytes.subspan(kHeaderBytes, TableBytes(flags));
  }
  header.dataStart = kHeaderBytes + header.globalTable.size();
  return header;
}

}  // namespace

bool LooksLikeGif(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 4> kStart{'G', 'I', 'F', '8'};
  return bytes.size() >= 6 && std::equal(kStart.begin(), kStart.end(), bytes.begin()) &&
         (bytes[4] == '7' || bytes[4] == '9') && bytes[5] == 'a';
}

rt::Decoded<SpritePicture> DecodeGif(std::span<const std::uint8_t> bytes, std::uint32_t keyColor,
                                     bool autoKey) {
  return DecodeGif(bytes, keyColor, autoKey, GifLimits{});
}

rt::Decoded<SpritePicture> DecodeGif(std::span<const std::uint8_t> bytes, std::uint32_t keyColor,
                                     bool autoKey, const GifLimits& limits,
                                     GifDecodeReport* report) {
  if (report != nullptr) *report = {};
  const rt::Decoded<Header> header = ReadHeader(bytes);
  if (!header) return header.refusal();
  if (const auto refused = rt::PictureSizeRefusal(header->width, header->height)) return *refused;
  if (std::int64_t{header->width} * header->height > limits.maxScreenPixels) {
    return rt::Refusal::kGifScreenTooLarge;
  }
  try {
    return Decoder(bytes, header->globalTable, header->dataStart, header->width, header->height,
                   keyColor, autoKey, limits)
        .Run(report);
  } catch (const std::bad_alloc&) {
    return rt::Refusal::kOutOfMemory;
  }
}

std::size_t GifFrameBudget(std::size_t fileBytes, std::size_t frameBytes,
                           const GifLimits& limits) {
  // Saturating: a sum past size_t is past maxFrameBytes anyway.
  const std::optional<std::size_t> perFile = rt::CheckedMul(fileBytes, limits.frameBytesPerFileByte);
  std::optional<std::size_t> budget = perFile ? rt::CheckedAdd(*perFile, frameBytes) : std::nullopt;
  if (budget) budget = rt::CheckedAdd(*budget, limits.frameAllowanceBytes);
  return budget ? std::min(*budget, limits.maxFrameBytes) : limits.maxFrameBytes;
}

}  // namespace sprite
