// JPEG pictures through libjpeg's decompressor, written straight into 0xAARRGGBB rows.
//
// libjpeg reports errors through error_exit, which long-jumps back to ReadPixels. ReadPixels
// keeps only trivial locals; the decompressor and the bitmap live in DecodeJpeg's frame and
// are reached through pointers, so a long jump never skips a destructor.
#include "runtime/image/jpeg_decoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "runtime/base/limits.h"

namespace rt {
namespace {

// Working memory libjpeg may take: the coefficients of the largest allowed progressive picture
// with four components at full resolution (2 bytes each), plus room for tables and row buffers.
constexpr long kMaxJpegWorkBytes = 4L * 2L * kMaxPicturePixels + (16L << 20);

// Row pointers offered to jpeg_read_scanlines at once; it fills the rows it has ready.
constexpr int kRowsPerRead = 16;

// A little-endian 0xAARRGGBB value is B, G, R, A in memory; a big-endian one A, R, G, B.
constexpr J_COLOR_SPACE kArgbSpace =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// libjpeg's error manager with the way back to ReadPixels and the reason for taking it.
struct ErrorState {
  jpeg_error_mgr mgr;  // first member: libjpeg's err pointer is also a pointer to this
  std::jmp_buf jump;
  Refusal why = Refusal::kJpegLibraryError;
};

ErrorState& StateOf(j_common_ptr cinfo) { return *reinterpret_cast<ErrorState*>(cinfo->err); }

[[noreturn]] void FailWith(j_common_ptr cinfo, Refusal why) {
  StateOf(cinfo).why = why;
  std::longjmp(StateOf(cinfo).jump, 1);
}

// libjpeg's error_exit: the refusal its message code stands for.
[[noreturn]] void FailDecode(j_common_ptr cinfo) {
  switch (cinfo->err->msg_code) {
    case JERR_OUT_OF_MEMORY:     // beyond max_memory_to_use, or malloc failed
    case JERR_NO_BACKING_STORE:  // beyond it in arrays that would need a temporary file
      FailWith(cinfo, Refusal::kJpegWorkMemory);
    case JERR_INPUT_EMPTY:
    case JERR_INPUT_EOF:
      FailWith(cinfo, Refusal::kJpegDataEnded);
    case JERR_EMPTY_IMAGE:
      FailWith(cinfo, Refusal::kPictureSideZero);
    case JERR_IMAGE_TOO_BIG:
      FailWith(cinfo, Refusal::kPictureTooLarge);
    default:
      FailWith(cinfo, Refusal::kJpegLibraryError);
  }
}

// Library messages are never shown.
void SilentOutput(j_common_ptr /*cinfo*/) {}

// Warnings (level -1) are counted as libjpeg's own handler counts them. Data that ends early,
// the file (JWRN_JPEG_EOF) or a scan cut short by the next marker (JWRN_HIT_MARKER), would give
// a picture with a grey tail, so it ends the decode at once. Trace messages are ignored.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  ++cinfo->err->num_warnings;
  const int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) FailWith(cinfo, Refusal::kJpegDataEnded);
}

// Called between chunks of input. Every scan walks all blocks of its components however little
// data it holds, so a small file of thousands of scans would cost minutes.
void OnProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) {
    FailWith(cinfo, Refusal::kJpegTooManyScans);
  }
}

// Owns a jpeg_decompress_struct with its error and progress managers; destroyed on every path.
class Decompressor {
 public:
  Decompressor() {
    cinfo_.err = jpeg_std_error(&error_.mgr);
    error_.mgr.error_exit = FailDecode;
    error_.mgr.output_message = SilentOutput;
    error_.mgr.emit_message = OnMessage;
    progress_.progress_monitor = OnProgress;
    jpeg_create_decompress(&cinfo_);
    cinfo_.progress = &progress_;
    cinfo_.mem->max_memory_to_use = kMaxJpegWorkBytes;
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo_); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  jpeg_decompress_struct* cinfo() { return &cinfo_; }
  std::jmp_buf& jump() { return error_.jump; }
  // Why the decode ended: libjpeg's error, or ReadPixels's own checks.
  Refusal refusal() const { return error_.why; }
  // Records why; returns false, for ReadPixels to return.
  bool Refuse(Refusal why) {
    error_.why = why;
    return false;
  }

 private:
  ErrorState error_{};
  jpeg_progress_mgr progress_{};
  jpeg_decompress_struct cinfo_{};
};

