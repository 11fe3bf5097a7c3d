// Writes the fuzzers' seed corpora: small valid files of every format and variant the readers
// know, made by the test fixtures.
//   make_seed_corpus DIR   ->  DIR/load_from_bytes/*, DIR/icon_reader/*, DIR/wav_reader/*,
//                              DIR/cartoon_object_data/*, DIR/box_properties/*,
//                              DIR/ui_stored_forms/*
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/dib_fixtures.h"
#include "support/gif_encoder.h"
#include "support/jpeg_fixtures.h"
#include "support/patterns.h"
#include "support/png_fixtures.h"
#include "support/wav_fixtures.h"
#include "sprite/cartoon_object_data.h"
#include "ui/pic_btn_data.h"
#include "ui/trans_label_data.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Replaces an existing file. The directory must already exist, since opening a stream does not
// create it; each group of seeds therefore calls create_directories first.
void Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The load_from_bytes fuzzer reads its key options from an input's last four bytes.
Bytes WithOptions(Bytes bytes, std::uint8_t flags) {
  // Appended behind the picture's last byte, so the encoded file itself stays as it was; the flags
  // byte comes first, then three fixed bytes.
  bytes.insert(bytes.end(), {flags, 0x12, 0x34, 0x56});
  return bytes;
}

// Raw rows of a w x h image of the given colour type and depth, varied values in every sample.
fixtures::PngImage PngOf(int w, int h, int colorType, int depth, bool interlaced) {
  fixtures::PngImage img;
  img.width = w;
  img.height = h;
  img.colorType = colorType;
  img.bitDepth = depth;
  img.interlaced = interlaced;
  // PNG colour types: 2 is RGB, 4 grey with alpha, 6 RGBA; grey (0) and palette (3) have one
  // sample a pixel.
  const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
  // Rounded up to whole bytes, as PNG rows are: 9 one-bit pixels take (9 + 7) / 8 = 2 bytes. At 16
  // bits a sample takes two bytes. The rows carry no filter byte.
  const std::size_t rowBytes = (static_cast<std::size_t>(w) * channels * depth + 7) / 8;
  for (int y = 0; y < h; ++y)
    for (std::size_t i = 0; i < rowBytes; ++i)
      img.rows.push_back(static_cast<std::uint8_t>((y * 31 + i * 17) & 0xFF));
  if (colorType == 3) {
    // A full table of 2^depth entries, because the row bytes above can produce any index of that
    // depth. The products wrap at 256 for the longer tables.
    const int entries = 1 << depth;
    for (int i = 0; i < entries; ++i) img.paletteRgb.insert(img.paletteRgb.end(),
        {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 3)});
  }
  return img;
}

// Object template stored forms: every version, every field set, and the game's two templates.
void WriteCartoonObjectSeeds(const fs::path& root) {
  const fs::path dir = root / "cartoon_object_data";
  fs::create_directories(dir);
  // Nearly every field gets a value of its own, so a reader that mixes up two fields shows
  // different results.
  sprite::CartoonObjectData full;
  full.text = "文字\n2";
  full.font = Bytes(60, 0);
  full.font[28] = 'S';
  full.TextColor = 0x0000FF;
  full.picture = fixtures::EncodePngRgba(3, 2, fixtures::GradientArgb(3, 2));
  full.AutoGetTransColor = true;
  full.PlayGIF = true;
  full.GIFDelay = 500;
  full.TrendDepth = 30;
  full.light = -10;
  full.alpha = 20;
  full.zoom = 1500;
  full.angle = 45;
  full.RotateFollow = true;
  full.TurnType = 3;
  full.ExistTime = 1000;
  full.CreateSound = {1, 2};
  full.DestroySound = {3};
  full.CollideAllowed = true;
  full.CollidedSound = {4, 5, 6};
  full.type = 7;
  const Bytes v3 = sprite::WriteCartoonObjectData(full);
  Write(dir / "full-v3.bin", v3);
  // Versions 1 and 2 lack TurnType (and type): the same stream without those fields.
  constexpr std::size_t kTypeAt = 17 * 4;
  Bytes v2 = v3;
  // The version is the stream's first field, stored low byte first, so changing byte 0 is enough
  // for small numbers.
  v2[0] = 2;
  // The two fields sit at offsets 68 and 72. Version 2 loses bytes 72 to 75; version 1 is then
  // made from version 2 by removing 68 to 71. Taking the later field first keeps kTypeAt valid for
  // the second cut.
  v2.erase(v2.begin() + kTypeAt + 4, v2.begin() + kTypeAt + 8);
  Write(dir / "full-v2.bin", v2);
  Bytes v1 = v2;
  v1[0] = 1;
  v1.erase(v1.begin() + kTypeAt, v1.begin() + kTypeAt + 4);
  Write(dir / "full-v1.bin", v1);
  sprite::CartoonObjectData live;
  live.angle = 90;
  Write(dir / "live-bird.bin", sprite::WriteCartoonObjectData(live));
  sprite::CartoonObjectData shot;
  shot.angle = 180;
  shot.TurnType = 2;
  shot.picture = fixtures::EncodePngRgba(4, 3, fixtures::GradientArgb(4, 3));
  Write(dir / "shot-bird.bin", sprite::WriteCartoonObjectData(shot));
  Bytes v4 = sprite::WriteCartoonObjectData(live);
  // The contents stay in the version 3 layout; the version number is the one thing a reader can
  // object to.
  v4[0] = 4;
  Write(dir / "refused-v4.bin", v4);
}

// GIF decoder seeds: every feature the decoder reads and the odd cases it must survive, each
// small so that mutations reach deep into the code streams.
void WriteGifSeeds(const fs::path& root) {
  const fs::path dir = root / "gif_decoder";
  fs::create_directories(dir);
  using testgif::GifImage;
  using testgif::GifWriter;
  const std::vector<testgif::Rgb> palette{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  // Makes an image whose indices all lie below colours, which must therefore not exceed the
  // palette in use. The i / w term shifts the pattern from row to row: with w = 6 and 4 colours
  // the first row is 0 3 2 1 0 3 and the second starts with 3.
  auto image = [](int left, int top, int w, int h, int colours) {
    GifImage img;
    img.left = left;
    img.top = top;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) img.indices.push_back(static_cast<std::uint8_t>((i * 7 + i / w) % colours));
    return img;
  };
  Write(dir / "single.gif", GifWriter(6, 5, palette).Image(image(0, 0, 6, 5, 4)).Trailer().bytes());
  Write(dir / "gif87a.gif", GifWriter(4, 3, palette, false).Image(image(0, 0, 4, 3, 4)).Trailer().bytes());
  {
    GifWriter anim(12, 10, palette);
    // The browser loop extension: sub-block id 1, then a 16-bit repeat count, where 0 means
    // forever.
    const std::uint8_t loop[] = {1, 0, 0};
    anim.Application("NETSCAPE2.0", loop).Comment("seed");
    // One image for each disposal method from 0 to 3, with the flag set for 1 and 3 and final
    // values of 0, 5, 10 and 15, so a zero is covered too. The images overlap, which makes
    // restoring visible. The last one starts at (6, 3) and ends at 11 x 9, still inside the 12 x
    // 10 screen.
    for (int disposal = 0; disposal < 4; ++disposal) {
      anim.Control({disposal, disposal % 2 == 1, 3, static_cast<std::uint16_t>(disposal * 5)});
      anim.Image(image(disposal * 2, disposal, 5, 6, 4));
    }
    // Ends at column 14 and row 12, so a decoder has to cut it on both sides.
    anim.Image(image(8, 8, 6, 4, 4));  // no control of its own, reaches beyond the screen
    Write(dir / "animated-disposal.gif", anim.Trailer().bytes());
  }
  {
    // Eleven rows are enough for all four interlace passes: rows 0 and 8, then 4, then 2, 6 and
    // 10, then the odd ones.
    GifImage interlaced = image(0, 0, 7, 11, 4);
    interlaced.interlaced = true;
    // Uses indices up to 7, which the four-colour global table cannot serve, so the eight-entry
    // local palette is needed.
    GifImage local = image(1, 1, 5, 5, 8);
    local.localPalette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}, {19, 20, 21}, {22, 23, 24}};
    Write(dir / "interlaced-local.gif",
          GifWriter(7, 11, palette).Image(interlaced).PlainText("text").Image(local).Trailer().bytes());
  }
  {
    std::vector<testgif::Rgb> wide;
    for (int i = 0; i < 256; ++i) wide.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 0});
    GifImage full = image(0, 0, 64, 48, 256);
    // Scatters the indices in place of the regular pattern, which leaves the LZW coder few repeats
    // to join. With 256 palette entries any byte is a valid index.
    for (std::size_t i = 0; i < full.indices.size(); ++i) full.indices[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    full.lzw.clearWhenFull = false;
    full.subBlockSize = 200;
    Write(dir / "full-table-no-clear.gif", GifWriter(64, 48, wide).Image(full).Trailer().bytes());
  }
  {
    GifImage cut = image(0, 0, 20, 20, 4);
    // A complete image comes first, so a decoder has a frame to keep when the second one breaks
    // off. No trailer is written after the cut.
    cut.cutDataAt = 40;
    Write(dir / "cut-data.gif", GifWriter(20, 20, palette).Image(image(0, 0, 20, 20, 2)).Image(cut).bytes());
  }
  {
    GifImage bad = image(0, 0, 3, 1, 4);
    bad.minCodeSize = 2;
    // Pairs of code and width in bits. With a minimum code size of 2, 4 is the clear code, 5 the
    // end code and 6 the first free entry. Right after a clear, entry 6 does not exist yet, so the
    // stream is invalid at its second code.
    const std::pair<int, int> codes[] = {{4, 3}, {6, 3}, {5, 3}};
    bad.codes = testgif::PackCodes(codes);
    // An extension with label 0x99, one sub-block of a single byte, and the terminator. It stands
    // between two images, so what follows an unknown label is exercised as well.
    const std::uint8_t unknown[] = {0x21, 0x99, 0x01, 0x00, 0x00};
    Write(dir / "bad-code-unknown-label.gif",
          GifWriter(3, 2).Image(image(0, 0, 3, 2, 2)).Raw(unknown).Image(bad).Trailer().bytes());
  }
}

