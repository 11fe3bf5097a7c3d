// Files that claim far more than they hold, each decoded in a child process whose peak memory
// and time are held to what the file's own size justifies. None is larger than 50 KB, and none
// may cost more than 300 MB or 3 s, whatever it claims.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "runtime/base/refusal.h"
#include "sprite/gif_decoder.h"
#include "support/child_process.h"
#include "support/dib_fixtures.h"
#include "support/gif_encoder.h"
#include "support/jpeg_fixtures.h"
#include "support/patterns.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using rt::Refusal;
using testing_support::ChildProcess;

constexpr std::size_t kMaxFixtureBytes = 50 * 1024;
constexpr long kMaxPeakMb = 300;
// A decode's time limit; AddressSanitizer runs the decoders' own code about twice as slowly.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto kMaxTime = std::chrono::seconds(6);
#else
constexpr auto kMaxTime = std::chrono::seconds(3);
#endif
// What the child may use beyond an empty decode for small work (tables, one small picture).
constexpr long kSlackMb = 16;

// A bound as measured: AddressSanitizer adds its shadow (an eighth) and allocator overhead.
constexpr long Measured(long boundMb) {
#if defined(__SANITIZE_ADDRESS__)
  return boundMb + boundMb / 8 + 16;
#else
  return boundMb;
#endif
}

// ---- PNG streams written chunk by chunk, so that a chunk may claim any length.

void PutBe32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(Bytes& out, const char (&type)[5], const Bytes& data) {
  PutBe32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
  PutBe32(out, static_cast<std::uint32_t>(crc));
}

Bytes PngStart(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  PutBe32(ihdr, width);
  PutBe32(ihdr, height);
  ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(bitDepth),
                           static_cast<std::uint8_t>(colorType), 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  return out;
}

Bytes Deflated(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
  out.resize(size);
  return out;
}

// A 1 x 1 RGBA PNG with, after IHDR, a chunk of the given type that states a length of nearly
// 2 GiB and then ends with the file (the kind of chunk libpng would allocate in full).
Bytes PngWithOverlongChunk(const char (&type)[5]) {
  Bytes out = PngStart(1, 1, 8, 6);
  PutBe32(out, 0x7FFFFFF0u);
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), {'a', 'b', 'c', 0, 'd', 'e', 'f', 0});
  return out;
}

// A whole PNG of width x height of the given depth and colour type whose rows are all zero.
Bytes ZeroPng(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType,
              int channels) {
  const std::size_t rowBytes = (std::size_t{width} * bitDepth * channels + 7) / 8;
  Bytes out = PngStart(width, height, bitDepth, colorType);
  Chunk(out, "IDAT", Deflated(Bytes(height * (1 + rowBytes), 0)));
  Chunk(out, "IEND", {});
  return out;
}

// A PNG whose header claims width x height RGBA while its image data is a few bytes.
Bytes PngClaimingMore(std::uint32_t width, std::uint32_t height) {
  Bytes out = PngStart(width, height, 8, 6);
  Chunk(out, "IDAT", Deflated(Bytes(64, 0)));
  Chunk(out, "IEND", {});
  return out;
}

// ---- ICO files written byte by byte.

void PutLe16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutLe32(Bytes& b, std::size_t at, std::uint32_t v) {
  PutLe16(b, at, v);
  PutLe16(b, at + 2, v >> 16);
}

// A directory of `count` entries whose data is `block`: stored once for all (shared) or once for
// each entry.
Bytes IconFile(int count, const Bytes& block, bool shared, bool cursor) {
  const std::size_t directoryEnd = 6 + 16 * static_cast<std::size_t>(count);
  Bytes out(directoryEnd, 0);
  out.reserve(directoryEnd + block.size() * static_cast<std::size_t>(shared ? 1 : count));
  PutLe16(out, 2, cursor ? 2 : 1);
  PutLe16(out, 4, static_cast<std::uint32_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::size_t at = 6 + 16 * static_cast<std::size_t>(i);
    if (!shared || i == 0) out.insert(out.end(), block.begin(), block.end());
    PutLe32(out, at + 8, static_cast<std::uint32_t>(block.size()));
    PutLe32(out, at + 12, static_cast<std::uint32_t>(out.size() - block.size()));
  }
  return out;
}

