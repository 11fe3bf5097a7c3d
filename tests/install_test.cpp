// The game as a user gets it: `cmake --install` of this build folder into a fresh prefix, the
// layout a Linux desktop expects (nothing more), the desktop entry and the AppStream metadata
// through their validators, and the installed game started through its bin/ link on a private
// Xvfb, where it must find its flight frames and fly birds.
#include <png.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/image/icon_reader.h"
#include "support/child_process.h"
#include "support/x11_driver.h"
#include "support/xvfb_server.h"
#include "ui/embedded_media.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::PixelRect;
using testing_support::ScreenImage;
using testing_support::X11Driver;
using testing_support::XvfbServer;

// One prefix per test process: CTest may run this program's tests side by side.
const fs::path kPrefix = std::string(BIRDSHOOT_INSTALL_PREFIX) + "-" + std::to_string(::getpid());
const std::string kAppId = BIRDSHOOT_APP_ID;
constexpr std::array<int, 6> kIconSizes{16, 32, 48, 64, 128, 256};

std::string Quoted(const fs::path& p) {
  std::string quoted(1, '\'');
  quoted += p.string();
  quoted += '\'';
  return quoted;
}

// n1.png .. n8.png
std::string FrameName(int n) {
  std::string name(1, 'n');
  name += std::to_string(n);
  name += ".png";
  return name;
}

struct CommandResult {
  int status = -1;  // the shell's exit status; -1 when it could not be run
  std::string output;  // standard output and standard error together
};

// Runs a shell command line and collects what it prints (at most 1 MB).
CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  while (result.output.size() < (1u << 20)) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe);
    if (n == 0) break;
    result.output.append(buffer.data(), n);
  }
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PNG file as 0xAARRGGBB pixels with straight alpha, through libpng's own reader.
struct ArgbImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};
std::optional<ArgbImage> ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  if (image.width > 4096 || image.height > 4096) {
    png_image_free(&image);
    return std::nullopt;
  }
  ArgbImage out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return std::nullopt;
  return out;
}

// Every regular file and link under the prefix, relative to it.
std::set<std::string> InstalledFiles() {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kPrefix)) {
    if (!entry.is_directory() || entry.is_symlink()) files.insert(entry.path().lexically_relative(kPrefix).string());
  }
  return files;
}

class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fs::remove_all(kPrefix);
    install_ = RunCommand(std::string(BIRDSHOOT_CMAKE_COMMAND) + " --install " + Quoted(BIRDSHOOT_BUILD_DIR) +
                   " --prefix " + Quoted(kPrefix));
  }
  static void TearDownTestSuite() { fs::remove_all(kPrefix); }
  void SetUp() override {
    ASSERT_EQ(install_.status, 0) << "cmake --install failed:\n" << install_.output;
  }
  static fs::path At(const std::string& relative) { return kPrefix / relative; }

  static inline CommandResult install_;
};

TEST_F(InstallTest, LaysOutTheGameItsEntryIconsMetadataAndLicenceAndNothingElse) {
  std::set<std::string> expected{
      "bin/birdshoot",
      "bin/spritedump",
      "libexec/birdshoot/birdshoot",
      "share/applications/" + kAppId + ".desktop",
      "share/metainfo/" + kAppId + ".metainfo.xml",
      "share/doc/birdshoot/LICENSE",
  };
  for (int n = 1; n <= 8; ++n) expected.insert("libexec/birdshoot/" + FrameName(n));
  for (int size : kIconSizes) {
    const std::string s = std::to_string(size);
    expected.insert("share/icons/hicolor/" + s + "x" + s + "/apps/birdshoot.png");
  }
  std::set<std::string> installed = InstalledFiles();
  // The screenshot comes along once the end-to-end test has made it.
  installed.erase("share/birdshoot/screenshots/birdshoot-game.png");
  EXPECT_EQ(installed, expected);

  // bin/birdshoot is a relative link that reaches the game in its own folder.
  const fs::path link = At("bin/birdshoot");
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::read_symlink(link).is_relative()) << fs::read_symlink(link);
  EXPECT_EQ(fs::canonical(link), fs::canonical(At("libexec/birdshoot/birdshoot")));
  const auto exec = fs::perms::owner_exec | fs::perms::others_exec;
  EXPECT_EQ(fs::status(At("libexec/birdshoot/birdshoot")).permissions() & exec, exec);
  EXPECT_EQ(fs::status(At("bin/spritedump")).permissions() & exec, exec);
  // The frames are the build's own.
  for (int n = 1; n <= 8; ++n) {
    const std::string name = FrameName(n);
    EXPECT_EQ(ReadText(At("libexec/birdshoot/" + name)), ReadText(fs::path(BIRDSHOOT_BUILD_DIR) / name)) << name;
  }
  EXPECT_NE(ReadText(At("share/doc/birdshoot/LICENSE")).find("the birdshoot authors"), std::string::npos);
  // spritedump runs from bin/ and reads the installed frames.
  const auto dump = RunCommand(Quoted(At("bin/spritedump")) + " " + Quoted(At("libexec/birdshoot/n1.png")) +
                        " " + Quoted(kPrefix / "dump"));
  EXPECT_EQ(dump.status, 0) << dump.output;
  EXPECT_NE(dump.output.find("format: PNG"), std::string::npos) << dump.output;
  fs::remove_all(kPrefix / "dump");
}

