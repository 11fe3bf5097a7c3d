// Prints how long each sound takes to make (best of three runs), for keeping an eye on the
// cost the generator adds to every build.
#include <chrono>
#include <cstdio>
#include <vector>

#include "media/sounds.h"

namespace {

template <typename F>
double BestSeconds(F make, std::size_t& bytes) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::uint8_t> made = make();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bytes = made.size();
    if (took < best) best = took;
  }
  return best;
}

}  // namespace

int main() {
  std::size_t bytes = 0;
  const double shot = BestSeconds(media::MakeShotSound, bytes);
  std::printf("MakeShotSound       %8.3f s  %9zu bytes\n", shot, bytes);
  const double music = BestSeconds(media::MakeBackgroundMusic, bytes);
  std::printf("MakeBackgroundMusic %8.3f s  %9zu bytes  (%.1f x real time)\n", music, bytes,
              143.229 / music);
  return 0;
}
