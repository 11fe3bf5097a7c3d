/*
 * Builds GIF data in memory: palette indices become LZW codes, the codes are cut into
 * length-prefixed sub-blocks, and these follow the header, tables and descriptors in one growing
 * buffer. Each GifWriter call appends its block at once and returns the writer, so the order of
 * calls is the order of blocks in the file. The size of the global table, fixed in the
 * constructor, is kept because images without a local table choose their code size from it. The
 * LZW coder and the code packer share one bit writer and can be used without a GifWriter.
 */
#include "support/gif_encoder.h"

#include <algorithm>
#include <array>
#include <memory>

namespace testgif {
namespace {

constexpr int kMaxCodes = 4096;

// Low byte first, as GIF stores numbers; bits above the sixteenth are dropped, so 65,537 is
// written as 1.
void PutU16(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// The bits of a table with n entries (2 -> 0, 4 -> 1, ..., 256 -> 7) and its padded size.
struct TableSize {
  int bits = 0;
  std::size_t entries = 0;
};

// Doubles from 2 entries until count fits, stopping at 256: 5 colours give bits = 2 and 8 entries.
TableSize TableSizeFor(std::size_t count) {
  TableSize size{0, 2};
  while (size.entries < count && size.bits < 7) {
    ++size.bits;
    size.entries *= 2;
  }
  return size;
}

void PutTable(std::vector<std::uint8_t>& out, const std::vector<Rgb>& palette,
              std::size_t entries) {
  for (std::size_t i = 0; i < entries; ++i) {
    // Missing entries are written as black so that the table has the full length its flag byte
    // announces; a reader finds the next block by that length.
    const Rgb c = i < palette.size() ? palette[i] : Rgb{};
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
}

// Data in sub-blocks of at most blockSize bytes, then the zero terminator.
void PutSubBlocks(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> data,
                  int blockSize) {
  // A size byte holds at most 255 and a zero ends the data, so the size is clamped; a step of 0
  // would also keep the loop from advancing. With 255, 600 bytes become blocks of 255, 255 and 90.
  const std::size_t step = static_cast<std::size_t>(std::clamp(blockSize, 1, 255));
  for (std::size_t at = 0; at < data.size(); at += step) {
    const std::size_t n = std::min(step, data.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
}

// Packs codes least significant bit first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Put(int code, int width) {
    // Fewer than 8 bits wait between calls, so a 12-bit code fits easily. Codes 4, 1, 5 of 3 bits
    // each add up to 4 + 8 + 320 = 0x14C: 0x4C is written and one set bit waits.
    acc_ |= static_cast<std::uint32_t>(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
      acc_ >>= 8;
      bits_ -= 8;
    }
  }
  // Writes the waiting bits as a last byte with zeros above them, or nothing when the codes ended
  // on a byte boundary.
  void Flush() {
    if (bits_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
    acc_ = 0;
    bits_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint32_t acc_ = 0;
  int bits_ = 0;
};

// String table of the encoder: (prefix code, next byte) -> code, open addressing.
class StringTable {
 public:
  StringTable() { Reset(); }
  void Reset() { keys_.fill(kFree); }
  // Returns -1 when the string is unknown. The probe ends at the first free slot, and there is
  // always one, since fewer than 4,096 entries are added between resets.
  int Find(int prefix, std::uint8_t byte) const {
    const std::uint32_t key = Key(prefix, byte);
    for (std::size_t i = Hash(key);; i = (i + 1) & kMask) {
      if (keys_[i] == kFree) return -1;
      if (keys_[i] == key) return codes_[i];
    }
  }
  // Does not look for an equal key: the encoder adds a string only after Find has missed it.
  void Add(int prefix, std::uint8_t byte, int code) {
    const std::uint32_t key = Key(prefix, byte);
    std::size_t i = Hash(key);
    while (keys_[i] != kFree) i = (i + 1) & kMask;
    keys_[i] = key;
    codes_[i] = static_cast<std::int16_t>(code);
  }

 private:
  static constexpr std::size_t kSlots = 16384;  // four times the most entries: short probes
  static constexpr std::size_t kMask = kSlots - 1;
  static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
  // Prefix codes stay below 4,096, so a key needs at most 20 bits and cannot equal kFree.
  static std::uint32_t Key(int prefix, std::uint8_t byte) {
    return (static_cast<std::uint32_t>(prefix) << 8) | byte;
  }
  // The product wraps at 32 bits and the shift keeps its top 14, just the range of the 16,384
  // slots.
  static std::size_t Hash(std::uint32_t key) { return (key * 2654435761u >> 18) & kMask; }
  std::array<std::uint32_t, kSlots> keys_{};
  std::array<std::int16_t, kSlots> codes_{};
};

// Rows in the order an interlaced image stores them: every 8th from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
std::vector<std::uint8_t> InterlaceRows(const std::vector<std::uint8_t>& indices, int width,
                                        int height) {
  // With too few indices for the stated size, copying whole rows would read past the end, so they
  // go back in their given order.
  if (width <= 0 || height <= 0 ||
      indices.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return indices;
  }
  std::vector<std::uint8_t> out;
  out.reserve(indices.size());
  // Start row and step of each pass. Ten rows come out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
  static constexpr std::array<std::array<int, 2>, 4> kPasses{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
  for (const auto& [start, step] : kPasses) {
    for (int row = start; row < height; row += step) {
      const auto from = indices.begin() + static_cast<std::ptrdiff_t>(row) * width;
      out.insert(out.end(), from, from + width);
    }
  }
  // Anything beyond width * height is kept after the rows, as it was given.
  out.insert(
      out.end(),
      indices.begin() + static_cast<std::ptrdiff_t>(width) * static_cast<std::ptrdiff_t>(height),
      indices.end());
  return out;
}

// The smallest width from 1 to 8 bits that can number count values: 5 needs 3 bits, 256 needs 8.
int BitsFor(std::size_t count) {
  int bits = 1;
  while ((std::size_t{1} << bits) < count && bits < 8) ++bits;
  return bits;
}

}  // namespace

// Extends the current string while the table knows it; on a miss, writes its code, records the
// longer string and starts again from the new byte. Indices 1, 1, 1, 1 at size 2 give clear 4,
// then 1, 6 and 1 in 3 bits each, and end code 5 in 4 bits, because the last code has taken next
// to 9, past 2^3.
std::vector<std::uint8_t> LzwEncode(std::span<const std::uint8_t> indices, int minCodeSize,
                                    const LzwOptions& options) {
  // The upper bound keeps the starting width, one bit more than this, within the 12 bits a GIF
  // code may have.
  minCodeSize = std::clamp(minCodeSize, 2, 11);
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  std::vector<std::uint8_t> out;
  BitWriter bits(out);
  // The two arrays take 96 KiB, so the table lives on the heap.
  auto table = std::make_unique<StringTable>();
  int width = minCodeSize + 1;
  int next = clear + 2;
  auto reset = [&] {
    table->Reset();
    width = minCodeSize + 1;
    next = clear + 2;
  };

  if (options.clearFirst) bits.Put(clear, width);
  int current = -1;  // code of the string matched so far, -1 when none
  for (const std::uint8_t byte : indices) {
    if (current < 0) {
      current = byte;
      continue;
    }
    if (const int found = table->Find(current, byte); found >= 0) {
      current = found;
      continue;
    }
    bits.Put(current, width);
    // With a full table and clearWhenFull off, neither branch runs: coding goes on at 12 bits with
    // the strings already known.
    if (next < kMaxCodes) {
      table->Add(current, byte, next++);
      // The decoder adds this entry one code later, so the width grows once next passes 2^width.
      if (next > (1 << width) && width < 12) ++width;
    } else if (options.clearWhenFull) {
      // The clear code must go out before the reset, at the old width, because the decoder narrows
      // its codes only after reading it.
      bits.Put(clear, width);
      reset();
    }
    current = byte;
  }
  if (current >= 0) {
    bits.Put(current, width);
    // The decoder adds an entry for this last code too, and may widen before the end code.
    if (next < kMaxCodes) {
      ++next;
      if (next > (1 << width) && width < 12) ++width;
    }
  }
  if (options.endCode) bits.Put(end, width);
  bits.Flush();
  return out;
}

// Each code must fit its width: Put does not mask, so extra high bits would mix with the next
// code.
std::vector<std::uint8_t> PackCodes(std::span<const std::pair<int, int>> codes) {
  std::vector<std::uint8_t> out;
  BitWriter bits(out);
  for (const auto& [code, width] : codes) bits.Put(code, width);
  bits.Flush();
  return out;
}

GifWriter::GifWriter(int screenWidth, int screenHeight, std::vector<Rgb> globalPalette,
                     bool gif89a) {
  const std::string_view signature = gif89a ? "GIF89a" : "GIF87a";
  out_.reserve(64);
  for (const char c : signature) out_.push_back(static_cast<std::uint8_t>(c));
  PutU16(out_, screenWidth);
  PutU16(out_, screenHeight);
  if (globalPalette.size() > 256) globalPalette.resize(256);
  if (globalPalette.empty()) {
    out_.push_back(0x00);
  } else {
    const TableSize size = TableSizeFor(globalPalette.size());
    // 0x80 announces the table, 0x70 gives 8 bits per primary colour, and the low three bits hold
    // the size: 5 colours give 0xF2.
    out_.push_back(static_cast<std::uint8_t>(0x80 | 0x70 | size.bits));
    globalEntries_ = size.entries;
  }
  out_.push_back(0);  // background colour index
  out_.push_back(0);  // pixel aspect
  if (globalEntries_ > 0) PutTable(out_, globalPalette, globalEntries_);
}

GifWriter& GifWriter::Control(const GraphicControl& control) {
  out_.insert(out_.end(), {0x21, 0xF9, 0x04});
  out_.push_back(
      static_cast<std::uint8_t>(((control.disposal & 7) << 2) | (control.transparent ? 1 : 0)));
  PutU16(out_, control.delay);
  out_.push_back(control.transparentIndex);
  out_.push_back(0);
  return *this;
}

GifWriter& GifWriter::Comment(std::string_view text) {
  out_.insert(out_.end(), {0x21, 0xFE});
  PutSubBlocks(out_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
               255);
  return *this;
}

GifWriter& GifWriter::Application(std::string_view identifier11,
                                  std::span<const std::uint8_t> data) {
  out_.insert(out_.end(), {0x21, 0xFF, 0x0B});
  for (std::size_t i = 0; i < 11; ++i) {
    out_.push_back(i < identifier11.size() ? static_cast<std::uint8_t>(identifier11[i]) : ' ');
  }
  PutSubBlocks(out_, data, 255);
  return *this;
}

GifWriter& GifWriter::PlainText(std::string_view text) {
  out_.insert(out_.end(), {0x21, 0x01, 0x0C});
  // Grid at (0, 0), 8 x 8 cells of 8 x 8 pixels, foreground 1, background 0.
  PutU16(out_, 0);
  PutU16(out_, 0);
  PutU16(out_, 64);
  PutU16(out_, 64);
  out_.insert(out_.end(), {8, 8, 1, 0});
  PutSubBlocks(out_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
               255);
  return *this;
}

GifWriter& GifWriter::Image(const GifImage& image) {
  out_.push_back(0x2C);
  PutU16(out_, image.left);
  PutU16(out_, image.top);
  PutU16(out_, image.width);
  PutU16(out_, image.height);
  std::uint8_t flags = image.interlaced ? 0x40 : 0x00;
  std::size_t paletteEntries = globalEntries_;
  std::vector<Rgb> local = image.localPalette;
  if (local.size() > 256) local.resize(256);
  if (!local.empty()) {
    const TableSize size = TableSizeFor(local.size());
    flags |= static_cast<std::uint8_t>(0x80 | size.bits);
    paletteEntries = size.entries;
  }
  out_.push_back(flags);
  if (!local.empty()) PutTable(out_, local, paletteEntries);

  int minCodeSize = image.minCodeSize;
  if (minCodeSize == 0) {
    const std::uint8_t top =
        image.indices.empty() ? 0 : *std::max_element(image.indices.begin(), image.indices.end());
    // The indices count as well as the palette, so that a fixture may use indices beyond its table
    // and still have them coded faithfully: 4 colours with a top index of 9 need max(2, 2, 4) = 4
    // bits.
    minCodeSize =
        std::max({2, BitsFor(paletteEntries), BitsFor(static_cast<std::size_t>(top) + 1)});
  }
  out_.push_back(static_cast<std::uint8_t>(minCodeSize));

  const std::vector<std::uint8_t> rows =
      image.interlaced ? InterlaceRows(image.indices, image.width, image.height) : image.indices;
  const std::vector<std::uint8_t> codes =
      image.codes ? *image.codes : LzwEncode(rows, minCodeSize, image.lzw);
  // Kept apart from out_ so that cutDataAt counts from the first size byte. A cut of 0 drops even
  // the terminator; one at or past the end changes nothing.
  std::vector<std::uint8_t> blocks;
  PutSubBlocks(blocks, codes, image.subBlockSize);
  if (image.cutDataAt && *image.cutDataAt < blocks.size()) blocks.resize(*image.cutDataAt);
  out_.insert(out_.end(), blocks.begin(), blocks.end());
  return *this;
}

GifWriter& GifWriter::Raw(std::span<const std::uint8_t> bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  return *this;
}

GifWriter& GifWriter::Trailer() {
  out_.push_back(0x3B);
  return *this;
}

}  // namespace testgif
