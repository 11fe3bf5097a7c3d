// XvfbServer: a private virtual X display for tests and benchmarks that need a real window
// system. Starts `Xvfb -displayfd` (the server picks a free display and writes its number
// back), points DISPLAY at it, and stops the server when destroyed (DISPLAY is restored).
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

namespace testing_support {

class XvfbServer {
 public:
  // Starts a server with one screen of the given size and depth; nothing when the Xvfb
  // binary is not on PATH or the server does not come up within a few seconds.
  static std::unique_ptr<XvfbServer> Start(int width = 1024, int height = 768, int depth = 24);
  // Whether the Xvfb binary can be found at all (tests skip when it cannot).
  static bool Available();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& display() const { return display_; }  // e.g. ":3"

 private:
  XvfbServer() = default;
  pid_t pid_ = -1;
  std::string display_;
  std::optional<std::string> previousDisplay_;
};

}  // namespace testing_support