// Animation box stored forms, built field by field: versions 1 and 2 with and without font and
// picture, the game's stretched field, values out of range, and forms that must be refused.
void WriteBoxPropertiesSeeds(const fs::path& root) {
  const fs::path dir = root / "box_properties";
  fs::create_directories(dir);
  // Writes the low 32 bits, low byte first. The 64-bit parameter takes both negative numbers and
  // colours such as 0xFF000000 without a cast: -1 becomes FF FF FF FF.
  auto i32 = [](Bytes& b, std::int64_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  };
  // A length followed by the bytes; an empty block is just four zero bytes.
  auto block = [&](Bytes& b, const Bytes& bytes) {
    i32(b, static_cast<std::int64_t>(bytes.size()));
    b.insert(b.end(), bytes.begin(), bytes.end());
  };
  // border, BackColor, PicDrawMode, PenStyle, DrawRop2, PenWidth, PenColor, BrushStyle,
  // BrushColor, TextColor, TextBackColor
  auto v2 = [&](const std::vector<std::int64_t>& values, const Bytes& font, const Bytes& pic) {
    // values must hold the eleven fields in the order listed above; nothing checks the count. The
    // font and picture blocks come last, so when both are empty the stream ends in 8 zero bytes.
    Bytes b;
    i32(b, 2);
    for (std::int64_t v : values) i32(b, v);
    block(b, font);
    block(b, pic);
    return b;
  };
  const std::vector<std::int64_t> defaults{0, 0xFF000000, 0, 1, 12, 0, 0, 1, 0xFFFFFF, 0, 0xFF000000};
  Bytes font(60, 0);
  // Together with the three FF bytes after it this is the little-endian 32-bit number -12.
  font[0] = 0xF4;  // height -12
  font[1] = font[2] = font[3] = 0xFF;
  font[28] = 'A';
  const Bytes png = fixtures::EncodePngRgba(3, 2, fixtures::GradientArgb(3, 2));
  const Bytes jpeg = fixtures::EncodeJpeg(6, 4, fixtures::GradientArgb(6, 4, false));
  Write(dir / "v2-defaults.bin", v2(defaults, {}, {}));
  Write(dir / "v2-font-pic.bin", v2({4, 0x123456, 3, 6, 15, 32767, 0xFF, 55, 0xFF00, 0xFF0000, 0}, font, png));
  std::vector<std::int64_t> field = defaults;
  field[2] = 1;
  Write(dir / "v2-game-field.bin", v2(field, {}, jpeg));
  Write(dir / "v2-font-only.bin", v2(defaults, font, {}));
  // Some values go just past those of v2-font-pic.bin: DrawRop2 16 against 15 and BrushStyle 56
  // against 55. Others are negative or far too large.
  Write(dir / "v2-out-of-range.bin", v2({9, -1, -4, 99, 16, 40000, -1, 56, -1, -1, -1}, {}, {}));
  {
    Bytes negative = v2(defaults, {}, {});
    // Removes the two zero lengths of the empty font and picture, so that negative lengths can
    // take their place.
    negative.resize(negative.size() - 8);
    i32(negative, -1);
    i32(negative, INT32_MIN);
    Write(dir / "v2-negative-lengths.bin", negative);
  }
  // Version 1 has three fields after the version and then the picture block alone, without a font.
  for (bool withPic : {false, true}) {
    Bytes v1;
    i32(v1, 1);
    for (std::int64_t v : {2, 0x00FFFF, 2}) i32(v1, v);
    block(v1, withPic ? png : Bytes{});
    Write(dir / (withPic ? "v1-pic.bin" : "v1-no-pic.bin"), v1);
  }
  Bytes cut = v2(defaults, font, png);
  // Half of the picture is missing while its length field still gives the full size, so the block
  // claims more than the stream holds.
  cut.resize(cut.size() - png.size() / 2);
  Write(dir / "cut-in-pic.bin", cut);
  Bytes v3 = v2(defaults, {}, {});
  v3[0] = 3;
  Write(dir / "refused-v3.bin", v3);
}

