// The number conversions against the C library on the same inputs. Each benchmark times its
// candidate and its baseline in alternation within the same iterations and reports
// "speedup" = baseline time / candidate time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/format_number.h"
#include "console/parse_number.h"

namespace brisalven {
namespace {

using Clock = std::chrono::steady_clock;

// Lines as a person types them for the questionnaire, and some longer ones.
std::vector<std::string> typedLines() {
    std::mt19937 random(1);
    std::vector<std::string> lines;
    for (int i = 0; i < 1024; ++i) {
        switch (i % 8) {
            case 0:
                lines.push_back(std::to_string(random() % 1000));
                break;
            case 1:
                lines.push_back(std::to_string(random() % 100000));
                break;
            case 2:
                lines.push_back(std::to_string(random() % 1000) + "." +
                                std::to_string(random() % 100));
                break;
            case 3:
                // Appended, not inserted at the front: string insertion trips a -Wrestrict
                // false positive of g++ 12 at -O3.
                lines.push_back(".");
                lines.back() += std::to_string(random() % 100000);
                break;
            case 4:
                lines.push_back(std::to_string(random() % 10000) + "E" +
                                std::to_string(random() % 30));
                break;
            case 5:
                lines.push_back("-");
                lines.back() +=
                    std::to_string(random() % 100000) + "E-" + std::to_string(random() % 30);
                break;
            case 6:
                lines.push_back(std::to_string(random() % 10000000) + "." +
                                std::to_string(random() % 1000000));
                break;
            case 7:
                lines.push_back(std::to_string(random() % 10));
                break;
        }
    }
    return lines;
}

std::vector<Single> printedValues() {
    std::mt19937 random(2);
    std::vector<Single> values;
    for (int i = 0; i < 1024; ++i) {
        switch (i % 4) {
            case 0:
                values.push_back(Single::fromInteger(static_cast<std::int32_t>(random() % 100000)));
                break;
            case 1:
                values.push_back(
                    divide(Single::fromInteger(static_cast<std::int32_t>(random() % 1000000)),
                           Single::fromInteger(12000)));
                break;
            default:
                values.push_back(Single::fromParts(random() % 2 == 0,
                                                   0x800000u | (random() & 0x7FFFFFu),
                                                   static_cast<int>(random() % 255) - 127));
        }
    }
    return values;
}

template <typename Candidate, typename Baseline>
void compare(benchmark::State& state, Candidate candidate, Baseline baseline, std::size_t items) {
    Clock::duration candidateTime{};
    Clock::duration baselineTime{};
    for (auto _ : state) {
        auto start = Clock::now();
        candidate();
        auto middle = Clock::now();
        baseline();
        auto end = Clock::now();
        candidateTime += middle - start;
        baselineTime += end - middle;
    }
    double runs = static_cast<double>(state.iterations() * items);
    state.counters["candidate_ns"] =
        std::chrono::duration<double, std::nano>(candidateTime).count() / runs;
    state.counters["baseline_ns"] =
        std::chrono::duration<double, std::nano>(baselineTime).count() / runs;
    state.counters["speedup"] = std::chrono::duration<double>(baselineTime).count() /
                                std::chrono::duration<double>(candidateTime).count();
}

void ParseNumberAgainstStrtof(benchmark::State& state) {
    const std::vector<std::string> lines = typedLines();
    compare(
        state,
        [&] {
            for (const auto& line : lines) benchmark::DoNotOptimize(parseNumber(line, 0));
        },
        [&] {
            for (const auto& line : lines)
                benchmark::DoNotOptimize(std::strtof(line.c_str(), nullptr));
        },
        lines.size());
}
BENCHMARK(ParseNumberAgainstStrtof);

void FormatNumberAgainstSnprintf(benchmark::State& state) {
    const std::vector<Single> values = printedValues();
    std::vector<double> doubles;
    for (Single value : values) doubles.push_back(value.toDouble());
    compare(
        state,
        [&] {
            for (Single value : values) benchmark::DoNotOptimize(formatNumber(value));
        },
        [&] {
            char text[32];
            for (double value : doubles) {
                benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.7G", value));
                benchmark::ClobberMemory();
            }
        },
        values.size());
}
BENCHMARK(FormatNumberAgainstSnprintf);

}  // namespace
}  // namespace brisalven
