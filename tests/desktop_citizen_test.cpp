// The real birdshoot program as a desktop sees it: with no display it fails at once with the
// run-time error on stderr (it never runs unseen), and under a real window manager (openbox on
// a private Xvfb) its windows say what frame they want and the greeting is the main window's
// modal dialog. The window properties are read back through Xlib, as the window manager reads
// them, together with what openbox made of them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/error_box.h"
#include "runtime/sdl/sdl_video_drivers.h"
#include "support/child_process.h"
#include "support/x11_driver.h"
#include "support/xvfb_server.h"

// Last: Xlib's macros (None, Status...) clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::XvfbServer;
using testing_support::XWindowId;

constexpr const char* kGameTitle = "打鸟";
constexpr const char* kGreetingTitle = "信息：";
constexpr const char* kLoadFailed = "载入启动窗口失败";
const std::filesystem::path kOutDir = BIRDSHOOT_DESKTOP_OUT_DIR;

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// An executable of that name on PATH, or nothing.
std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

// In a sanitizer build the child's LeakSanitizer keeps its suppressions but does not list them
// on stderr at exit, where the tests read what the game itself says.
testing_support::EnvChange QuietLeakReport() {
  const char* options = std::getenv("LSAN_OPTIONS");
  if (options == nullptr) return {"LSAN_OPTIONS", std::nullopt};
  return {"LSAN_OPTIONS", std::string(options) + ":print_suppressions=0"};
}

// An X display number no server listens on (no socket, no lock file).
std::string UnservedDisplay() {
  for (int n = 4711;; ++n) {
    const std::string s = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + s) && !std::filesystem::exists("/tmp/.X" + s + "-lock")) {
      return ":" + s;
    }
  }
}

TEST(VideoDrivers, OnlyDriversThatShowAWindowAreTried) {
  struct Case {
    std::vector<std::string_view> compiled;
    bool waylandNamed;
    const char* expected;
  };
  const Case cases[] = {
      {{"x11", "wayland", "KMSDRM", "offscreen", "dummy", "evdev"}, true, "x11,wayland,KMSDRM"},
      {{"x11", "wayland", "KMSDRM", "offscreen", "dummy", "evdev"}, false, "x11,KMSDRM"},
      {{"offscreen", "x11", "DUMMY"}, true, "x11"},
      {{"offscreen", "dummy", "evdev"}, true, ""},  // nothing left: video must not start
      {{"wayland", "offscreen"}, false, ""},
      {{}, true, ""},
      {{"x11", "", "bad,name", "wayland"}, true, "x11,wayland"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rt::sdl::WindowSystemDrivers(c.compiled, c.waylandNamed), c.expected)
        << (c.compiled.empty() ? "(none)" : std::string(c.compiled.front())) << "... wayland named: "
        << c.waylandNamed;
  }
  EXPECT_TRUE(rt::sdl::WaylandCompositorNamed("/run/user/1/wayland-0", nullptr));
  EXPECT_TRUE(rt::sdl::WaylandCompositorNamed(nullptr, "/run/user/1"));
  EXPECT_TRUE(rt::sdl::WaylandCompositorNamed("wayland-1", "/run/user/1"));
  EXPECT_FALSE(rt::sdl::WaylandCompositorNamed("wayland-0", nullptr));
  EXPECT_FALSE(rt::sdl::WaylandCompositorNamed(nullptr, ""));
}

// The game started with no window system to show it on.
class NoDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(kOutDir);
    // An empty runtime folder: no Wayland compositor can answer either.
    runtimeDir_ = kOutDir / "empty-runtime-dir";
    std::filesystem::create_directories(runtimeDir_);
    std::filesystem::permissions(runtimeDir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
  }

  // With `runtimeDir` false XDG_RUNTIME_DIR is unset, else it names the empty folder.
  std::unique_ptr<ChildProcess> StartGame(std::optional<std::string> display,
                                          std::optional<std::string> videoDriver, bool runtimeDir,
                                          const std::filesystem::path& stderrFile) {
    return ChildProcess::Start(
        BIRDSHOOT_GAME_EXE,
        {{"DISPLAY", std::move(display)},
         {"SDL_VIDEODRIVER", std::move(videoDriver)},
         {"WAYLAND_DISPLAY", std::nullopt},
         {"XDG_RUNTIME_DIR", runtimeDir ? std::optional<std::string>(runtimeDir_.string()) : std::nullopt},
         {"SDL_AUDIODRIVER", "dummy"},
         QuietLeakReport()},
        stderrFile.string());
  }

  std::filesystem::path runtimeDir_;
};

