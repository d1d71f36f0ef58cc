// The number conversions against the best peers on the same inputs. Each benchmark times our
// conversion and every peer in alternation within the same iterations and reports, per peer,
// "<peer>_ratio" = our time / the peer's time (below 1: we are faster), and the times per item.
// The peers accept less than parseNumber (no blanks inside, no D, &H, &O or suffixes), and
// print shortest round-trip digits or a fixed precision where formatNumber has its own rules.

#include <benchmark/benchmark.h>
#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "number/format_number.h"
#include "number/parse_number.h"

namespace brisalven {
namespace {

using Clock = std::chrono::steady_clock;

struct Peer {
    const char* name;
    std::function<void()> run;
};

// Our conversion and each peer, one after another in every iteration; the order rotates so that
// none always runs on the caches the one before left.
void compareWithPeers(benchmark::State& state, const std::function<void()>& ours,
                      const std::vector<Peer>& peers, std::size_t items) {
    std::vector<Clock::duration> times(peers.size() + 1);
    std::size_t turn = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k <= peers.size(); ++k) {
            std::size_t which = (k + turn) % (peers.size() + 1);
            auto start = Clock::now();
            if (which == 0)
                ours();
            else
                peers[which - 1].run();
            times[which] += Clock::now() - start;
        }
        ++turn;
    }
    auto perItem = [&](Clock::duration time) {
        return std::chrono::duration<double, std::nano>(time).count() /
               static_cast<double>(state.iterations() * items);
    };
    state.counters["ours_ns"] = perItem(times[0]);
    for (std::size_t p = 0; p < peers.size(); ++p) {
        state.counters[std::string(peers[p].name) + "_ns"] = perItem(times[p + 1]);
        state.counters[std::string(peers[p].name) + "_ratio"] =
            std::chrono::duration<double>(times[0]) / std::chrono::duration<double>(times[p + 1]);
    }
}

// The parts one after another, each appended: g++ 12 at -O3 sees a -Wrestrict overlap in
// std::string's insertion (operator+ on temporaries, insert) that cannot happen.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text.append(part);
    return text;
}

std::string digitsOf(std::mt19937& random, int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random() % 10);
    return digits;
}

// Short answers as a person types them: "12", "3.5", "1E3", ".25".
std::vector<std::string> shortAnswers() {
    std::mt19937 random(1);
    std::vector<std::string> lines;
    for (int i = 0; i < 1024; ++i) {
        switch (i % 4) {
            case 0:
                lines.push_back(std::to_string(1 + random() % 99));
                break;
            case 1:
                lines.push_back(joined({std::to_string(random() % 10), ".", digitsOf(random, 1)}));
                break;
            case 2:
                lines.push_back(
                    joined({std::to_string(1 + random() % 9), "E", std::to_string(random() % 10)}));
                break;
            case 3:
                lines.push_back(joined({".", digitsOf(random, 2)}));
                break;
        }
    }
    return lines;
}

// 15 significant digits, the point anywhere among them or left out, some with an exponent.
std::vector<std::string> fifteenDigits() {
    std::mt19937 random(3);
    std::vector<std::string> lines;
    for (int i = 0; i < 1024; ++i) {
        std::string digits = joined({std::to_string(1 + random() % 9), digitsOf(random, 14)});
        std::size_t point = random() % 16;
        std::string_view all = digits;
        std::string line =
            point < digits.size() ? joined({all.substr(0, point), ".", all.substr(point)}) : digits;
        if (i % 4 == 3)
            line = joined({line, i % 8 == 3 ? "E-" : "E", std::to_string(random() % 20)});
        lines.push_back(line);
    }
    return lines;
}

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
                lines.push_back(
                    joined({std::to_string(random() % 1000), ".", std::to_string(random() % 100)}));
                break;
            case 3:
                lines.push_back(joined({".", std::to_string(random() % 100000)}));
                break;
            case 4:
                lines.push_back(
                    joined({std::to_string(random() % 10000), "E", std::to_string(random() % 30)}));
                break;
            case 5:
                lines.push_back(joined(
                    {"-", std::to_string(random() % 100000), "E-", std::to_string(random() % 30)}));
                break;
            case 6:
                lines.push_back(joined({std::to_string(random() % 10000000), ".",
                                        std::to_string(random() % 1000000)}));
                break;
            case 7:
                lines.push_back(std::to_string(random() % 10));
                break;
        }
    }
    return lines;
}

// fast_float, std::from_chars and strtof read the same lines into a float.
void parseAgainstPeers(benchmark::State& state, const std::vector<std::string>& lines) {
    std::vector<Peer> peers{
        {"fast_float",
         [&] {
             for (const auto& line : lines) {
                 float value = 0;
                 benchmark::DoNotOptimize(
                     fast_float::from_chars(line.data(), line.data() + line.size(), value));
                 benchmark::DoNotOptimize(value);
             }
         }},
        {"from_chars",
         [&] {
             for (const auto& line : lines) {
                 float value = 0;
                 benchmark::DoNotOptimize(
                     std::from_chars(line.data(), line.data() + line.size(), value));
                 benchmark::DoNotOptimize(value);
             }
         }},
        {"strtof",
         [&] {
             for (const auto& line : lines)
                 benchmark::DoNotOptimize(std::strtof(line.c_str(), nullptr));
         }},
    };
    compareWithPeers(
        state,
        [&] {
            for (const auto& line : lines)
                benchmark::DoNotOptimize(parseNumber(std::string_view(line), 0));
        },
        peers, lines.size());
}

void ParseNumberShortAnswers(benchmark::State& state) {
    parseAgainstPeers(state, shortAnswers());
}
BENCHMARK(ParseNumberShortAnswers);

void ParseNumberFifteenDigits(benchmark::State& state) {
    parseAgainstPeers(state, fifteenDigits());
}
BENCHMARK(ParseNumberFifteenDigits);

void ParseNumberTypedLines(benchmark::State& state) {
    parseAgainstPeers(state, typedLines());
}
BENCHMARK(ParseNumberTypedLines);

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

// The peers print the same values as floats (or as doubles where they take no float): shortest
// round-trip digits (std::to_chars, {fmt}) and 7 significant digits (snprintf, {fmt}).
void FormatNumberAgainstPeers(benchmark::State& state) {
    const std::vector<Single> values = printedValues();
    std::vector<float> floats;
    std::vector<double> doubles;
    for (Single value : values) {
        doubles.push_back(value.toDouble());
        floats.push_back(static_cast<float>(value.toDouble()));
    }
    std::vector<Peer> peers{
        {"to_chars",
         [&] {
             char text[32];
             for (float value : floats) {
                 benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, value));
                 benchmark::ClobberMemory();
             }
         }},
        {"fmt_shortest",
         [&] {
             char text[32];
             for (float value : floats) {
                 benchmark::DoNotOptimize(fmt::format_to(text, "{}", value));
                 benchmark::ClobberMemory();
             }
         }},
        {"fmt_7g",
         [&] {
             char text[32];
             for (double value : doubles) {
                 benchmark::DoNotOptimize(fmt::format_to(text, "{:.7G}", value));
                 benchmark::ClobberMemory();
             }
         }},
        {"snprintf_7g",
         [&] {
             char text[32];
             for (double value : doubles) {
                 benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.7G", value));
                 benchmark::ClobberMemory();
             }
         }},
    };
    compareWithPeers(
        state,
        [&] {
            for (Single value : values) benchmark::DoNotOptimize(formatNumber(value));
        },
        peers, values.size());
}
BENCHMARK(FormatNumberAgainstPeers);

}  // namespace
}  // namespace brisalven
