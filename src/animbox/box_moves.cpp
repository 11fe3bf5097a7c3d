// PLACEHOLDER: being written.
#include "animbox/cartoon_box.h"
namespace animbox {
EventResult CartoonBox::SetPosition(SpriteObject& o, double left, double top) {
  o.left = left;
  o.top = top;
  return kAllWell;
}
CartoonBox::MoveResult CartoonBox::MoveObject(SpriteObject& o, double left, double top) {
  return {SetPosition(o, left, top), 0};
}
}  // namespace animbox
