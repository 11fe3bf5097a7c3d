/*
 * Builds a colour profile in memory as big-endian bytes. The small builders return one tag's data
 * apiece, starting with its signature and four zero bytes; MakeDisplayProfile joins them into a
 * body, noting where they land, then writes header, tag table and body in that order. The offsets
 * are worked out before the header is written, so the sizes assumed for header and table have to
 * match what is written later.
 */
#include "media/icc_profile.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace media {
namespace {

void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(x >> s));
}
void Put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
  v.push_back(static_cast<std::uint8_t>(x >> 8));
  v.push_back(static_cast<std::uint8_t>(x));
}
void PutSig(std::vector<std::uint8_t>& v, std::string_view four) { v.insert(v.end(), four.begin(), four.end()); }
// s15Fixed16Number
std::uint32_t Fixed(double x) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(x * 65536.0))); }
void Pad4(std::vector<std::uint8_t>& v) {
  while (v.size() % 4 != 0) v.push_back(0);
}

// Fixed scales by 65536 and rounds: 0.9642 gives 63189.8, stored as 63190 (0xF6D6).
std::vector<std::uint8_t> Xyz(double x, double y, double z) {
  std::vector<std::uint8_t> t;
  PutSig(t, "XYZ ");
  Put32(t, 0);
  Put32(t, Fixed(x));
  Put32(t, Fixed(y));
  Put32(t, Fixed(z));
  return t;
}

std::vector<std::uint8_t> TextDescription(std::string_view text) {
  std::vector<std::uint8_t> t;
  PutSig(t, "desc");
  Put32(t, 0);
  // The count includes the closing zero: 28 for the 27-character name used below.
  Put32(t, static_cast<std::uint32_t>(text.size() + 1));
  t.insert(t.end(), text.begin(), text.end());
  t.push_back(0);
  Put32(t, 0);  // Unicode language code
  Put32(t, 0);  // Unicode count
  Put16(t, 0);  // ScriptCode code
  t.push_back(0);  // ScriptCode count
  // This field has a fixed length of 67 bytes and stays in place though its count is 0.
  t.insert(t.end(), 67, 0);
  return t;
}

std::vector<std::uint8_t> Text(std::string_view text) {
  std::vector<std::uint8_t> t;
  PutSig(t, "text");
  Put32(t, 0);
  t.insert(t.end(), text.begin(), text.end());
  t.push_back(0);
  return t;
}

std::vector<std::uint8_t> GammaCurve(double gamma) {
  std::vector<std::uint8_t> t;
  PutSig(t, "curv");
  Put32(t, 0);
  Put32(t, 1);  // one entry: a pure power curve, u8Fixed8Number
  // 2.2 * 256 = 563.2, stored as 563, so the curve's real exponent is about 2.199.
  Put16(t, static_cast<std::uint16_t>(std::lround(gamma * 256.0)));
  return t;
}

}  // namespace

std::vector<std::uint8_t> MakeDisplayProfile() {
  struct Tag {
    const char* sig;
    int data;  // index into blobs
  };
  const std::vector<std::vector<std::uint8_t>> blobs = {
      TextDescription("birdshoot sRGB-like display"),
      Text("No copyright, use freely"),
      Xyz(0.9642, 1.0, 0.8249),
      Xyz(0.4361, 0.2225, 0.0139),
      Xyz(0.3851, 0.7169, 0.0971),
      Xyz(0.1431, 0.0606, 0.7141),
      GammaCurve(2.2),
  };
  // The numbers are positions in blobs, so inserting or moving a blob means renumbering here.
  const Tag tags[] = {{"desc", 0}, {"cprt", 1}, {"wtpt", 2}, {"rXYZ", 3}, {"gXYZ", 4},
                      {"bXYZ", 5}, {"rTRC", 6}, {"gTRC", 6}, {"bTRC", 6}};
  const std::size_t tagCount = std::size(tags);

  // Lay the blobs out after the header and the tag table, each on a 4-byte boundary.
  std::vector<std::uint32_t> offsets;
  // 128 + 4 + 12 * 9 = 240, itself a multiple of 4, so padding the body alone keeps the blobs
  // aligned in the file.
  std::size_t at = 128 + 4 + 12 * tagCount;
  std::vector<std::uint8_t> body;
  for (const auto& b : blobs) {
    offsets.push_back(static_cast<std::uint32_t>(at + body.size()));
    body.insert(body.end(), b.begin(), b.end());
    Pad4(body);
  }
  const std::uint32_t total = static_cast<std::uint32_t>(at + body.size());

  std::vector<std::uint8_t> p;
  Put32(p, total);
  Put32(p, 0);           // preferred CMM: none
  Put32(p, 0x02100000);  // version 2.1
  PutSig(p, "mntr");
  PutSig(p, "RGB ");
  PutSig(p, "XYZ ");
  for (std::uint16_t v : {2026, 1, 1, 0, 0, 0}) Put16(p, v);  // a fixed date keeps builds identical
  PutSig(p, "acsp");
  Put32(p, 0);  // platform
  Put32(p, 0);  // flags
  Put32(p, 0);  // manufacturer
  Put32(p, 0);  // model
  Put32(p, 0);  // attributes
  Put32(p, 0);
  Put32(p, 0);  // rendering intent: perceptual
  Put32(p, Fixed(0.9642));
  Put32(p, Fixed(1.0));
  Put32(p, Fixed(0.8249));
  Put32(p, 0);  // creator
  // The fields above come to 84 bytes, so 44 zeros follow. More than 128 would wrap the unsigned
  // subtraction to a huge count.
  p.insert(p.end(), 128 - p.size(), 0);
  Put32(p, static_cast<std::uint32_t>(tagCount));
  for (const Tag& t : tags) {
    PutSig(p, t.sig);
    Put32(p, offsets[static_cast<std::size_t>(t.data)]);
    // The size leaves out the padding: the description is 118 bytes though it takes up 120.
    Put32(p, static_cast<std::uint32_t>(blobs[static_cast<std::size_t>(t.data)].size()));
  }
  p.insert(p.end(), body.begin(), body.end());
  return p;
}

}  // namespace media
