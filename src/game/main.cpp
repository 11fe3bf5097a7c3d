// birdshoot: the game on the real window system.
#include <memory>

#include "game/game.h"
#include "runtime/core/error_box.h"
#include "runtime/core/files.h"
#include "runtime/core/runtime.h"
#include "runtime/sdl/sdl_backend.h"

namespace {
constexpr const char* kLoadFailed = "载入启动窗口失败";
}

int main() {
  rt::EnterRunDirectory();  // where it is started from plays no part
  std::unique_ptr<rt::SdlBackend> backend = rt::SdlBackend::Create();
  if (!backend) rt::FailWithRuntimeError(nullptr, kLoadFailed);
  rt::Runtime runtime(*backend);
  if (!game::RunGame(runtime)) rt::FailWithRuntimeError(&runtime, kLoadFailed);
  return 0;
}
