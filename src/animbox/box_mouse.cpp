// PLACEHOLDER: being written.
#include "animbox/cartoon_box.h"
namespace animbox {
ObjectId CartoonBox::ObjectAt(int, int) const { return -1; }
void CartoonBox::OnMouse(const rt::MouseEvent&) {}
EventResult CartoonBox::WatchHover() { return kAllWell; }
}  // namespace animbox