TEST_F(NoDisplayTest, FailsWithinASecondWithTheRuntimeErrorOnStderr) {
  struct Case {
    const char* what;
    std::optional<std::string> display;
    bool runtimeDir;
  };
  const Case cases[] = {{"no DISPLAY, an empty runtime folder", std::nullopt, true},
                        {"no DISPLAY, no runtime folder", std::nullopt, false},
                        {"a DISPLAY naming no server", UnservedDisplay(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto errors = kOutDir / "no-display.stderr";
    auto game = StartGame(c.display, std::nullopt, c.runtimeDir, errors);
    ASSERT_TRUE(game) << "cannot start " << BIRDSHOOT_GAME_EXE;
    const auto status = game->WaitExit(1s);
    ASSERT_TRUE(status) << "still running after a second (an unseen game playing its music)";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 255)
        << testing_support::DescribeWaitStatus(*status);
    EXPECT_LT(ChildProcess::Clock::now() - game->started(), 1s);
    // The error, and not a word from the libraries tried on the way.
    EXPECT_EQ(ReadWholeFile(errors), rt::RuntimeErrorText(kLoadFailed));
  }
}

TEST_F(NoDisplayTest, AnOffscreenDriverAskedForByNameIsUsed) {
  const auto errors = kOutDir / "offscreen.stderr";
  auto game = StartGame(std::nullopt, "offscreen", true, errors);
  ASSERT_TRUE(game);
  // It runs (its greeting waits for an answer no one can give) until told to end.
  EXPECT_FALSE(game->WaitExit(1s)) << "ended: " << ReadWholeFile(errors);
  ::kill(game->pid(), SIGTERM);
  const auto status = game->WaitExit(5s);
  ASSERT_TRUE(status) << "did not end on SIGTERM";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << testing_support::DescribeWaitStatus(*status);
}

// Reads window properties through a connection of its own.
class XProperties {
 public:
  static std::unique_ptr<XProperties> Open(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    return d ? std::unique_ptr<XProperties>(new XProperties(d)) : nullptr;
  }
  ~XProperties() { XCloseDisplay(display_); }
  XProperties(const XProperties&) = delete;
  XProperties& operator=(const XProperties&) = delete;

  Window root() const { return DefaultRootWindow(display_); }

  // A property of 32-bit items (longs in Xlib's hands); empty when absent.
  std::vector<unsigned long> Items(Window w, const char* name, Atom type = AnyPropertyType) const {
    std::vector<unsigned long> out;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, w, XInternAtom(display_, name, False), 0, 1024, False, type,
                           &actual, &format, &count, &after, &data) == Success && data) {
      if (format == 32) {
        const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + count);
      }
      XFree(data);
    }
    return out;
  }
  std::vector<std::string> AtomNames(Window w, const char* name) const {
    std::vector<std::string> out;
    for (unsigned long a : Items(w, name, XA_ATOM)) {
      char* text = XGetAtomName(display_, static_cast<Atom>(a));
      out.emplace_back(text ? text : "");
      if (text) XFree(text);
    }
    return out;
  }
  std::string Title(Window w) const {
    std::string out;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, w, XInternAtom(display_, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display_, "UTF8_STRING", False), &actual, &format, &count,
                           &after, &data) == Success && data) {
      out.assign(reinterpret_cast<const char*>(data), count);
      XFree(data);
    }
    return out;
  }
  std::optional<Window> TransientFor(Window w) const {
    Window owner = 0;
    if (!XGetTransientForHint(display_, w, &owner)) return std::nullopt;
    return owner;
  }
  // The window manager's own check window is there: it has started.
  bool WindowManagerRunning() const { return !Items(root(), "_NET_SUPPORTING_WM_CHECK").empty(); }
  // A client window the window manager manages (_NET_CLIENT_LIST) with that title and pid.
  std::optional<Window> WaitForClient(const std::string& title, pid_t pid,
                                      std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
      for (unsigned long w : Items(root(), "_NET_CLIENT_LIST", XA_WINDOW)) {
        const auto pids = Items(w, "_NET_WM_PID", XA_CARDINAL);
        if (Title(w) == title && !pids.empty() && static_cast<pid_t>(pids[0]) == pid) return w;
      }
      std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
  }

 private:
  explicit XProperties(Display* display) : display_(display) {}
  Display* display_;
};

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

