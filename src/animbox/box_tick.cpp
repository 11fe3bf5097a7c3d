// PLACEHOLDER: being written.
#include "animbox/cartoon_box.h"
namespace animbox {
std::uint32_t LastUpdateTick() { return 0; }
void ResetRepaintThrottle() {}
void CartoonBox::OnTimer(int) {}
EventResult CartoonBox::StopAdvance(ObjectId) { return kAllWell; }
}  // namespace animbox
