#include "runtime/sdl/sdl_backend.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "runtime/base/limits.h"
#include "runtime/sdl/alsa_messages.h"
#include "runtime/sdl/desktop_scale.h"
#include "runtime/sdl/sdl_input.h"
#include "runtime/sdl/sdl_present.h"
#include "runtime/sdl/sdl_video_drivers.h"
#include "runtime/sdl/x11_errors.h"
#include "runtime/sound/mixer_output.h"

namespace rt {
namespace {

// SDL video is one per process; a second backend would share and then shut down the first's.
std::atomic<bool> g_backendAlive{false};

struct Borders {
  int top = 0, left = 0, bottom = 0, right = 0;
};
// Floor division, so that pointer positions left of or above a window stay outside it.
int FloorDiv(int value, int divisor) {
  const int q = value / divisor;
  return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

// The frame the window manager put around the window; zeros when there is none (or no
// window manager says).
Borders BordersOf(SDL_Window* window) {
  Borders b;
  if (SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0) return {};
  return b;
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Create() {
  if (g_backendAlive.exchange(true)) return nullptr;
  // The native window framebuffer: presenting rectangles then sends only those rectangles.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A closed last window is the runtime's business, not a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The click that activates a window still counts (the first shot must hit).
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  std::unique_ptr<SdlBackend> backend(new SdlBackend);
  if (!sdl::PreferWindowSystemDrivers()) return nullptr;
  // Before the video start: SDL chains to the handler it finds there and puts it back when it
  // closes its connections, and the wake messages' errors come in at that close.
  sdl::DropErrorsOfMessagesToGoneWindows();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;  // the destructor lets go
  backend->videoStarted_ = true;
  const Uint32 wakeType = SDL_RegisterEvents(1);
  if (wakeType == static_cast<Uint32>(-1)) return nullptr;
  backend->wakeEventType_ = wakeType;
  SDL_StopTextInput();  // keys only: no input-method window
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool x11 = driver && std::string_view(driver) == "x11";
  backend->scale_ = sdl::ScaleFactor(sdl::DesktopScaleHints(x11));
  backend->cursors_ = std::make_unique<sdl::CursorCache>(x11, backend->scale_);
  sdl::SilenceAlsaMessages();  // no sound card is no news: the output just stays silent
  backend->sound_ = OpenSoundOutput();
  return backend;
}

SdlBackend::~SdlBackend() {
  windows_.clear();
  cursors_.reset();
  sound_.reset();
  if (videoStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  g_backendAlive.store(false);
}

SdlBackend::WindowRecord* SdlBackend::Find(WindowHandle window) {
  const auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}
const SdlBackend::WindowRecord* SdlBackend::Find(WindowHandle window) const {
  const auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

Size SdlBackend::ScreenSize() {
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return {};
  return {bounds.w / scale_, bounds.h / scale_};
}

Point SdlBackend::Scaled(Point p) const { return {p.x * scale_, p.y * scale_}; }

Point SdlBackend::Unscaled(Point p) const {
  if (scale_ == 1) return p;
  return {FloorDiv(p.x, scale_), FloorDiv(p.y, scale_)};
}

WindowHandle SdlBackend::CreateWindow(const WindowSpec& asked) {
  if (!PictureSizeAllowed(asked.clientSize.width, asked.clientSize.height) ||
      !PictureSizeAllowed(std::int64_t{asked.clientSize.width} * scale_,
                          std::int64_t{asked.clientSize.height} * scale_))
    return 0;
  const Size shown{asked.clientSize.width * scale_, asked.clientSize.height * scale_};
  WindowRecord* owner = asked.owner != 0 ? Find(asked.owner) : nullptr;
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (asked.resizable) flags |= SDL_WINDOW_RESIZABLE;
  // Placed for real at ShowWindow, once the frame is known; this is the frameless guess.
  Point at = Scaled(asked.outerPosition.value_or(Point{}));
  if (!asked.outerPosition) {
    SDL_Rect display{0, 0, 0, 0};
    SDL_GetDisplayBounds(0, &display);
    at = {display.x + (display.w - shown.width) / 2, display.y + (display.h - shown.height) / 2};
  }
  sdl::WindowPtr window(SDL_CreateWindow(asked.title.c_str(), at.x, at.y, shown.width, shown.height, flags));
  if (!window) return 0;
  if (owner) SDL_SetWindowModalFor(window.get(), owner->window.get());
  DescribeToWindowManager(window.get(), asked);
  const WindowHandle handle = SDL_GetWindowID(window.get());
  if (handle == 0) return 0;
  WindowRecord& record = windows_[handle];
  record.window = std::move(window);
  record.asked = asked;
  record.shownSize = shown;
  return handle;
}

void SdlBackend::Place(WindowRecord& record) {
  SDL_Window* window = record.window.get();
  const Borders b = BordersOf(window);
  Point outer;
  if (record.asked.outerPosition) {
    outer = Scaled(*record.asked.outerPosition);
  } else {
    SDL_Rect display{0, 0, 0, 0};
    SDL_GetDisplayBounds(0, &display);
    outer = {display.x + (display.w - (record.shownSize.width + b.left + b.right)) / 2,
             display.y + (display.h - (record.shownSize.height + b.top + b.bottom)) / 2};
  }
  SDL_SetWindowPosition(window, outer.x + b.left, outer.y + b.top);
  record.framePlaced = b.top != 0 || b.left != 0 || b.bottom != 0 || b.right != 0;
}

void SdlBackend::ShowWindow(WindowHandle handle) {
  WindowRecord* record = Find(handle);
  if (!record) return;
  SDL_ShowWindow(record->window.get());
  Place(*record);
  if (record->asked.owner != 0) SDL_RaiseWindow(record->window.get());
  record->shownOrder = ++showCounter_;
}

void SdlBackend::DestroyWindow(WindowHandle handle) {
  const WindowRecord* record = Find(handle);
  const bool hadFocus = record != nullptr && SDL_GetKeyboardFocus() == record->window.get();
  windows_.erase(handle);
  if (cursors_) cursors_->Prune({});
  if (!hadFocus) return;
  // The keyboard goes back to the window shown last, as a window manager would hand it on;
  // with none, it would go nowhere and keys typed next would be lost.
  WindowRecord* next = nullptr;
  for (auto& [h, r] : windows_) {
    if (r.shownOrder != 0 && (next == nullptr || r.shownOrder > next->shownOrder)) next = &r;
  }
  if (next == nullptr) return;
  SDL_RaiseWindow(next->window.get());
  SDL_SetWindowInputFocus(next->window.get());
}

void SdlBackend::SetWindowIcon(WindowHandle handle, const Bitmap& icon) {
  WindowRecord* record = Find(handle);
  if (!record) return;
  if (sdl::SurfacePtr surface = sdl::SurfaceOver(icon.view())) {
    SDL_SetWindowIcon(record->window.get(), surface.get());  // SDL keeps a copy
  }
}

Point SdlBackend::WindowPosition(WindowHandle handle) {
  WindowRecord* record = Find(handle);
  if (!record) return {};
  Point client;
  SDL_GetWindowPosition(record->window.get(), &client.x, &client.y);
  const Borders b = BordersOf(record->window.get());
  return Unscaled({client.x - b.left, client.y - b.top});
}

SDL_Surface* SdlBackend::Surface(WindowRecord& record) {
  SDL_Surface* surface = SDL_GetWindowSurface(record.window.get());
  if (surface != record.surface) {
    // Another surface (or none): what was drawn into the last one is gone, and a new one must
    // be shown whole.
    record.surface = surface;
    record.surfaceStale = true;
    ++record.surfaceEpoch;
  }
  return surface;
}

Backend::PaintBuffer SdlBackend::PresentBuffer(WindowHandle handle) {
  WindowRecord* record = Find(handle);
  if (!record) return {};
  SDL_Surface* surface = Surface(*record);
  if (!surface || scale_ != 1) return {{}, record->surfaceEpoch};
  return {sdl::LendablePixels(*surface, record->asked.clientSize), record->surfaceEpoch};
}

void SdlBackend::Present(WindowHandle handle, const ConstXrgbView& frame,
                         std::span<const Rect> dirty) {
  WindowRecord* record = Find(handle);
  if (!record) return;
  SDL_Surface* surface = Surface(*record);
  if (!surface) return;
  if (frame.size() != record->asked.clientSize) return;
  const Rect whole = frame.bounds();
  const std::span<const Rect> rects = record->surfaceStale ? std::span<const Rect>(&whole, 1) : dirty;
  std::vector<SDL_Rect> shown;
  if (scale_ == 1 && frame.data() == surface->pixels) {
    shown = sdl::ClippedRects(*surface, rects);  // composed in place: nothing to copy
  } else {
    shown = scale_ == 1 ? sdl::CopyRects(*surface, frame, rects)
                        : sdl::CopyRectsScaled(*surface, frame, rects, scale_);
  }
  if (shown.empty()) return;
  record->surfaceStale = false;
  SDL_UpdateWindowSurfaceRects(record->window.get(), shown.data(), static_cast<int>(shown.size()));
}

void SdlBackend::SetCursor(WindowHandle handle, const CursorShape& shape) {
  WindowRecord* record = Find(handle);
  if (!record || !cursors_) return;
  record->cursor = shape;
  if (SDL_GetMouseFocus() == record->window.get()) SDL_SetCursor(cursors_->Get(shape));
  cursors_->Prune(shape);
}

Backend::PointerState SdlBackend::QueryPointer() {
  Point global;
  SDL_GetGlobalMouseState(&global.x, &global.y);
  const WindowRecord* best = nullptr;
  WindowHandle bestHandle = 0;
  Point bestClient;
  for (const auto& [handle, record] : windows_) {
    if (record.shownOrder == 0 || (best && record.shownOrder < best->shownOrder)) continue;
    if (SDL_GetWindowFlags(record.window.get()) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) continue;
    Point origin;
    SDL_GetWindowPosition(record.window.get(), &origin.x, &origin.y);
    const Point client = Unscaled({global.x - origin.x, global.y - origin.y});
    if (!Rect{0, 0, record.asked.clientSize.width, record.asked.clientSize.height}.Contains(client)) continue;
    best = &record;
    bestHandle = handle;
    bestClient = client;
  }
  return {bestHandle, bestClient};
}

std::optional<InputEvent> SdlBackend::Handle(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    InputEvent quit;
    quit.kind = InputKind::QuitRequested;
    quit.tick = clock_.Now();
    return quit;
  }
  if (event.type == SDL_WINDOWEVENT) {
    if (WindowRecord* record = Find(event.window.windowID)) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_ENTER:
          if (cursors_) SDL_SetCursor(cursors_->Get(record->cursor));
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // SDL takes the window surface back: the next one is new, even at the same address.
          record->surface = nullptr;
          record->surfaceStale = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
          record->surfaceStale = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          // Window managers often tell the frame only after the first map: place again, once.
          if (!record->framePlaced && record->shownOrder != 0) {
            const Borders b = BordersOf(record->window.get());
            if (b.top != 0 || b.left != 0 || b.bottom != 0 || b.right != 0) Place(*record);
          }
          break;
        default:
          break;
      }
    }
  }
  // Maps SDL's tick base onto the clock as of now: exact to the millisecond, no drift.
  const std::uint32_t offset = clock_.Now() - SDL_GetTicks();
  auto input = sdl::TranslateEvent(event, offset);
  if (!input || !Find(input->window)) return std::nullopt;
  input->position = Unscaled(input->position);
  return input;
}

std::optional<InputEvent> SdlBackend::WaitEvent(std::optional<std::uint32_t> deadline) {
  for (;;) {
    SDL_Event event;
    int got = 0;
    if (deadline) {
      const std::int32_t left = TickDiff(*deadline, clock_.Now());
      got = left > 0 ? SDL_WaitEventTimeout(&event, left) : SDL_PollEvent(&event);
      if (!got) {
        if (TickReached(clock_.Now(), *deadline)) return std::nullopt;
        continue;  // woke a little early
      }
    } else if (!SDL_WaitEvent(&event)) {
      return std::nullopt;
    }
    if (event.type == wakeEventType_) {
      wakePending_.store(false);
      return std::nullopt;
    }
    if (auto input = Handle(event)) return input;
  }
}

void SdlBackend::Wake() {
  // One queued wake event is enough however many threads call.
  if (wakePending_.exchange(true)) return;
  SDL_Event event{};
  event.type = wakeEventType_;
  if (SDL_PushEvent(&event) != 1) wakePending_.store(false);
}

bool SdlBackend::KeyHeld(VirtualKey key) {
  int count = 0;
  const std::uint8_t* state = SDL_GetKeyboardState(&count);
  return sdl::KeyHeldIn(state, count, key);
}

}  // namespace rt