// The DIB of a 1-bit icon entry of width x height, taken from the fixtures' encoder.
Bytes OneBitDib(int width, int height) {
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = i % 3 == 0 ? 0xFFFFFFFFu : 0xFF000000u;
  const fixtures::IconEntry entry{.width = width, .height = height, .argb = argb, .bitCount = 1};
  const Bytes file = fixtures::EncodeIconFile({&entry, 1}, false);
  return Bytes(file.begin() + 22, file.end());
}

// ---- GIF and JPEG.

// A screen of width x height with `images` 1 x 1 images, each a frame of the whole screen.
// The codes are written by hand (clear, index 1, end), which keeps this process small.
Bytes TinyGifHugeScreen(int width, int height, int images) {
  testgif::GifWriter gif(width, height, {{0, 0, 0}, {255, 255, 255}});
  testgif::GifImage image = testgif::ImageAt(0, 0, 1, 1, {1});
  image.minCodeSize = 2;
  const std::vector<std::pair<int, int>> codes = {{4, 3}, {1, 3}, {5, 3}};
  image.codes = testgif::PackCodes(codes);
  for (int i = 0; i < images; ++i) {
    image.left = i % 7;
    image.top = i % 5;
    gif.Image(image);
  }
  return gif.Trailer().bytes();
}

std::size_t GifScreenFrameBytes(int width, int height) {
  return static_cast<std::size_t>(width) * height * 4 + sprite::kGifFrameRecordBytes;
}

// An 8 x 8 JPEG whose frame header then claims width x height.
Bytes JpegClaimingMore(int width, int height, bool progressive) {
  Bytes jpeg = fixtures::EncodeJpeg(8, 8, fixtures::GradientArgb(8, 8),
                                    {.progressive = progressive, .lumaSampling = 1});
  const std::uint8_t sof = progressive ? 0xC2 : 0xC0;
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == sof) {  // length, precision, height, width
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      break;
    }
  }
  return jpeg;
}

// ---- The child.
//
// A child's ru_maxrss counts what it shared with this process when it was forked, so the tests
// decode nothing large here: this process stays a few MB and the peak is the decode's.

struct Outcome {
  int status = -1;  // the child's exit status: the frames decoded, 0 for nothing
  long peakKb = 0;
  std::chrono::milliseconds time{0};
  std::string refused;  // why the reader gave nothing, as decode_child wrote it; empty if it did
};

// The reason text of decode_child's "refused: <reason>" line in the file, or "".
std::string RefusalWritten(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  const std::string prefix = "refused: ";
  while (std::getline(in, line)) {
    if (line.starts_with(prefix)) return line.substr(prefix.size());
  }
  return {};
}

class HostileInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                     ("hostile-input-" + std::to_string(::getpid())));
    std::filesystem::create_directories(*dir_);
    const std::optional<Outcome> empty = Decode("picture", Bytes{});
    ASSERT_TRUE(empty);
    baselineKb_ = empty->peakKb;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(*dir_, ec);
    delete dir_;
    dir_ = nullptr;
  }

  // Decodes bytes with the named reader of decode_child; nothing when the child did not end
  // by itself within 10 s.
  static std::optional<Outcome> Decode(const std::string& reader, const Bytes& bytes,
                                       long memoryMb = 0) {
    const std::filesystem::path file = *dir_ / "input";
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<testing_support::EnvChange> env = {{"DECODE_FILE", file.string()},
                                                   {"DECODE_READER", reader}};
    if (memoryMb > 0) env.emplace_back("DECODE_MEMORY_MB", std::to_string(memoryMb));
    const std::filesystem::path errors = *dir_ / "stderr";
    std::unique_ptr<ChildProcess> child =
        ChildProcess::Start(BIRDSHOOT_DECODE_CHILD, env, errors.string());
    if (!child) return std::nullopt;
    const std::optional<int> status = child->WaitExit(std::chrono::seconds(10));
    if (!status || !WIFEXITED(*status)) return std::nullopt;
    Outcome outcome;
    outcome.status = WEXITSTATUS(*status);
    outcome.peakKb = child->peakRssKb().value_or(0);
    outcome.time = std::chrono::duration_cast<std::chrono::milliseconds>(
        ChildProcess::Clock::now() - child->started());
    outcome.refused = RefusalWritten(errors);
    return outcome;
  }

  static long BaselineMb() { return baselineKb_ / 1024; }

 private:
  static inline std::filesystem::path* dir_ = nullptr;
  static inline long baselineKb_ = 0;
};

struct Hostile {
  std::string why;
  std::string reader;
  Bytes bytes;
  int frames;    // what the reader must give: 0 for nothing
  long boundMb;  // peak memory beyond an empty decode, from what the file can justify
  std::optional<Refusal> refusal;  // why the reader gives nothing; none when it decodes
};

void Check(const Hostile& h, const std::optional<Outcome>& outcome, long baselineMb) {
  SCOPED_TRACE(h.why + " (" + h.reader + ", " + std::to_string(h.bytes.size()) + " bytes)");
  ASSERT_LE(h.bytes.size(), kMaxFixtureBytes);
  ASSERT_LE(h.boundMb, kMaxPeakMb);
  ASSERT_TRUE(outcome) << "the child crashed, was killed or took over 10 s";
  EXPECT_EQ(outcome->status, h.frames);
  EXPECT_EQ(outcome->refused, h.refusal ? std::string(rt::RefusalText(*h.refusal)) : "");
  const long peakMb = outcome->peakKb / 1024;
  EXPECT_LE(peakMb - baselineMb, Measured(h.boundMb))
      << "peak " << peakMb << " MB, baseline " << baselineMb;
  EXPECT_LE(outcome->time, kMaxTime) << outcome->time.count() << " ms";
  std::printf("  %-52s %-10s %6zu bytes: peak %4ld MB (bound %3ld beyond %ld), %4lld ms\n",
              h.why.c_str(), h.reader.c_str(), h.bytes.size(), peakMb, h.boundMb, baselineMb,
              static_cast<long long>(outcome->time.count()));
}

class HostileTable : public HostileInput {
 protected:
  void Expect(const std::vector<Hostile>& table) {
    for (const Hostile& h : table) Check(h, Decode(h.reader, h.bytes), BaselineMb());
  }
};

// Chunks libpng buffers, inflates or allocates by their stated length, each claiming nearly
// 2 GiB in a file of about 50 bytes: refused before libpng sees them.
TEST_F(HostileTable, PngChunksRunningPastTheEndAreRefused) {
  std::vector<Hostile> table;
  for (const auto& type : std::vector<std::array<char, 5>>{
           {"tEXt"}, {"zTXt"}, {"iTXt"}, {"iCCP"}, {"sPLT"}, {"eXIf"}, {"PLTE"}, {"tRNS"},
           {"hIST"}, {"IDAT"}, {"prVt"}}) {
    char name[5] = {type[0], type[1], type[2], type[3], 0};
    table.push_back({std::string("over-long ") + name, "picture", PngWithOverlongChunk(name), 0,
                     kSlackMb, Refusal::kPngChunkPastEnd});
  }
  Expect(table);
}

// A header may claim any size; the image data bounds what a picture may cost.
TEST_F(HostileTable, PngSizeIsBoundByItsImageData) {
  // 1-bit grey at the largest picture size: 4 MiB of zero rows deflate to about 4 KB, and the
  // picture is 128 MiB of pixels (with the 4 MiB bitmap beside it) that the file does justify.
  const Bytes justified = ZeroPng(8192, 4096, 1, 0, 1);
  Expect({
      {"32768 x 1024 RGBA from 40 bytes of image data", "picture", PngClaimingMore(32768, 1024), 0,
       kSlackMb, Refusal::kPngDataCannotFill},
      {"4096 x 4096 RGBA from 40 bytes of image data", "picture", PngClaimingMore(4096, 4096), 0,
       kSlackMb, Refusal::kPngDataCannotFill},
      {"8192 x 4096 1-bit grey with all its rows", "picture", justified, 1, 128 + 4 + kSlackMb,
       std::nullopt},
  });
}

// Every entry of an icon is judged by its header; only the one shown is decoded.
TEST_F(HostileTable, IconsDecodeOnlyTheEntryTheyShow) {
  const Bytes hugeChunk = PngWithOverlongChunk("tEXt");
  const Bytes claimsMore = PngClaimingMore(16384, 2048);
  const Bytes many = IconFile(256, hugeChunk, false, false);
  const Bytes manyCursor = IconFile(256, hugeChunk, false, true);
  const Bytes manyClaims = IconFile(256, claimsMore, false, false);
  // One 1-bit 640 x 256 DIB (41 KB with its mask, 655 KB decoded) behind all 256 entries:
  // decoding every entry would cost 168 MB.
  const Bytes shared = IconFile(256, OneBitDib(640, 256), true, true);
  Expect({
      {"256 PNG entries, each with an over-long chunk", "icon", many, 0, kSlackMb,
       Refusal::kPngChunkPastEnd},
      {"the same as a cursor", "cursor", manyCursor, 0, kSlackMb, Refusal::kPngChunkPastEnd},
      {"the same as a picture", "picture", many, 0, kSlackMb, Refusal::kPngChunkPastEnd},
      {"256 PNG entries claiming 16384 x 2048", "icon", manyClaims, 0, kSlackMb,
       Refusal::kPngDataCannotFill},
      {"256 entries at one large DIB", "icon", shared, 1, kSlackMb, std::nullopt},
      {"the same as a cursor", "cursor", shared, 1, kSlackMb, std::nullopt},
      {"the same as a background", "background", shared, 1, kSlackMb, std::nullopt},
      {"the same as a picture", "picture", shared, 1, kSlackMb, std::nullopt},
  });
}

// The frames of a GIF may take one frame, 64 MiB and 1 KB for each byte of the file.
TEST_F(HostileTable, GifFramesStayWithinABudgetOfTheFileSize) {
  const Bytes hugeScreen = TinyGifHugeScreen(4000, 4000, 200);
  const std::size_t frameBytes = GifScreenFrameBytes(4000, 4000);
  const std::size_t budget = sprite::GifFrameBudget(hugeScreen.size(), frameBytes);
  const int kept = static_cast<int>(budget / frameBytes);
  ASSERT_EQ(kept, 2) << "64 MB frames: one, and one more from the allowance";
  // A small screen and as many images as fit in 45 KB: every frame is kept.
  const Bytes manySmall = TinyGifHugeScreen(16, 16, 3000);
  Expect({
      {"4000 x 4000 screen, 200 images of 1 x 1", "picture", hugeScreen, kept,
       static_cast<long>(kept * frameBytes >> 20) + kSlackMb, std::nullopt},
      {"16 x 16 screen, 3000 images", "picture", manySmall, 200, kSlackMb, std::nullopt},
  });

  // spritedump says how many of the file's images were kept. Its output folder cannot be made
  // (it would lie under /dev/null), so the two 16-megapixel frames are not encoded.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("hostile-gif-" + std::to_string(::getpid()) + ".gif");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(hugeScreen.data()),
             static_cast<std::streamsize>(hugeScreen.size()));
  const std::string command =
      std::string(BIRDSHOOT_SPRITEDUMP) + " " + file.string() + " /dev/null/frames";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_TRUE(pipe);
  std::string printed;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) printed += buffer.data();
  pipe.reset();
  std::error_code ec;
  std::filesystem::remove(file, ec);
  EXPECT_NE(printed.find("frames: 2 kept of 200 images (the rest beyond the frame budget)\n"), std::string::npos)
      << printed;
}

