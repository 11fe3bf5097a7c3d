// birdshoot: the game on the real window system.
#include <memory>
#include <system_error>
#include <thread>

#include "game/game.h"
#include "runtime/core/error_box.h"
#include "runtime/core/files.h"
#include "runtime/core/runtime.h"
#include "runtime/sdl/sdl_backend.h"
#include "runtime/text/font.h"

namespace {
constexpr const char* kLoadFailed = "载入启动窗口失败";
}

int main() {
  rt::EnterRunDirectory();  // where it is started from plays no part
  // The font service (fontconfig reads its configuration and font list) starts beside the
  // window system's connection instead of after it, when the score label makes its font.
  std::thread fonts;
  try {
    fonts = std::thread(rt::Font::StartFontService);
  } catch (const std::system_error&) {
    // No thread to spare: the label starts the service itself.
  }
  std::unique_ptr<rt::SdlBackend> backend = rt::SdlBackend::Create();
  if (!backend) {
    // No window system: the error comes at once, not after the font list is read. The thread
    // holds nothing the exit takes down; it ends with the process.
    if (fonts.joinable()) fonts.detach();
    rt::FailWithRuntimeError(nullptr, kLoadFailed);
  }
  if (fonts.joinable()) fonts.join();
  rt::Runtime runtime(*backend);
  if (!game::RunGame(runtime)) rt::FailWithRuntimeError(&runtime, kLoadFailed);
  return 0;
}
