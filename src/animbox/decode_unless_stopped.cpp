#include "animbox/decode_unless_stopped.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "runtime/core/runtime.h"

namespace animbox {

namespace {

// One decode handed to a helper. The helper and the waiting worker share it, so whichever lets
// go last frees the decode's inputs and its picture.
struct DecodeJob {
  PictureDecode decode;
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::unique_ptr<sprite::SpritePicture> picture;
};

// How often a worker waiting for its decode looks at its stop flag.
constexpr auto kStopPoll = std::chrono::milliseconds(2);

}  // namespace

std::unique_ptr<sprite::SpritePicture> DecodeUnlessStopped(rt::Runtime& runtime,
                                                           PictureDecode decode) {
  if (runtime.IsMainThread()) return decode();
  std::shared_ptr<DecodeJob> job;
  try {
    job = std::make_shared<DecodeJob>();
  } catch (const std::bad_alloc&) {
    return nullptr;  // no memory to hand the decode over: as bytes that do not decode
  }
  job->decode = std::move(decode);
  try {
    std::thread([job] {
      std::unique_ptr<sprite::SpritePicture> picture = job->decode();
      std::lock_guard lock(job->mutex);
      job->picture = std::move(picture);
      job->finished = true;
      job->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return job->decode();
  }
  std::unique_lock lock(job->mutex);
  while (!job->finished) {
    if (runtime.StopRequested()) return nullptr;
    job->done.wait_for(lock, kStopPoll);
  }
  return std::move(job->picture);
}

}  // namespace animbox
