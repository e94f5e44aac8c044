/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_BENCH_RATIOS_H
#define CORVANEEVENT_BENCH_RATIOS_H

// Runs the registered benchmarks and prints, for each pair of a library
// call and the plain code a user would write instead, one table row with
// both median times, their ratio and the goal for it. The benchmarks' own
// report goes to stderr; the rows go to stdout, and then "all N pairs
// measured" when every pair was, with a time above zero on both sides.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace bench
{
struct Pair {
    std::string work;
    std::string library; // benchmark name of the library's call
    std::string baseline; // benchmark name of the plain code
    double goal; // the ratio library / baseline must not exceed
};

class MedianReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> medians;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // The median where there are repetitions, the single run where not.
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : !medians.count(run.run_name.str())) {
                medians[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Runs what is registered now and prints the rows of `pairs`.
inline void runAndReport(const std::vector<Pair> &pairs)
{
    MedianReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    size_t measured = 0;
    for (const Pair &pair : pairs) {
        if (!reporter.medians.count(pair.library) || !reporter.medians.count(pair.baseline)) {
            continue; // filtered out
        }
        const double library = reporter.medians[pair.library];
        const double baseline = reporter.medians[pair.baseline];
        measured += library > 0 && baseline > 0 ? 1 : 0;
        const double ratio = library / baseline;
        const bool met = ratio <= pair.goal;
        std::printf("| %s | %.1f ns | %.1f ns | %.3f | <= %.2f | %s |\n", pair.work.c_str(), library, baseline, ratio, pair.goal, met ? "yes" : "NO");
    }
    if (measured == pairs.size()) {
        std::printf("all %zu pairs measured\n", measured);
    }
    std::fflush(stdout);
}
} // namespace bench

#endif