// Motif hint bits as window managers read them.
constexpr unsigned long kMwmFunctions = 1, kMwmDecorations = 2;
constexpr unsigned long kFuncResize = 1 << 1, kFuncMove = 1 << 2, kFuncMinimize = 1 << 3,
                        kFuncMaximize = 1 << 4, kFuncClose = 1 << 5;
constexpr unsigned long kDecorTitle = 1 << 3, kDecorResizeH = 1 << 2, kDecorMinimize = 1 << 5,
                        kDecorMaximize = 1 << 6;

class WindowManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (XvfbServer::Available()) server_ = XvfbServer::Start(1024, 768, 24);
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!XvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
    const auto openbox = FindOnPath("openbox");
    if (!openbox) GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(server_) << "Xvfb did not start";
    std::filesystem::create_directories(kOutDir);
    props_ = XProperties::Open(server_->display());
    ASSERT_TRUE(props_);
    wm_ = ChildProcess::Start(*openbox, {{"DISPLAY", server_->display()}},
                              (kOutDir / "openbox.stderr").string());
    ASSERT_TRUE(wm_) << "cannot start openbox";
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!props_->WindowManagerRunning() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(props_->WindowManagerRunning()) << "openbox did not take over the screen";
  }
  void TearDown() override {
    if (game_ && game_->running()) {
      ADD_FAILURE() << "the game still ran at the end of the test: killed";
      game_->Kill();
    }
    if (wm_) {
      ::kill(wm_->pid(), SIGTERM);
      if (!wm_->WaitExit(5s)) wm_->Kill();
    }
  }

  void Screenshot(const char* name) {
    auto x = testing_support::X11Driver::Open(server_->display());
    ASSERT_TRUE(x);
    x->Sync();
    EXPECT_TRUE(testing_support::WriteScreenshot((kOutDir / name).string(), x->Grab({0, 0, 1024, 768})));
  }

  static inline std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XProperties> props_;
  std::unique_ptr<ChildProcess> wm_;
  std::unique_ptr<ChildProcess> game_;
};

