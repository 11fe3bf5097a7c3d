// picture_bench: every benchmark in one process, then ours/reference ratios for each pair.
#include <benchmark/benchmark.h>

#include <iostream>

#include "ratio_reporter.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << '\n';
  reporter.PrintRatios(std::cout);
  benchmark::Shutdown();
  return 0;
}