TEST_F(HostileTable, JpegAndBmpClaimingMoreAreCheap) {
  Bytes bmp = fixtures::EncodeBmp(2, 2, fixtures::GradientArgb(2, 2));
  PutLe32(bmp, 18, 32768);  // width and height of the info header
  PutLe32(bmp, 22, 1024);
  // A JPEG's data ends long before its claimed 32768 x 1024 pixels, and the decode fails where
  // it ends: a progressive file while its scans are read in, before the picture is allocated; a
  // baseline one while its rows are read, with the picture (128 MiB) allocated.
  Expect({
      {"progressive JPEG claiming 32768 x 1024", "background",
       JpegClaimingMore(32768, 1024, true), 0, kSlackMb, Refusal::kJpegDataEnded},
      {"the same as a picture", "picture", JpegClaimingMore(32768, 1024, true), 0, kSlackMb,
       Refusal::kJpegDataEnded},
      {"baseline JPEG claiming 32768 x 1024", "background", JpegClaimingMore(32768, 1024, false),
       0, 128 + kSlackMb, Refusal::kJpegDataEnded},
      {"BMP claiming 32768 x 1024", "background", bmp, 0, kSlackMb, Refusal::kDibRowsCut},
  });
}

// A picture too large for the memory left: every reader gives its ordinary failure, and the
// program goes on (the child ends by itself with status 0, no frame).
TEST_F(HostileInput, AllocationFailureGivesTheOrdinaryFailure) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves far more address space than any limit here allows";
#else
  // 32 MB pictures (4096 x 2048) with an address space of 24 MB; an empty decode needs under 16.
  constexpr long kMemoryMb = 24;
  const Bytes png = ZeroPng(4096, 2048, 1, 0, 1);
  const Bytes gif = TinyGifHugeScreen(4000, 4000, 2);  // 64 MB frames
  const Bytes icon = IconFile(1, png, false, false);
  std::vector<std::uint32_t> twoColours(std::size_t{4096} * 2048, 0xFF000000u);
  twoColours[0] = 0xFFFFFFFFu;
  const Bytes jpeg = fixtures::EncodeJpeg(4096, 2048, twoColours, {.grey = true});
  fixtures::BmpOptions oneBit;
  oneBit.bitCount = 1;
  const Bytes bmp = fixtures::EncodeBmp(4096, 2048, twoColours, oneBit);
  struct Case {
    std::string why, reader;
    const Bytes& bytes;
  };
  for (const Case& c : std::vector<Case>{{"PNG", "picture", png},
                                         {"GIF", "picture", gif},
                                         {"ICO with a PNG entry", "icon", icon},
                                         {"the same as a cursor", "cursor", icon},
                                         {"the same as a picture", "picture", icon},
                                         {"baseline JPEG", "background", jpeg},
                                         {"the same as a picture", "picture", jpeg},
                                         {"1-bit BMP", "background", bmp},
                                         {"the same as a picture", "picture", bmp}}) {
    SCOPED_TRACE(c.why + " (" + c.reader + ")");
    const std::optional<Outcome> unlimited = Decode(c.reader, c.bytes);
    ASSERT_TRUE(unlimited);
    EXPECT_NE(unlimited->status, 0) << "it does decode with the memory it needs";
    const std::optional<Outcome> limited = Decode(c.reader, c.bytes, kMemoryMb);
    ASSERT_TRUE(limited) << "the child crashed or was killed";
    EXPECT_EQ(limited->status, 0);
    EXPECT_EQ(limited->refused, rt::RefusalText(Refusal::kOutOfMemory));
  }
#endif
}

}  // namespace
