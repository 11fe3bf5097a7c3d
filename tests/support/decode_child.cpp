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
// unknown variable.
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "runtime/core/cursors.h"
#include "runtime/image/icon_reader.h"
#include "runtime/base/limits.h"
#include "runtime/image/picture_decoder.h"
#include "sprite/sprite_picture.h"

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
  int frames = 0;
  if (reader == "picture") {
    sprite::SpritePicture picture;
    if (picture.LoadFromBytes(bytes, sprite::kNoColorKey, false)) frames = picture.frameCount();
  } else if (reader == "background") {
    frames = rt::DecodePicture(bytes) ? 1 : 0;
  } else if (reader == "icon") {
    frames = rt::ReadBestIconImage(bytes) ? 1 : 0;
  } else if (reader == "cursor") {
    frames = rt::CursorFromPointerValue(rt::PropertyValue::FromBytes(bytes)).image ? 1 : 0;
  } else {
    return 251;
  }
  return std::min(frames, 200);
}
