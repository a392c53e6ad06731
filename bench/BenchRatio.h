#pragma once

// A console reporter that also keeps each benchmark's CPU time per
// iteration, so that a program can print, after the run, how many times
// faster each "Fast/<case>" benchmark ran than its "Plain/<case>" twin of the
// same run. Benchmarks registered with Repeated() run several times and add
// a "min" aggregate; the ratio then compares the best repetitions, which a
// busy machine disturbs least.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratio
{

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports)
        {
            if (run.error_occurred || run.iterations <= 0)
                continue;
            const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            if (run.run_type == Run::RT_Iteration)
                m_seconds.emplace(run.run_name.str(), seconds);
            const auto ratio = run.counters.find("ratio");
            if (ratio != run.counters.end() && run.run_type == Run::RT_Iteration)
                m_ratios[run.run_name.str()] = ratio->second.value;
            else if (run.aggregate_name == "min")
                m_seconds[run.run_name.str()] = seconds;
        }
    }

    // "case: plain form x.xx times the fast form's time" for every pair.
    void PrintRatios() const
    {
        std::printf("\nRatio of the plain reference form's time to the fast form's, same run:\n");
        // Benchmarks that time both forms in turn report the ratio themselves.
        for (const auto& [name, ratio] : m_ratios)
            std::printf("  %-40s %8.2f x\n", name.c_str(), ratio);
        for (const auto& [name, fast] : m_seconds)
        {
            if (name.rfind("Fast/", 0) != 0)
                continue;
            const std::string rest = name.substr(5);
            const auto plain = m_seconds.find("Plain/" + rest);
            if (plain == m_seconds.end() || fast <= 0.0)
                continue;
            std::printf("  %-40s %8.2f x\n", rest.c_str(), plain->second / fast);
        }
    }

private:
    std::map<std::string, double> m_seconds;
    std::map<std::string, double> m_ratios;
};

inline double Minimum(const std::vector<double>& v)
{
    double m = v.empty() ? 0.0 : v[0];
    for (double x : v)
        m = x < m ? x : m;
    return m;
}

// Several repetitions with their minimum.
inline benchmark::internal::Benchmark* Repeated(benchmark::internal::Benchmark* b, int repetitions = 5)
{
    return b->Repetitions(repetitions)->ComputeStatistics("min", Minimum)->DisplayAggregatesOnly(true);
}

// The main of a ratio-printing benchmark program.
inline int Main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchratio
