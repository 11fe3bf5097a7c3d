// The score caption: the text the score label shows for the counts.
#pragma once

#include <cstdint>
#include <string>

namespace game {

// "共有：50 只，打中：" hits " 只，跑了：" escapes " 只", the counts in plain decimal. The 50 is
// the number of birds one release lets fly (kBirdsPerRelease).
std::string ScoreCaption(std::int32_t hits, std::int32_t escapes);

}  // namespace game