// Every icon is a square of its size showing the violet badge; at 32 pixels it is the window
// icon's picture exactly.
TEST_F(InstallTest, IconsAreTheWindowIconsBadgeAtEverySize) {
  const auto window = rt::ReadBestIconImage(ui::media::WindowIcon());
  ASSERT_TRUE(window);
  for (int size : kIconSizes) {
    SCOPED_TRACE(size);
    const std::string s = std::to_string(size);
    const auto icon = ReadPng(At("share/icons/hicolor/" + s + "x" + s + "/apps/birdshoot.png"));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, size);
    EXPECT_EQ(icon->height, size);
    int visible = 0, violet = 0;
    for (std::uint32_t p : icon->pixels) {
      if ((p >> 24) < 128) continue;
      ++visible;
      const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      violet += b > g + 40 && r > g;
    }
    EXPECT_GT(visible, size * size / 2);
    EXPECT_GT(violet, visible / 2);
    // Transparent corners: the badge is round.
    EXPECT_EQ(icon->pixels[0] >> 24, 0u);
    EXPECT_EQ(icon->pixels.back() >> 24, 0u);
    if (size == 32) {
      EXPECT_EQ(icon->pixels, window->image.pixels);
    }
  }
}

TEST_F(InstallTest, DesktopEntryAndMetadataPassTheirValidators) {
  const fs::path entry = At("share/applications/" + kAppId + ".desktop");
  const auto desktop = RunCommand("desktop-file-validate " + Quoted(entry));
  EXPECT_EQ(desktop.status, 0) << desktop.output;
  EXPECT_EQ(desktop.output, "");
  const std::string text = ReadText(entry);
  for (const char* line : {"\nName=Bird Shoot\n", "\nName[zh_CN]=打鸟\n", "\nExec=birdshoot\n",
                           "\nIcon=birdshoot\n", "\nCategories=Game;"}) {
    EXPECT_NE(text.find(line), std::string::npos) << "no line " << line << " in\n" << text;
  }

  const fs::path metainfo = At("share/metainfo/" + kAppId + ".metainfo.xml");
  const auto validated = RunCommand("appstreamcli validate --no-net " + Quoted(metainfo));
  EXPECT_EQ(validated.status, 0) << validated.output;
  const std::string xml = ReadText(metainfo);
  EXPECT_NE(xml.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"),
            std::string::npos);
  EXPECT_NE(xml.find("<name xml:lang=\"zh-CN\">打鸟</name>"), std::string::npos);
  EXPECT_NE(xml.find("<screenshot type=\"default\">"), std::string::npos);
}

// Started through bin/birdshoot, the game opens its window and, once the greeting is
// dismissed, flies birds: it found the frames beside the link's target.
TEST_F(InstallTest, InstalledGameStartsThroughItsLinkAndFliesBirds) {
  if (!XvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
  const auto server = XvfbServer::Start(1024, 768, 24);
  ASSERT_TRUE(server) << "Xvfb did not start";
  const auto x = X11Driver::Open(server->display());
  ASSERT_TRUE(x);
  // From an unrelated working directory, so that nothing is found by accident.
  const fs::path oldDir = fs::current_path();
  fs::current_path(kPrefix);
  auto game = ChildProcess::Start(At("bin/birdshoot").string(), {{"DISPLAY", server->display()},
                                                                 {"SDL_VIDEODRIVER", "x11"},
                                                                 {"SDL_AUDIODRIVER", "dummy"},
                                                                 {"WAYLAND_DISPLAY", std::nullopt}});
  fs::current_path(oldDir);
  ASSERT_TRUE(game);
  const auto window = x->WaitForWindow("打鸟", game->pid(), 10s);
  ASSERT_TRUE(window) << "the installed game showed no window";
  const auto greeting = x->WaitForWindow("信息：", game->pid(), 10s);
  ASSERT_TRUE(greeting) << "no greeting";
  const auto box = x->ClientRect(*greeting);
  ASSERT_TRUE(box);
  x->MovePointer(box->left + box->width / 2, box->top + box->height / 4);
  ASSERT_TRUE(x->TapKey(*greeting, "Return"));
  ASSERT_TRUE(x->WaitUntilGone("信息：", game->pid(), 5s));

  // Birds enter on the left and fly right: the rows they fly in change. Without its frames
  // the game would leave the field still.
  const PixelRect rows{0, 40, 640, 380};
  std::this_thread::sleep_for(300ms);
  const ScreenImage first = x->GrabClient(*window, rows);
  ASSERT_FALSE(first.empty());
  bool flying = false;
  for (auto until = std::chrono::steady_clock::now() + 5s;
       !flying && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms)) {
    flying = testing_support::CompareImages(first, x->GrabClient(*window, rows), 2).count > 0;
  }
  EXPECT_TRUE(flying) << "no bird flew within 5 s: the installed game did not find its frames";

  const auto client = x->ClientRect(*window);
  ASSERT_TRUE(client);
  x->MovePointer(client->left + 40, client->top + 560);
  ASSERT_TRUE(x->TapKey(*window, "Escape"));
  const auto status = game->WaitExit(10s);
  ASSERT_TRUE(status) << "Esc did not end the installed game";
  EXPECT_EQ(*status, 0) << testing_support::DescribeWaitStatus(*status);
}

}  // namespace
