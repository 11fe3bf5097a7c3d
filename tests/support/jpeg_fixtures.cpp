// JPEG fixtures through libjpeg. Errors long-jump back into the one function of each kind
// that calls libjpeg after setjmp; it keeps only trivial locals, the rest lives a frame up.
#include "support/jpeg_fixtures.h"

#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>

namespace fixtures {
namespace {

struct ErrorJump {
  jpeg_error_mgr mgr;  // first member: libjpeg's err pointer is also a pointer to this
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return. The jump lands in the setjmp of Compress or
// Decompress, which then returns false.
[[noreturn]] void JumpOut(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1);
}
void Quiet(j_common_ptr /*cinfo*/) {}
// The reference decode is strict: a file that ends early is no reference.
void FailOnEarlyEnd(j_common_ptr cinfo, int level) {
  // Warnings come with level -1 and trace messages with 0 or more. Running out of data is a mere
  // warning to libjpeg, which pads the picture and goes on, so it is turned into a failure here.
  // Other warnings let the decode continue.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) JumpOut(cinfo);
}

// jpeg_std_error fills in the whole table, so the replacements have to come after it.
void QuietErrors(ErrorJump& error) {
  jpeg_std_error(&error.mgr);
  error.mgr.error_exit = JumpOut;
  error.mgr.output_message = Quiet;
  error.mgr.emit_message = FailOnEarlyEnd;
}

class Compressor {
 public:
  Compressor() {
    QuietErrors(error_);
    // Set before the create call, which already reports its errors through err.
    cinfo_.err = &error_.mgr;
    jpeg_create_compress(&cinfo_);
  }
  ~Compressor() {
    jpeg_destroy_compress(&cinfo_);
    std::free(out_);  // jpeg_mem_dest's buffer is the caller's to free
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  jpeg_compress_struct cinfo_{};
  ErrorJump error_{};
  unsigned char* out_ = nullptr;
  unsigned long outSize_ = 0;
};

// The reading twin of Compressor, held by ReferenceDecodeJpeg for the same reasons; it has no
// buffer of its own to free.
class Decompressor {
 public:
  Decompressor() {
    QuietErrors(error_);
    cinfo_.err = &error_.mgr;
    jpeg_create_decompress(&cinfo_);
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo_); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  jpeg_decompress_struct cinfo_{};
  ErrorJump error_{};
};

// For every component in turn: DC first at bit 10 and refined one bit at a time, then each AC
// coefficient on its own the same way.
std::vector<jpeg_scan_info> EveryBitScript(int components) {
  constexpr int kTopBit = 10;  // the highest point transform libjpeg allows for 8-bit samples
  std::vector<jpeg_scan_info> script;
  auto add = [&script](int c, int coef, int ah, int al) {
    jpeg_scan_info s{};
    s.comps_in_scan = 1;
    s.component_index[0] = c;
    s.Ss = coef;
    s.Se = coef;
    s.Ah = ah;
    s.Al = al;
    script.push_back(s);
  };
  // Each coefficient takes one first scan (0, 10) and ten refinements (10, 9) down to (1, 0), so
  // 11 x 64 = 704 scans a component. A refinement must continue exactly where the previous scan
  // stopped, and a component's DC must come before its AC coefficients, so the loop order matters.
  for (int c = 0; c < components; ++c) {
    for (int coef = 0; coef < DCTSIZE2; ++coef) {
      add(c, coef, 0, kTopBit);
      for (int bit = kTopBit; bit > 0; --bit) add(c, coef, bit, bit - 1);
    }
  }
  return script;
}

// Samples as the compressor takes them: R, G, B per pixel, or C, M, Y, K for cmyk files.
std::vector<std::uint8_t> InputSamples(std::span<const std::uint32_t> argb,
                                       const JpegOptions& o) {
  std::vector<std::uint8_t> out;
  out.reserve(argb.size() * (o.cmyk ? 4 : 3));
  for (std::uint32_t px : argb) {
    const int r = (px >> 16) & 0xFF;
    const int g = (px >> 8) & 0xFF;
    const int b = px & 0xFF;
    if (!o.cmyk) {
      out.insert(out.end(), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                             static_cast<std::uint8_t>(b)});
      continue;
    }
    // Example: 200, 100, 50 gives k = 55 and 255 - k = 200. Ink for 100 is 255 - (25500 + 100) /
    // 200 = 127, and back again (255 - 127) * 200 / 255 = 100. Adding half the divisor rounds to
    // nearest. Black has k = 255, which would divide by zero, so its other inks are 0.
    const int k = 255 - std::max({r, g, b});
    // Ink c such that (255 - c) * (255 - k) / 255 gives the colour back.
    auto ink = [k](int v) { return k == 255 ? 0 : 255 - (v * 255 + (255 - k) / 2) / (255 - k); };
    // YCCK files get the Adobe marker whatever adobe says, so their inks must be inverted too.
    const bool inverted = o.adobe || o.ycck;
    for (int v : {ink(r), ink(g), ink(b), k}) {
      out.push_back(static_cast<std::uint8_t>(inverted ? 255 - v : v));
    }
  }
  return out;
}

// Returns false as soon as libjpeg raises an error. cinfo keeps pointers into script and into c,
// so both must outlive the compression.
bool Compress(Compressor* c, int width, int height, const std::vector<std::uint8_t>& samples,
              const JpegOptions& o, const std::vector<jpeg_scan_info>& script) {
  jpeg_compress_struct* cinfo = &c->cinfo_;
  if (setjmp(c->error_.jump) != 0) return false;
  jpeg_mem_dest(cinfo, &c->out_, &c->outSize_);
  cinfo->image_width = static_cast<JDIMENSION>(width);
  cinfo->image_height = static_cast<JDIMENSION>(height);
  cinfo->input_components = o.cmyk ? 4 : 3;
  cinfo->in_color_space = o.cmyk ? JCS_CMYK : JCS_RGB;
  // Chooses its defaults from in_color_space, so that must be set first; the colour, density and
  // quality choices below then override them.
  jpeg_set_defaults(cinfo);
  if (o.cmyk) {
    jpeg_set_colorspace(cinfo, o.ycck ? JCS_YCCK : JCS_CMYK);
    // jpeg_set_colorspace turns this marker on for CMYK by itself, so plain inks need it switched
    // off afterwards.
    cinfo->write_Adobe_marker = o.adobe || o.ycck ? TRUE : FALSE;
  } else if (o.grey) {
    jpeg_set_colorspace(cinfo, JCS_GRAYSCALE);
  } else if (o.rgb) {
    jpeg_set_colorspace(cinfo, JCS_RGB);
  } else {
    // Chroma keeps the default factors of 1 x 1, so 2 here means one chroma sample for 2 x 2
    // pixels.
    cinfo->comp_info[0].h_samp_factor = o.lumaSampling;
    cinfo->comp_info[0].v_samp_factor = o.lumaSampling;
  }
  if (o.densityDpi > 0) {
    cinfo->density_unit = 1;
    cinfo->X_density = static_cast<UINT16>(o.densityDpi);
    cinfo->Y_density = static_cast<UINT16>(o.densityDpi);
  }
  // TRUE caps the quantization entries at 255, the limit for baseline files.
  jpeg_set_quality(cinfo, o.quality, TRUE);
  if (o.progressive && !script.empty()) {
    cinfo->scan_info = script.data();
    cinfo->num_scans = static_cast<int>(script.size());
  } else if (o.progressive) {
    // Builds its script from the number of components and the colour space, so it must follow the
    // jpeg_set_colorspace calls.
    jpeg_simple_progression(cinfo);
  }
  jpeg_start_compress(cinfo, TRUE);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * cinfo->input_components;
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + cinfo->next_scanline * rowBytes);
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  // Flushes the last bytes and stores the final buffer and length in out_ and outSize_; EncodeJpeg
  // reads them only after this.
  jpeg_finish_compress(cinfo);
  return true;
}

bool Decompress(Decompressor* d, std::span<const std::uint8_t> bytes, ReferenceJpeg* ref) {
  jpeg_decompress_struct* cinfo = &d->cinfo_;
  if (setjmp(d->error_.jump) != 0) return false;
  jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(cinfo, TRUE);
  ref->width = static_cast<int>(cinfo->image_width);
  ref->height = static_cast<int>(cinfo->image_height);
  ref->components = cinfo->num_components;
  ref->progressive = cinfo->progressive_mode != 0;
  ref->lumaH = cinfo->comp_info[0].h_samp_factor;
  ref->lumaV = cinfo->comp_info[0].v_samp_factor;
  ref->jfif = cinfo->saw_JFIF_marker != 0;
  ref->jfifMajor = cinfo->JFIF_major_version;
  ref->jfifMinor = cinfo->JFIF_minor_version;
  ref->densityUnit = cinfo->density_unit;
  ref->xDensity = cinfo->X_density;
  ref->yDensity = cinfo->Y_density;
  // libjpeg has no conversion from four components to RGB, so those files are decoded as CMYK;
  // grey and colour files both come out as R, G, B.
  const bool rgb = cinfo->num_components != 4;
  cinfo->out_color_space = rgb ? JCS_RGB : JCS_CMYK;
  jpeg_start_decompress(cinfo);
  const std::size_t rgbRowBytes = static_cast<std::size_t>(cinfo->output_width) * 3;
  if (rgb) ref->rgb.resize(rgbRowBytes * cinfo->output_height);
  // Four-component rows are read only to reach the end of the file.
  JSAMPLE* discard = static_cast<JSAMPLE*>((*cinfo->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
      static_cast<std::size_t>(cinfo->output_width) * 4));
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = rgb ? ref->rgb.data() + cinfo->output_scanline * rgbRowBytes : discard;
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  // Read after jpeg_finish_decompress, which has consumed the file up to its end marker, so that
  // all scans are counted.
  ref->scans = cinfo->input_scan_number;
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(int width, int height, std::span<const std::uint32_t> argb,
                                     const JpegOptions& options) {
  // Compress takes row pointers straight into the samples, so the pixel count must match the size
  // exactly.
  if (width <= 0 || height <= 0 ||
      argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return {};
  }
  const std::vector<std::uint8_t> samples = InputSamples(argb, options);
  const int components = options.cmyk ? 4 : options.grey ? 1 : 3;
  // An empty script makes Compress use libjpeg's standard progression; everyBitScans without
  // progressive has no effect.
  const std::vector<jpeg_scan_info> script =
      options.progressive && options.everyBitScans ? EveryBitScript(components)
                                                   : std::vector<jpeg_scan_info>{};
  Compressor c;
  if (!Compress(&c, width, height, samples, options, script)) return {};
  return std::vector<std::uint8_t>(c.out_, c.out_ + c.outSize_);
}

std::optional<ReferenceJpeg> ReferenceDecodeJpeg(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  Decompressor d;
  ReferenceJpeg ref;
  // A failure can leave ref partly filled, so it is dropped whole.
  if (!Decompress(&d, bytes, &ref)) return std::nullopt;
  return ref;
}

std::vector<std::uint8_t> WithJpegSize(std::vector<std::uint8_t> bytes, std::uint16_t width,
                                       std::uint16_t height) {
  // Marker segments after SOI: FF, code, 16-bit big-endian length counting itself.
  std::size_t at = 2;
  // Nine bytes from the marker on must exist, because the size fields end at at + 8. A byte other
  // than FF means the segment chain is broken, and the walk stops with the file unchanged.
  while (at + 9 <= bytes.size() && bytes[at] == 0xFF) {
    const std::uint8_t code = bytes[at + 1];
    if (code == 0xDA) break;  // first scan: no frame header came before it
    // C4, C8 and CC lie in the SOF range but are DHT, a reserved code and DAC, not frame headers.
    const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 &&
                       code != 0xCC;
    if (frame) {
      bytes[at + 5] = static_cast<std::uint8_t>(height >> 8);
      bytes[at + 6] = static_cast<std::uint8_t>(height & 0xFF);
      bytes[at + 7] = static_cast<std::uint8_t>(width >> 8);
      bytes[at + 8] = static_cast<std::uint8_t>(width & 0xFF);
      break;
    }
    // The length counts itself but not the two marker bytes: a 16-byte APP0 at 2 leads to 2 + 2 +
    // 16 = 20.
    at += 2 + ((static_cast<std::size_t>(bytes[at + 2]) << 8) | bytes[at + 3]);
  }
  return bytes;
}

}  // namespace fixtures