// What ReadPixels found out about the file.
enum class Ink { kRgb, kCmyk, kInvertedCmyk };

// CMYK (or YCCK, which libjpeg turns into CMYK) samples, as stored in memory, to 0xAARRGGBB.
// Adobe's applications store the inks inverted (255 = no ink) and mark the file with their
// APP14 segment; a file without it is read as plain ink amounts.
void CmykToArgb(std::vector<std::uint32_t>& pixels, bool inverted) {
  for (std::uint32_t& px : pixels) {
    std::array<std::uint8_t, 4> ink{};
    std::memcpy(ink.data(), &px, 4);
    if (!inverted) {
      for (std::uint8_t& v : ink) v = static_cast<std::uint8_t>(255 - v);
    }
    // Each colour is what its ink and the black ink let through: (255 - ink) * (255 - K) / 255.
    auto through = [k = ink[3]](std::uint8_t v) -> std::uint32_t { return (v * k + 127) / 255; };
    px = 0xFF000000u | (through(ink[0]) << 16) | (through(ink[1]) << 8) | through(ink[2]);
  }
}

// Header, size check, decompression into bitmap. False, with the reason in dec, on any library
// error or refused size. Only trivial locals live here: a long jump lands in this frame.
bool ReadPixels(Decompressor* dec, std::span<const std::uint8_t> bytes, Bitmap* bitmap,
                Ink* ink) {
  jpeg_decompress_struct* cinfo = dec->cinfo();
  if (setjmp(dec->jump()) != 0) return false;

  jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return dec->Refuse(Refusal::kJpegDataEnded);
  if (const auto refused = PictureSizeRefusal(cinfo->image_width, cinfo->image_height)) {
    return dec->Refuse(*refused);
  }

  const bool fourInks = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = fourInks ? JCS_CMYK : kArgbSpace;
  *ink = !fourInks ? Ink::kRgb : cinfo->saw_Adobe_marker ? Ink::kInvertedCmyk : Ink::kCmyk;

  jpeg_start_decompress(cinfo);
  // No scaling is asked for, so the output is the header's size; both were checked above.
  if (cinfo->output_components != 4 || cinfo->output_width != cinfo->image_width ||
      cinfo->output_height != cinfo->image_height) {
    return dec->Refuse(Refusal::kJpegLibraryError);
  }
  bitmap->width = static_cast<int>(cinfo->output_width);
  bitmap->height = static_cast<int>(cinfo->output_height);
  const std::optional<std::size_t> count = CheckedMul(cinfo->output_width, cinfo->output_height);
  if (!count) return dec->Refuse(Refusal::kPictureTooLarge);
  // Resizing an object of DecodeJpeg's frame: nothing is created here that a jump could skip.
  try {
    bitmap->pixels.resize(*count);
  } catch (const std::bad_alloc&) {
    return dec->Refuse(Refusal::kOutOfMemory);
  }

  std::array<JSAMPROW, kRowsPerRead> rows{};
  while (cinfo->output_scanline < cinfo->output_height) {
    const JDIMENSION first = cinfo->output_scanline;
    const JDIMENSION n = std::min<JDIMENSION>(kRowsPerRead, cinfo->output_height - first);
    for (JDIMENSION i = 0; i < n; ++i) {
      rows[i] = reinterpret_cast<JSAMPROW>(bitmap->pixels.data() +
                                           static_cast<std::size_t>(first + i) * bitmap->width);
    }
    if (jpeg_read_scanlines(cinfo, rows.data(), n) == 0) {
      return dec->Refuse(Refusal::kJpegDataEnded);
    }
  }
  // Reads on to the end-of-image marker, so a file cut anywhere fails as a whole.
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

bool LooksLikeJpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

Decoded<Bitmap> DecodeJpeg(std::span<const std::uint8_t> bytes) {
  if (!LooksLikeJpeg(bytes)) return Refusal::kJpegSignature;
  if (bytes.size() > ULONG_MAX) return Refusal::kFileTooLarge;
  Decompressor dec;
  Bitmap bitmap;
  Ink ink = Ink::kRgb;
  if (!ReadPixels(&dec, bytes, &bitmap, &ink)) return dec.refusal();
  if (ink != Ink::kRgb) CmykToArgb(bitmap.pixels, ink == Ink::kInvertedCmyk);
  return bitmap;
}

}  // namespace rt
