// Every benchmark of the program in one process, then ours/reference ratios for each pair.
#include "ratio_reporter.h"

int main(int argc, char** argv) { return bench::RunWithRatios(argc, argv); }
