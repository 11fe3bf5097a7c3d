/*
 * Joins fixed wording and two counts: 3 and 2 give "共有：50 只，打中：3 只，跑了：2 只".
 */
#include "game/score_caption.h"

#include "runtime/base/decimal_text.h"

namespace game {

std::string ScoreCaption(std::int32_t hits, std::int32_t escapes) {
  std::string text = "共有：50 只，打中：";
  text += rt::IntToText(hits);
  text += " 只，跑了：";
  text += rt::IntToText(escapes);
  text += " 只";
  return text;
}

}  // namespace game
