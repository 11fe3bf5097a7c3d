// decode_child: decodes one file as a reader of outside bytes does, for tests that watch what a
// decode costs from outside (peak memory, time, how it ended).
//
//   DECODE_FILE    the file to read (at most rt::kMaxFileBytes)
//   DECODE_READER  picture     SpritePicture::LoadFromBytes (every format of the engine)
//                  background  rt::DecodePicture (the box's background: JPEG, BMP, ICO, CUR)
//                  icon        rt::ReadBestIconImage (the window icon)
//                  cursor      rt::CursorFromPointerValue (a MousePointer value)
//   DECODE_MEMORY_MB  when set, the address space is limited to this many MB before the decode
//                  (setrlimit RLIMIT_AS), so that large allocations fail
//
// Exit status: the number of frames decoded, at most 200 (an icon or a cursor image counts as
// one frame; the arrow or nothing as 0); 250 when the file cannot be read; 251 for a missing or
// unknown variable. A reader that gives nothing writes why on standard error, as one line
// "refused: <reason text>".
//
// Each reader is the decode its boundary runs, called through the entry point that keeps the
// reason (DecodeSpritePicture for LoadFromBytes, ReadPlatformPicture for DecodePicture,
// ReadIconImage for ReadBestIconImage); a cursor that falls back to the arrow is read once more
// with ReadIconImage for its reason.
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/base/limits.h"
#include "runtime/base/refusal.h"
#include "runtime/core/cursors.h"
#include "runtime/image/icon_reader.h"
#include "runtime/image/picture_decoder.h"
#include "sprite/picture_loading.h"
#include "sprite/sprite_picture.h"

namespace {

// The frames a reader gave (at most 200), telling why on standard error when it gave none.
int Frames(int frames, std::optional<rt::Refusal> why) {
  if (why) std::fprintf(stderr, "refused: %s\n", rt::RefusalText(*why).data());
  return std::min(frames, 200);
}

}  // namespace

int main() {
  const char* path = std::getenv("DECODE_FILE");
  const char* readerName = std::getenv("DECODE_READER");
  if (path == nullptr || readerName == nullptr) return 251;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 250;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  if (bytes.size() > rt::kMaxFileBytes) return 250;

  if (const char* memoryMb = std::getenv("DECODE_MEMORY_MB")) {
    const rlim_t space = static_cast<rlim_t>(std::strtoul(memoryMb, nullptr, 10)) << 20;
    const rlimit limit{space, space};
    if (space == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) return 251;
  }

  const std::string_view reader(readerName);
  if (reader == "picture") {
    const auto picture = sprite::DecodeSpritePicture(bytes, sprite::kNoColorKey, false);
    return Frames(picture ? picture->frameCount() : 0, picture.reason());
  }
  if (reader == "background") {
    const rt::Decoded<rt::Bitmap> bitmap = rt::ReadPlatformPicture(bytes);
    return Frames(bitmap ? 1 : 0, bitmap.reason());
  }
  if (reader == "icon") {
    const rt::Decoded<rt::IconImage> icon = rt::ReadIconImage(bytes);
    return Frames(icon ? 1 : 0, icon.reason());
  }
  if (reader == "cursor") {
    if (rt::CursorFromPointerValue(rt::PropertyValue::FromBytes(bytes)).image) return Frames(1, {});
    return Frames(0, rt::ReadIconImage(bytes).reason());
  }
  return 251;
}
