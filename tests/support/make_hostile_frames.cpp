// make_hostile_frames SET DIR: writes the hostile frame files of SET (hostile_frames.h) into
// DIR, over whatever files of those names are there. Exit status 1 for an unknown set or a
// file that cannot be written.
#include <cstdio>
#include <fstream>
#include <string>

#include "support/hostile_frames.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s claims|one_huge DIR\n", argv[0]);
    return 1;
  }
  const auto set = fixtures::HostileFrameSet(argv[1]);
  if (set.empty()) {
    std::fprintf(stderr, "unknown frame set %s\n", argv[1]);
    return 1;
  }
  for (const fixtures::HostileFrame& f : set) {
    const std::string path = std::string(argv[2]) + "/n" + std::to_string(f.number) + ".png";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(f.bytes.data()),
              static_cast<std::streamsize>(f.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), f.bytes.size());
  }
  return 0;
}
