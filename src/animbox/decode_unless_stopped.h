// Decoding for a worker that may be stopped at any moment.
//
// A decode of hostile bytes can take long, and a stopped worker must not keep the program
// from ending meanwhile. DecodeUnlessStopped runs the decode on a helper thread of its own and
// waits for it only while the calling worker is not stopped: once it is, the call returns null
// within a few milliseconds and the helper finishes alone, freeing everything it holds when it
// ends. The decode therefore owns all it reads (capture by value) and touches no box, window
// or runtime.
#pragma once

#include <functional>
#include <memory>

#include "sprite/sprite_picture.h"

namespace rt {
class Runtime;
}

namespace animbox {

using PictureDecode = std::function<std::unique_ptr<sprite::SpritePicture>()>;

// The decode's picture, or null when the calling worker was stopped before it ended (its
// picture is then dropped by the helper). On the main thread, or when no helper thread can be
// started, the decode runs on the calling thread.
std::unique_ptr<sprite::SpritePicture> DecodeUnlessStopped(rt::Runtime& runtime,
                                                           PictureDecode decode);

}  // namespace animbox
