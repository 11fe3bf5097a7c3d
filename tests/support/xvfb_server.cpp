/*
 * Runs a private Xvfb as a child process and points this process's DISPLAY at it for the object's
 * lifetime. Start forks and execs the binary, then blocks on a pipe until the server reports its
 * display number. A failure after the fork leaves a half-filled object whose destructor does the
 * cleanup. DISPLAY is process-wide, so overlapping servers must be destroyed in reverse order of
 * starting.
 */
#include "support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

extern char** environ;

namespace testing_support {
namespace {

std::optional<std::string> FindXvfb() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    // An empty entry means the current directory: "/a::/b" tries /a, then ., then /b.
    const auto colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/Xvfb";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

}  // namespace

bool XvfbServer::Available() { return FindXvfb().has_value(); }

std::unique_ptr<XvfbServer> XvfbServer::Start(int width, int height, int depth) {
  const auto binary = FindXvfb();
  if (!binary) return nullptr;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return nullptr;
  const int childFd = 3;  // the write end, as the server sees it

  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" +
                             std::to_string(depth);
  const std::string fdText = std::to_string(childFd);
  std::vector<std::string> args = {*binary, "-displayfd", fdText, "-screen", "0", screen,
                                   "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  // These pointers reach into the strings of args, which must stay unchanged until exec. Built
  // before the fork, since allocating in the child is not async-signal-safe.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::unique_ptr<XvfbServer> server(new XvfbServer);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child: only async-signal-safe calls until exec. The server dies with its test, even
    // one that crashes or is killed for a timeout.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no death signal would come; a changed parent
    // pid reveals that.
    if (::getppid() != parent) ::_exit(127);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (fds[1] == childFd) ::fcntl(childFd, F_SETFD, 0);  // already in place: keep it open
    else ::dup2(fds[1], childFd);                        // dup2 clears close-on-exec
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return nullptr;
  }
  server->pid_ = pid;

  // The server writes "N\n" once it accepts connections.
  std::string number;
  pollfd pfd{fds[0], POLLIN, 0};
  // The 10 s limit applies to each wait, and the number may arrive in pieces.
  while (number.find('\n') == std::string::npos && ::poll(&pfd, 1, 10000) > 0) {
    char buffer[16];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    // End of file: the child exited without reporting, for example because exec failed. Seen only
    // because the parent closed its own write end.
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  const auto newline = number.find('\n');
  // display_ is still empty here, so the destructor leaves DISPLAY alone.
  if (newline == std::string::npos || newline == 0) return nullptr;  // the destructor kills it
  server->display_ = ":" + number.substr(0, newline);
  if (const char* old = std::getenv("DISPLAY")) server->previousDisplay_ = old;
  ::setenv("DISPLAY", server->display_.c_str(), 1);
  return server;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (!display_.empty()) {
    if (previousDisplay_) ::setenv("DISPLAY", previousDisplay_->c_str(), 1);
    else ::unsetenv("DISPLAY");
  }
}

}  // namespace testing_support
