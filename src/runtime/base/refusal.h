// Why a reader refused outside bytes: one reason for every way a picture or a sound fails.
//
// Every decoder of outside input (PNG, GIF, JPEG, BMP and DIB, ICO and CUR, the WAV check)
// has an internal entry point that returns a Decoded<T>: the value, or the Refusal that ended
// the read. Each reason has a short text (RefusalText) for tools such as spritedump, and tests
// of bad input assert the reason, so that "bad CRC" and "too large" are told apart. The
// boundaries the rest of the program sees (SpritePicture::LoadFromBytes, DecodePicture, the
// icon and cursor readers, which sounds play) stay silent: they drop the reason with
// ToOptional() and give their ordinary failure.
//
//   rt::Decoded<Bitmap> bitmap = rt::ReadBmp(bytes);
//   if (!bitmap) std::printf("refused: %s\n", rt::RefusalText(bitmap.refusal()).data());
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "runtime/base/limits.h"

namespace rt {

enum class Refusal : std::uint8_t {
  // Any format.
  kEmptyInput,        // no bytes at all
  kUnknownFormat,     // the first bytes name no format this reader knows
  kFileTooLarge,      // more bytes than kMaxFileBytes
  kPictureSideZero,   // a claimed width or height of 0 (or less)
  kPictureTooLarge,   // more than kMaxPicturePixels pixels (or a format's own row limit)
  kOutOfMemory,       // an allocation failed
  // PNG framing (png_chunks.h), checked before libpng sees the bytes.
  kPngSignature,      // not the 8-byte PNG signature
  kPngNoIhdr,         // the first chunk is not a 13-byte IHDR
  kPngChunkPastEnd,   // a chunk's stated length runs past the end of the data
  kPngNoIend,         // the data ends before an IEND chunk
  kPngBadHeader,      // IHDR values PNG does not have (bit depth, colour type, size)
  kPngDataCannotFill,  // too little image data to inflate to the rows the header claims
  // PNG, as libpng reports it.
  kPngChunkCrc,       // a chunk's CRC does not match its bytes
  kPngDataEnded,      // the data ends (or the image data runs out) before the image does
  kPngBadImageData,   // the image data does not inflate, or a row has an unknown filter
  kPngLibraryError,   // any other error libpng reports
  kPngRowLayout,      // rows in a layout the bitmap cannot hold
  // GIF.
  kGifSignature,      // not GIF87a or GIF89a
  kGifHeaderCut,      // 13 bytes or fewer, or the global colour table fills the rest
  kGifScreenTooLarge,  // a screen above the GIF screen pixel limit
  kGifNoImage,        // the trailer before any image
  kGifDataEnded,      // the data ends without a trailer
  kGifUnknownBlock,   // a block byte other than an extension, an image or the trailer
  kGifUnknownExtension,  // an extension label this decoder does not know
  kGifBlockPastEnd,   // a block or sub-block reaches past the end of the data
  kGifImageCut,       // an image descriptor, colour table or code size is cut short
  kGifImageTooLarge,  // an image with more pixels than the largest screen allowed
  kGifLzwCodeSize,    // an LZW minimum code size outside 1..11
  kGifLzwBadCode,     // an LZW code that names no string yet
  kGifFrameBudget,    // the frame budget has no room for the first frame
  // JPEG.
  kJpegSignature,     // no FF D8 FF start
  kJpegDataEnded,     // the data ends before the image (or its end marker) is complete
  kJpegTooManyScans,  // more than kMaxJpegScans scans
  kJpegWorkMemory,    // more working memory than libjpeg is allowed (or can get)
  kJpegLibraryError,  // any other error libjpeg reports
  // BMP and DIB (BMP files and ICO/CUR entries).
  kBmpSignature,      // no "BM" start
  kBmpHeaderCut,      // shorter than the 14-byte file header
  kBmpPixelOffset,    // the rows would start inside the file header
  kDibHeaderCut,      // the info header is cut short or of an unknown size
  kDibPlanes,         // a plane count other than 1
  kDibFormat,         // a bit depth or compression not supported (RLE, JPEG, PNG, ...)
  kDibMasksCut,       // the bit-field masks are cut short
  kDibMaskScattered,  // a bit-field mask that is not one run of bits
  kDibPixelOffset,    // the rows would start inside the info header or its masks
  kDibTableCut,       // the colour table is cut short
  kDibRowsCut,        // the rows run past the end of the data
  kIconMaskMissing,   // an icon entry without alpha lacks its AND mask
  // ICO and CUR directories.
  kIconHeaderCut,     // shorter than the 6-byte directory header or its entries
  kIconType,          // a reserved field not 0 or a type other than 1 (icon) or 2 (cursor)
  kIconEntryCount,    // no entries, or more than kMaxIconEntries
  kIconEntryOutside,  // an entry's data is empty, inside the directory or past the file
  // WAV (which bytes play as a sound).
  kWavRefusedBySdl,   // SDL's WAV reader refuses the bytes
  kWavNoConversion,   // SDL cannot convert the format to the device format
  kWavTooShort,       // fewer than kMinSoundFrames frames, as read or once converted
  kWavTooLong,        // more than kMaxConvertedSoundBytes once converted
  kWavNotDeviceFormat,  // a lasting sound's samples are not in the device format as they lie
};

// The last reason, for walking them all.
inline constexpr Refusal kLastRefusal = Refusal::kWavNotDeviceFormat;

// A short text for the reason, as spritedump prints it ("PNG chunk CRC mismatch").
constexpr std::string_view RefusalText(Refusal why) {
  switch (why) {
    case Refusal::kEmptyInput: return "no bytes";
    case Refusal::kUnknownFormat: return "unknown format";
    case Refusal::kFileTooLarge: return "file larger than 64 MiB";
    case Refusal::kPictureSideZero: return "picture with a side of 0";
    case Refusal::kPictureTooLarge: return "picture beyond the size limits";
    case Refusal::kOutOfMemory: return "out of memory";
    case Refusal::kPngSignature: return "no PNG signature";
    case Refusal::kPngNoIhdr: return "PNG first chunk is not a 13-byte IHDR";
    case Refusal::kPngChunkPastEnd: return "PNG chunk runs past the end of the data";
    case Refusal::kPngNoIend: return "PNG data ends before IEND";
    case Refusal::kPngBadHeader: return "PNG header values invalid";
    case Refusal::kPngDataCannotFill: return "PNG image data too small for the claimed size";
    case Refusal::kPngChunkCrc: return "PNG chunk CRC mismatch";
    case Refusal::kPngDataEnded: return "PNG data ends before the image";
    case Refusal::kPngBadImageData: return "PNG image data corrupt";
    case Refusal::kPngLibraryError: return "PNG refused by libpng";
    case Refusal::kPngRowLayout: return "PNG row layout not supported";
    case Refusal::kGifSignature: return "no GIF signature";
    case Refusal::kGifHeaderCut: return "GIF header or global colour table cut short";
    case Refusal::kGifScreenTooLarge: return "GIF screen beyond the pixel limit";
    case Refusal::kGifNoImage: return "GIF without an image";
    case Refusal::kGifDataEnded: return "GIF data ends without a trailer";
    case Refusal::kGifUnknownBlock: return "GIF block type unknown";
    case Refusal::kGifUnknownExtension: return "GIF extension label unknown";
    case Refusal::kGifBlockPastEnd: return "GIF block runs past the end of the data";
    case Refusal::kGifImageCut: return "GIF image descriptor or colour table cut short";
    case Refusal::kGifImageTooLarge: return "GIF image beyond the pixel limit";
    case Refusal::kGifLzwCodeSize: return "GIF LZW minimum code size outside 1..11";
    case Refusal::kGifLzwBadCode: return "GIF LZW code without a string";
    case Refusal::kGifFrameBudget: return "GIF frame beyond the frame budget";
    case Refusal::kJpegSignature: return "no JPEG signature";
    case Refusal::kJpegDataEnded: return "JPEG data ends before the image";
    case Refusal::kJpegTooManyScans: return "JPEG with more than 1000 scans";
    case Refusal::kJpegWorkMemory: return "JPEG needs more working memory than it may have";
    case Refusal::kJpegLibraryError: return "JPEG refused by libjpeg";
    case Refusal::kBmpSignature: return "no BMP signature";
    case Refusal::kBmpHeaderCut: return "BMP file header cut short";
    case Refusal::kBmpPixelOffset: return "BMP pixel offset inside the file header";
    case Refusal::kDibHeaderCut: return "DIB header cut short or of unknown size";
    case Refusal::kDibPlanes: return "DIB plane count not 1";
    case Refusal::kDibFormat: return "DIB bit depth or compression not supported";
    case Refusal::kDibMasksCut: return "DIB bit-field masks cut short";
    case Refusal::kDibMaskScattered: return "DIB bit-field mask not one run of bits";
    case Refusal::kDibPixelOffset: return "DIB rows start inside its header";
    case Refusal::kDibTableCut: return "DIB colour table cut short";
    case Refusal::kDibRowsCut: return "DIB rows run past the end of the data";
    case Refusal::kIconMaskMissing: return "icon AND mask missing";
    case Refusal::kIconHeaderCut: return "ICO/CUR directory cut short";
    case Refusal::kIconType: return "ICO/CUR directory type invalid";
    case Refusal::kIconEntryCount: return "ICO/CUR entry count 0 or above 256";
    case Refusal::kIconEntryOutside: return "ICO/CUR entry data outside the file";
    case Refusal::kWavRefusedBySdl: return "WAV refused by SDL's reader";
    case Refusal::kWavNoConversion: return "WAV format cannot be converted for the device";
    case Refusal::kWavTooShort: return "WAV shorter than 32 frames";
    case Refusal::kWavTooLong: return "WAV longer than 64 MiB once converted";
    case Refusal::kWavNotDeviceFormat: return "WAV samples not in the device format";
  }
  return "unknown reason";
}

// Why a picture of width x height may not be allocated (PictureSizeAllowed), or nothing when
// it may.
constexpr std::optional<Refusal> PictureSizeRefusal(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return Refusal::kPictureSideZero;
  if (!PictureSizeAllowed(width, height)) return Refusal::kPictureTooLarge;
  return std::nullopt;
}

// A reader's result: the value, or the reason it was refused. Reads like std::optional (bool
// test, * and ->); refusal() is the reason when there is no value.
template <class T>
class [[nodiscard]] Decoded {
 public:
  Decoded(T value) : value_(std::move(value)) {}  // NOLINT: a value converts implicitly
  Decoded(Refusal why) : why_(why) {}             // NOLINT: so does a reason

  bool has_value() const { return value_.has_value(); }
  explicit operator bool() const { return value_.has_value(); }
  // The value; only when there is one.
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // The reason; only meaningful when there is no value (for passing a refusal on).
  Refusal refusal() const { return why_; }
  // The reason when there is no value, nothing when there is one (for tests and reports).
  std::optional<Refusal> reason() const {
    return value_ ? std::nullopt : std::optional<Refusal>(why_);
  }
  // What the silent boundaries give: the value, or nothing with the reason dropped.
  std::optional<T> ToOptional() && { return std::move(value_); }

 private:
  std::optional<T> value_;
  Refusal why_ = Refusal::kUnknownFormat;
};

}  // namespace rt
