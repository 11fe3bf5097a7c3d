// Fresh frame memory made ready for writing in one step.
//
// A GIF frame is a fresh block of the screen's size, written whole right after it is
// allocated. Left to itself the system maps such a block a page at a time, one fault per 4 KiB
// as the writes reach it; asking for the whole block at once maps the same pages with one call
// (on a virtual machine about half the cost of a frame of small changes went to those faults).
// Only a hint: where the system has no such request, or refuses it, nothing happens and the
// writes map the pages as before. The block's content is left as it is.
#pragma once

#include <cstddef>

namespace sprite::gif {

// Maps the whole pages inside [data, data + bytes) for writing, when the system can.
void MapForWriting(void* data, std::size_t bytes);

}  // namespace sprite::gif
