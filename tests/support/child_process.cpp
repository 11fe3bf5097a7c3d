/*
 * Runs a program as a child process and reads its state back from wait4 and /proc. Start forks and
 * execs, and learns through a pipe whether the exec worked. WaitExit or Kill later reaps the child
 * and stores its wait status in status_. Once that is set, pid_ is no longer signalled or waited
 * for, because the kernel may give the number to another process. The /proc readers at the end
 * take a plain pid and do not depend on ChildProcess.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

// This process's environment with the changes applied, as "NAME=value" texts.
std::vector<std::string> ChildEnvironment(const std::vector<EnvChange>& changes) {
  std::vector<std::string> out;
  // environ itself can be null, for example after clearenv, so the pointer is tested as well as
  // the entry.
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // A changed name is dropped here whether it is to be set or removed. With FOO=1 inherited, a
    // change to 2 leaves just FOO=2, and a change without a value leaves no FOO.
    for (const auto& change : changes) replaced = replaced || change.first == name;
    if (!replaced) out.emplace_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (value) out.push_back(name + "=" + *value);
  }
  return out;
}

// Builds the null-terminated array execve expects. The pointers lead into the strings themselves,
// so texts must outlive the result and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& path,
                                                  const std::vector<EnvChange>& env,
                                                  const std::string& stderrPath) {
  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  std::vector<std::string> envTexts = ChildEnvironment(env);
  std::vector<std::string> argTexts = {path};
  std::vector<char*> envp = Pointers(envTexts);
  std::vector<char*> argv = Pointers(argTexts);
  int errorFile = -1;
  if (!stderrPath.empty()) {
    // Close-on-exec keeps this descriptor out of the new program; the copy dup2 makes as standard
    // error does not inherit the flag.
    errorFile = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (errorFile < 0) return nullptr;
  }
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    if (errorFile >= 0) ::close(errorFile);
    return nullptr;
  }

  std::unique_ptr<ChildProcess> child(new ChildProcess);
  const pid_t parent = ::getpid();
  child->started_ = Clock::now();
  const pid_t forked = ::fork();
  if (forked == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed or killed watcher takes the game along
    // If the parent died before prctl took effect, no death signal would come; a changed parent
    // pid reveals that case.
    if (::getppid() != parent) ::_exit(127);
    ::close(report[0]);
    // A failed dup2 skips the exec and is reported through the pipe in the same way, with its own
    // errno.
    if (errorFile < 0 || ::dup2(errorFile, STDERR_FILENO) >= 0) {
      ::execve(argv[0], argv.data(), envp.data());
    }
    // Saved at once, before another call can overwrite errno.
    const int error = errno;
    [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
  if (errorFile >= 0) ::close(errorFile);
  // pid_ is still -1 here, so the destructor's Kill does nothing.
  if (forked < 0) {
    ::close(report[0]);
    return nullptr;
  }
  child->pid_ = forked;
  // The pipe closes on a successful exec (close-on-exec) and carries errno on a failed one.
  int error = 0;
  ssize_t n;
  // Blocks until the child execs, reports or dies. End of file can arrive because the parent has
  // already closed its own write end.
  do {
    n = ::read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n > 0) {
    int status = 0;
    ::waitpid(forked, &status, 0);
    // The failed child is reaped already; recording its status keeps the destructor from
    // signalling or waiting for that pid again.
    child->status_ = status;
    return nullptr;
  }
  return child;
}

ChildProcess::~ChildProcess() { Kill(); }

// Polls every 5 ms without blocking in the kernel. The deadline is tested after wait4, so a zero
// timeout still checks once.
std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  const auto until = Clock::now() + timeout;
  while (true) {
    int status = 0;
    struct rusage usage {};
    const pid_t r = ::wait4(pid_, &status, WNOHANG, &usage);
    if (r == pid_) {
      status_ = status;
      peakRssKb_ = usage.ru_maxrss;
      return status_;
    }
    if (r < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ChildProcess::Kill() {
  if (status_ || pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  struct rusage usage {};
  // SIGKILL cannot be caught, so a blocking wait is used here, restarted when a signal interrupts
  // it.
  while (::wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  status_ = status;
  peakRssKb_ = usage.ru_maxrss;
}

std::string DescribeWaitStatus(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "ended with wait status " + std::to_string(status);
}

std::optional<double> ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  // The command name may hold spaces and parentheses: the fields resume after the last ')'.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // State is field 3; utime and stime are fields 14 and 15.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) utime = std::stoull(field);
    if (index == 15) stime = std::stoull(field);
    if (index == 15) {
      // The counters are in clock ticks: 250 ticks at 100 per second give 2.5 seconds.
      const long ticks = ::sysconf(_SC_CLK_TCK);
      if (ticks <= 0) return std::nullopt;
      return static_cast<double>(utime + stime) / static_cast<double>(ticks);
    }
  }
  return std::nullopt;
}

std::optional<long> ProcessStatusKb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // The colon makes the whole name match, so a field that is merely the start of a longer one is
  // not taken for it.
  const std::string prefix = field + ":";
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::istringstream rest(line.substr(prefix.size()));
    long kb = 0;
    // Extraction skips the padding and stops before the unit: "VmHWM:  1234 kB" gives 1234.
    if (rest >> kb) return kb;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace testing_support
