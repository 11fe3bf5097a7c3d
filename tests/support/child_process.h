// ChildProcess: another program run as a child, for tests and measurements that watch it from
// outside. The child inherits this process's environment with the given variables set (or
// removed), dies with its parent (PR_SET_PDEATHSIG), and is killed and reaped when the
// ChildProcess is destroyed while it still runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// One environment change: the variable set to the value, or removed when the value is absent.
using EnvChange = std::pair<std::string, std::optional<std::string>>;

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts `path` with no arguments beyond its name. Null when fork fails or the program cannot
  // be executed (the exec failure is reported back through a pipe, so a missing binary is told
  // here rather than as an odd exit status later). With `stderrPath`, the child's standard
  // error goes to that file (made anew); null when it cannot be made.
  static std::unique_ptr<ChildProcess> Start(const std::string& path,
                                             const std::vector<EnvChange>& env,
                                             const std::string& stderrPath = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The moment just before fork and exec: the origin of start-up timings.
  Clock::time_point started() const { return started_; }

  // Waits up to `timeout` for the child to end; its waitpid status, or nothing while it still
  // runs. Once it has ended, every later call gives the same status at once.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout);
  // Sends SIGKILL and reaps the child (nothing when it has already been reaped).
  void Kill();
  // Whether the child has not been reaped yet.
  bool running() const { return !status_.has_value(); }
  // The child's peak resident memory in kB (getrusage's ru_maxrss, from wait4), once it has
  // been reaped; nothing before.
  std::optional<long> peakRssKb() const { return peakRssKb_; }

 private:
  ChildProcess() = default;
  pid_t pid_ = -1;
  Clock::time_point started_;
  std::optional<int> status_;
  std::optional<long> peakRssKb_;
};

// "exited with status N" or "killed by signal N", for messages.
std::string DescribeWaitStatus(int status);

// CPU time (user + system) the process has used so far, in seconds, read from
// /proc/<pid>/stat; nothing when it cannot be read.
std::optional<double> ProcessCpuSeconds(pid_t pid);
// A "Vm..." line of /proc/<pid>/status (e.g. "VmHWM"), in kB; nothing when it is absent.
std::optional<long> ProcessStatusKb(pid_t pid, const std::string& field);

}  // namespace testing_support