// Picture button and transparent label stored forms (one fuzzer reads each input as both):
// defaults, every field set, the game's button and label, values to clamp, refused versions
// and forms cut short.
void WriteUiStoredFormSeeds(const fs::path& root) {
  const fs::path dir = root / "ui_stored_forms";
  fs::create_directories(dir);
  const Bytes png = fixtures::EncodePngRgba(3, 2, fixtures::GradientArgb(3, 2));
  ui::PicBtnData button;
  button.normalPicture = png;
  button.hoverPicture = fixtures::EncodePngRgba(2, 2, fixtures::GradientArgb(2, 2));
  Write(dir / "button-game.bin", ui::WritePicBtnData(button));
  ui::PicBtnData full = button;
  full.toggleMode = 1;
  full.latched = 1;
  full.pressedPicture = png;
  full.disabledPicture = png;
  full.transparentColor = 0x00FF00FF;
  Write(dir / "button-full.bin", ui::WritePicBtnData(full));
  Write(dir / "button-defaults.bin", ui::WritePicBtnData({}));
  Bytes clamped = ui::WritePicBtnData({});
  // The version fills bytes 0 to 3, the toggle mode 4 to 7 and the latched field 8 to 11. Byte 11
  // is the highest of its field, so 0x80 sets the sign bit.
  clamped[4] = 7;     // toggle mode 7
  clamped[11] = 0x80;  // latched negative
  Write(dir / "button-to-clamp.bin", clamped);
  Bytes cutButton = ui::WritePicBtnData(full);
  cutButton.resize(cutButton.size() / 2);
  Write(dir / "button-cut.bin", cutButton);

  ui::TransLabelData label;
  label.caption = "共有：50 只，打中：0 只，跑了：0 只";
  Bytes font(60, 0);
  font[0] = 0xF4;  // height -12
  font[1] = font[2] = font[3] = 0xFF;
  label.font = font;
  label.textColor = 0xFFFFFF;
  label.horizontalAlign = 1;
  label.verticalAlign = 1;
  Write(dir / "label-game.bin", ui::WriteTransLabelData(label));
  Write(dir / "label-defaults.bin", ui::WriteTransLabelData({}));
  ui::TransLabelData odd = label;
  // The explicit length keeps the zero byte and the b; built from the literal alone, the string
  // would end after the a.
  odd.caption = std::string("a\0b", 3);
  odd.textEffect = -5;
  odd.horizontalAlign = 9;
  odd.wordWrap = -1;
  odd.verticalAlign = 3;
  Write(dir / "label-to-clamp.bin", ui::WriteTransLabelData(odd));
  Bytes cutLabel = ui::WriteTransLabelData(label);
  cutLabel.resize(cutLabel.size() - 3);
  Write(dir / "label-cut.bin", cutLabel);
  Bytes newer = ui::WriteTransLabelData(label);
  newer[0] = 2;
  Write(dir / "refused-v2.bin", newer);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_seed_corpus DIR\n", stderr);
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path pictures = root / "load_from_bytes";
  const fs::path icons = root / "icon_reader";
  fs::create_directories(pictures);
  fs::create_directories(icons);

  const auto argb = fixtures::GradientArgb(12, 9);
  const auto opaque = fixtures::GradientArgb(12, 9, false);
  // Counts the picture seeds so that their flags run 0, 1, 2, 3, 0 and so on. A seed added in the
  // middle shifts the flags of those after it.
  int n = 0;
  auto picture = [&](const std::string& name, const Bytes& bytes) {
    Write(pictures / name, WithOptions(bytes, static_cast<std::uint8_t>(n++ % 4)));
  };

  picture("rgba.png", fixtures::EncodePngRgba(12, 9, argb));
  picture("rgba-interlaced.png", fixtures::EncodePngRgba(12, 9, argb, true));
  // A width of 9 leaves the last byte of a row partly used at 1, 2 and 4 bits: 9, 18 and 36 bits
  // need 2, 3 and 5 bytes. One depth in each of these two loops is interlaced.
  for (int depth : {1, 2, 4, 8}) picture("palette" + std::to_string(depth) + ".png", fixtures::EncodePng(PngOf(9, 5, 3, depth, depth == 4)));
  for (int depth : {1, 2, 4, 8, 16}) picture("grey" + std::to_string(depth) + ".png", fixtures::EncodePng(PngOf(9, 5, 0, depth, depth == 2)));
  picture("grey-alpha.png", fixtures::EncodePng(PngOf(7, 4, 4, 8, false)));
  picture("rgb16.png", fixtures::EncodePng(PngOf(7, 4, 2, 16, true)));
  {
    fixtures::PngImage bg = PngOf(7, 4, 6, 8, false);
    bg.bkgdRgb = std::array<std::uint16_t, 3>{10, 200, 30};
    picture("rgba-bkgd.png", fixtures::EncodePng(bg));
  }
  picture("baseline.jpg", fixtures::EncodeJpeg(12, 9, opaque));
  picture("progressive.jpg", fixtures::EncodeJpeg(12, 9, opaque, {.progressive = true}));
  picture("grey.jpg", fixtures::EncodeJpeg(12, 9, opaque, {.grey = true}));
  for (int bits : {1, 4, 8}) {
    std::vector<std::uint32_t> few(opaque.size());
    const std::uint32_t levels = 1u << bits;  // grey levels the palette can hold
    // Keeps the number of colours within the palette by spreading grey levels evenly: 1 bit gives
    // 0 and 255, 4 bits steps of 17, 8 bits steps of 1. Multiplying by 0x010101 copies the level
    // into R, G and B.
    for (std::size_t i = 0; i < few.size(); ++i) few[i] = 0xFF000000u | ((i % levels) * (255 / (levels - 1)) * 0x010101u);
    picture("palette" + std::to_string(bits) + ".bmp", fixtures::EncodeBmp(12, 9, few, {.bitCount = bits}));
  }
  picture("rgb16.bmp", fixtures::EncodeBmp(12, 9, opaque, {.bitCount = 16}));
  picture("rgb565.bmp", fixtures::EncodeBmp(12, 9, opaque, {.bitCount = 16, .bitFields = true}));
  picture("rgb24.bmp", fixtures::EncodeBmp(12, 9, opaque, {.bitCount = 24}));
  picture("rgb32-topdown.bmp", fixtures::EncodeBmp(12, 9, argb, {.bitCount = 32, .topDown = true}));
  // The header size selects the BMP variant: 124 is BITMAPV5HEADER, and 12 in the next seed is the
  // old BITMAPCOREHEADER.
  picture("v5-bitfields.bmp", fixtures::EncodeBmp(12, 9, argb, {.bitCount = 32, .bitFields = true, .headerSize = 124}));
  picture("core.bmp", fixtures::EncodeBmp(12, 9, opaque, {.bitCount = 24, .headerSize = 12}));
  // The smallest GIF: a 1 x 1 image, global table of two colours, LZW minimum code size 2.
  picture("tiny.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                       0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B});

  std::vector<fixtures::IconEntry> entries;
  entries.push_back({.width = 32, .height = 32, .argb = fixtures::GradientArgb(32, 32), .bitCount = 32});
  Write(icons / "game-style.ico", fixtures::EncodeIconFile(entries, false));
  // Set only after the icon is written; the same entry then serves for the cursor.
  entries[0].hotspotX = entries[0].hotspotY = 15;
  Write(icons / "game-style.cur", fixtures::EncodeIconFile(entries, true));
  std::vector<fixtures::IconEntry> mixed;
  for (int bits : {1, 4, 8, 24}) {
    // Palette depths hold at most 2^bits colours: grey levels, with alpha for the AND mask.
    std::vector<std::uint32_t> pixels(64);
    // An 8 x 8 image has 64 pixels, so more levels would be of no use at 8 and 24 bits. The step
    // is then 255 / 63 = 4, giving greys from 0 to 252. Every third pixel is transparent.
    const std::uint32_t levels = bits >= 8 ? 64 : 1u << bits;
    for (std::uint32_t i = 0; i < 64; ++i) {
      const std::uint32_t grey = (i % levels) * (255 / (levels - 1));
      pixels[i] = (i % 3 == 0 ? 0u : 0xFF000000u) | (grey * 0x010101u);
    }
    mixed.push_back({.width = 8, .height = 8, .argb = pixels, .bitCount = bits});
  }
  mixed.push_back({.width = 6, .height = 5, .argb = fixtures::GradientArgb(6, 5), .png = true});
  Write(icons / "mixed.ico", fixtures::EncodeIconFile(mixed, false));
  // Feeds the icon files to the picture corpus as well, so it must run after the last of them is
  // written. It takes whatever the directory holds, including files from an earlier run, and in
  // unspecified order, so the flags a given icon gets can differ between systems.
  for (const auto& entry : fs::directory_iterator(icons)) {
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    picture(entry.path().filename().string(), bytes);
  }
  // WAV files: the game's layout in every accepted format, odd padding, extensible, cut data.
  const fs::path sounds = root / "wav_reader";
  fs::create_directories(sounds);
  // Twelve bytes divide evenly into the frames of all four PCM layouts, which are 1, 2, 2 and 4
  // bytes long.
  const Bytes samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (int channels : {1, 2})
    for (int bits : {8, 16})
      Write(sounds / ("pcm" + std::to_string(channels) + "ch" + std::to_string(bits) + ".wav"),
            fixtures::EncodeWav(channels, 22050, bits, samples));
  // The three-byte chunk needs RIFF's padding byte, so a reader that steps by the bare size misses
  // the fmt chunk.
  Write(sounds / "odd-chunks.wav",
        fixtures::EncodeWavChunks({{"junk", {1, 2, 3}}, {"fmt ", fixtures::FmtBody(1, 2, 44100, 16)},
                                   {"data", samples}}));
  {
    Bytes fmt = fixtures::FmtBody(0xFFFE, 2, 48000, 16);
    // The first two bytes give the size of the rest: 22 of the 24 bytes here.
    const Bytes extension = {22, 0, 16, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0,
                             0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    fmt.insert(fmt.end(), extension.begin(), extension.end());
    Write(sounds / "extensible.wav", fixtures::EncodeWavChunks({{"fmt ", fmt}, {"data", samples}}));
  }
  {
    // IMA ADPCM, mono: 36-byte blocks of 65 samples (cbSize 2, then samples per block).
    Bytes fmt = fixtures::FmtBody(0x11, 1, 22050, 4);
    // Each mono block starts with a 4-byte header that holds one sample; the other 32 bytes hold
    // two each, so 32 * 2 + 1 = 65.
    fmt[12] = 36;  // block align
    fmt.insert(fmt.end(), {2, 0, 65, 0});
    // Two whole blocks of 36 bytes.
    Bytes block(72, 0x35);
    Write(sounds / "ima-adpcm.wav", fixtures::EncodeWavChunks({{"fmt ", fmt}, {"data", block}}));
  }
  Write(sounds / "float.wav",
        fixtures::EncodeWavChunks({{"fmt ", fixtures::FmtBody(3, 2, 44100, 32)}, {"data", samples}}));
  Write(sounds / "a-law.wav",
        fixtures::EncodeWavChunks({{"fmt ", fixtures::FmtBody(6, 1, 8000, 8)}, {"data", samples}}));
  // The data chunk claims 4000 bytes but only the 12 sample bytes follow.
  Write(sounds / "cut-data.wav",
        fixtures::EncodeWavChunks({{"fmt ", fixtures::FmtBody(1, 1, 8000, 8)}, {"data", samples, 4000u}}));

  WriteCartoonObjectSeeds(root);
  WriteGifSeeds(root);
  WriteBoxPropertiesSeeds(root);
  WriteUiStoredFormSeeds(root);
  std::printf("seed corpus written to %s\n", root.c_str());
  return 0;
}
