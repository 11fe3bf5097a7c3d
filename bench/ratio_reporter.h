// A console reporter that also pairs benchmarks by name and prints how fast ours is.
//
// Every benchmark named <Group>/ours (with any arguments after it) is paired with
// <Group>/reference (same arguments). After the runs, PrintRatios writes one line per pair:
// the real time of ours divided by the real time of the reference, so 1.00 is "as fast" and
// anything below is faster. With repetitions the median is used.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // One line per complete ours/reference pair, in name order. Returns the number of pairs.
  int PrintRatios(std::ostream& out) const;
  // For rows named <group>/<count><rest>: one line per <rest> found with both counts, giving
  // the time per counted item at each and the ratio of the larger count's to the smaller's
  // (1.00: linear). Returns the number of lines.
  int PrintScaleRatios(std::ostream& out, const std::string& group, int smallCount,
                       int largeCount) const;

 private:
  struct Timing {
    double realNs = 0;  // per iteration
    bool fromMedian = false;
  };
  std::map<std::string, Timing> timings_;  // by run name, without aggregate suffix
};

// A benchmark program's main: runs the benchmarks the command line selects through a
// RatioReporter, prints the ratios, then whatever `more` prints from the same reporter.
// Returns the process's exit status.
int RunWithRatios(int argc, char** argv,
                  const std::function<void(const RatioReporter&, std::ostream&)>& more = {});

}  // namespace bench