TEST_F(WindowManagerTest, FixedFrameWithMinimizeAndTheGreetingAsItsModalDialog) {
  // The default video driver choice and ALSA's default device with no such card: the game
  // must start on X11 and say nothing about the missing sound.
  const auto errors = kOutDir / "under-openbox.stderr";
  game_ = ChildProcess::Start(BIRDSHOOT_GAME_EXE,
                              {{"DISPLAY", server_->display()},
                               {"SDL_VIDEODRIVER", std::nullopt},
                               {"WAYLAND_DISPLAY", std::nullopt},
                               {"SDL_AUDIODRIVER", "alsa"},
                               {"ALSA_CARD", "birdshoot_no_such_card"},
                               QuietLeakReport()},
                              errors.string());
  ASSERT_TRUE(game_);
  const auto main = props_->WaitForClient(kGameTitle, game_->pid(), 20s);
  ASSERT_TRUE(main) << "openbox manages no window titled " << kGameTitle;
  const auto box = props_->WaitForClient(kGreetingTitle, game_->pid(), 20s);
  ASSERT_TRUE(box) << "openbox manages no greeting";
  std::this_thread::sleep_for(300ms);  // let both frames be drawn
  Screenshot("openbox-greeting.png");

  // The main window: a fixed frame, movable and closable, minimize without maximize.
  const auto motif = props_->Items(*main, "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 3u) << "no Motif hints on the main window";
  EXPECT_EQ(motif[0] & (kMwmFunctions | kMwmDecorations), kMwmFunctions | kMwmDecorations);
  EXPECT_EQ(motif[1] & (kFuncMove | kFuncClose | kFuncMinimize), kFuncMove | kFuncClose | kFuncMinimize);
  EXPECT_EQ(motif[1] & (kFuncResize | kFuncMaximize), 0u) << "functions 0x" << std::hex << motif[1];
  EXPECT_EQ(motif[2] & (kDecorTitle | kDecorMinimize), kDecorTitle | kDecorMinimize);
  EXPECT_EQ(motif[2] & (kDecorResizeH | kDecorMaximize), 0u) << "decorations 0x" << std::hex << motif[2];
  EXPECT_FALSE(props_->TransientFor(*main));
  const auto mainActions = props_->AtomNames(*main, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_TRUE(Has(mainActions, "_NET_WM_ACTION_MINIMIZE")) << Joined(mainActions);
  EXPECT_TRUE(Has(mainActions, "_NET_WM_ACTION_CLOSE")) << Joined(mainActions);
  EXPECT_FALSE(Has(mainActions, "_NET_WM_ACTION_MAXIMIZE_HORZ")) << Joined(mainActions);
  EXPECT_FALSE(Has(mainActions, "_NET_WM_ACTION_MAXIMIZE_VERT")) << Joined(mainActions);
  EXPECT_FALSE(Has(mainActions, "_NET_WM_ACTION_RESIZE")) << Joined(mainActions);

  // The greeting: the main window's modal dialog, with neither minimize nor maximize.
  EXPECT_EQ(props_->TransientFor(*box), std::optional<Window>(*main));
  EXPECT_TRUE(Has(props_->AtomNames(*box, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL"))
      << Joined(props_->AtomNames(*box, "_NET_WM_STATE"));
  EXPECT_EQ(props_->AtomNames(*box, "_NET_WM_WINDOW_TYPE"),
            std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"});
  const auto boxMotif = props_->Items(*box, "_MOTIF_WM_HINTS");
  ASSERT_GE(boxMotif.size(), 3u) << "no Motif hints on the greeting";
  EXPECT_EQ(boxMotif[1] & (kFuncMinimize | kFuncMaximize | kFuncResize), 0u);
  EXPECT_EQ(boxMotif[2] & (kDecorMinimize | kDecorMaximize | kDecorResizeH), 0u);
  const auto boxActions = props_->AtomNames(*box, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_TRUE(Has(boxActions, "_NET_WM_ACTION_CLOSE")) << Joined(boxActions);
  EXPECT_FALSE(Has(boxActions, "_NET_WM_ACTION_MAXIMIZE_HORZ")) << Joined(boxActions);
  EXPECT_FALSE(Has(boxActions, "_NET_WM_ACTION_MAXIMIZE_VERT")) << Joined(boxActions);

  // A click on the game window while the greeting is up leaves the greeting above it.
  auto x = testing_support::X11Driver::Open(server_->display());
  ASSERT_TRUE(x);
  const auto field = x->ClientRect(*main);
  ASSERT_TRUE(field);
  x->Click(field->left + 40, field->top + 40);
  x->Sync();
  std::this_thread::sleep_for(300ms);
  const auto stacking = props_->Items(props_->root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  const auto mainAt = std::find(stacking.begin(), stacking.end(), *main);
  const auto boxAt = std::find(stacking.begin(), stacking.end(), *box);
  ASSERT_TRUE(mainAt != stacking.end() && boxAt != stacking.end());
  EXPECT_GT(boxAt, mainAt) << "the greeting went behind the game";

  // Dismiss the greeting, look at the game in its frame, and end it with Esc.
  ASSERT_TRUE(x->TapKey(*box, "Return"));
  const auto gone = std::chrono::steady_clock::now() + 10s;
  while (props_->WaitForClient(kGreetingTitle, game_->pid(), 0ms) &&
         std::chrono::steady_clock::now() < gone) {
  }
  EXPECT_FALSE(props_->WaitForClient(kGreetingTitle, game_->pid(), 0ms)) << "the greeting stayed";
  std::this_thread::sleep_for(1500ms);  // a bird or two in
  Screenshot("openbox-game.png");
  ASSERT_TRUE(x->TapKey(*main, "Escape"));
  const auto status = game_->WaitExit(10s);
  ASSERT_TRUE(status) << "Esc did not end the game";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << testing_support::DescribeWaitStatus(*status);
  // Silent without a sound device, and no word about it.
  EXPECT_EQ(ReadWholeFile(errors), "");
}

}  // namespace
