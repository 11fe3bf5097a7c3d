/*
 * Collects one time per benchmark while the library runs, then divides those times to compare
 * implementations or item counts. RunWithRatios drives it: the library hands finished runs to
 * ReportRuns, which fills timings_, and the two print methods only read that map. They therefore
 * have to come after the runs; on an empty map they print nothing and return 0.
 */
#include "ratio_reporter.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace bench {
namespace {

// Arrays, not pointers, so that sizeof minus the terminator gives the suffix length.
constexpr const char kOurs[] = "/ours";
constexpr const char kReference[] = "/reference";

// Time in nanoseconds whatever unit the run was reported in.
double RealNanoseconds(const benchmark::BenchmarkReporter::Run& run) {
  // The multiplier is units per second: 1.5 ms becomes 1.5 * 1e9 / 1e3 = 1500000 ns.
  return run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    Timing& t = timings_[run.run_name.str()];
    // A median replaces any single time and then stays; until one arrives, the latest repetition
    // wins. Other aggregates leave the time alone.
    if (run.run_type == Run::RT_Aggregate) {
      if (run.aggregate_name == "median") t = {RealNanoseconds(run), true};
    } else if (!t.fromMedian) {
      t.realNs = RealNanoseconds(run);
    }
  }
}

int RatioReporter::PrintRatios(std::ostream& out) const {
  int pairs = 0;
  for (const auto& [name, ours] : timings_) {
    const std::size_t at = name.find(kOurs);
    if (at == std::string::npos) continue;
    std::string referenceName = name;
    // Swapping the suffix in place keeps the arguments: Group/ours/64 looks for
    // Group/reference/64.
    referenceName.replace(at, sizeof kOurs - 1, kReference);
    const auto reference = timings_.find(referenceName);
    if (reference == timings_.end() || reference->second.realNs <= 0) continue;
    char line[256];
    std::snprintf(line, sizeof line, "ratio %-40s ours/reference = %.3f  (%.1f us vs %.1f us)\n",
                  name.substr(0, at).append(name.substr(at + sizeof kOurs - 1)).c_str(),
                  ours.realNs / reference->second.realNs, ours.realNs / 1e3,
                  reference->second.realNs / 1e3);
    out << line;
    ++pairs;
  }
  return pairs;
}

int RatioReporter::PrintScaleRatios(std::ostream& out, const std::string& group, int smallCount,
                                    int largeCount) const {
  const std::string smallPrefix = group + "/" + std::to_string(smallCount);
  int lines = 0;
  for (const auto& [name, small] : timings_) {
    if (name.compare(0, smallPrefix.size(), smallPrefix) != 0) continue;
    std::string rest = name.substr(smallPrefix.size());
    if (!rest.empty() && rest[0] != '/') continue;  // 500 must not match 5000
    // Looked up before rest is shortened, since the stored names still carry the suffix.
    const auto large = timings_.find(group + "/" + std::to_string(largeCount) + rest);
    if (const std::size_t manual = rest.find("/manual_time"); manual != std::string::npos) {
      rest.erase(manual);  // the library's suffix, the same on both
    }
    if (large == timings_.end() || small.realNs <= 0) continue;
    // For example, 50000 ns at 500 items is 100 per item and 600000 ns at 5000 is 120, a ratio of
    // 1.20.
    const double smallPer = small.realNs / smallCount;
    const double largePer = large->second.realNs / largeCount;
    char line[256];
    std::snprintf(line, sizeof line,
                  "scale %s/N%s: %.1f ns per item at %d, %.1f ns at %d, ratio %.2f\n",
                  group.c_str(), rest.c_str(), smallPer, smallCount, largePer, largeCount,
                  largePer / smallPer);
    out << line;
    ++lines;
  }
  return lines;
}

int RunWithRatios(int argc, char** argv,
                  const std::function<void(const RatioReporter&, std::ostream&)>& more) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so anything left is a mistake and ends the program
  // before any benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << '\n';
  reporter.PrintRatios(std::cout);
  // Calling an empty std::function would throw, and empty is the default.
  if (more) more(reporter, std::cout);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
