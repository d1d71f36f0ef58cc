// Single's add, multiply and divide against the same binary32 hardware operation with its
// overflow check, in two shapes: a dependent chain (the latency of one operation) and
// independent operations over arrays (the throughput), as the model computes answer x factor,
// gains + gains and total / 12000. Every iteration times both loops over the same operands, one
// right after the other; the figure reported is the ratio of the two best times, since what
// else runs on the machine only ever adds time, and more to the loop of more instructions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "number/single.h"

namespace brisalven {
namespace {

constexpr int Count = 1024;

using Clock = std::chrono::steady_clock;

Single singleOf(float value) {
    if (value == 0.0f) return Single{};
    int exponent = 0;
    float fraction = std::frexp(std::fabs(value), &exponent);
    return Single::fromParts(value < 0, static_cast<std::uint32_t>(std::ldexp(fraction, 24)),
                             exponent);
}

struct Operands {
    std::array<float, Count> floats;
    std::array<Single, Count> singles;

    void set(int i, float value) {
        floats[i] = value;
        singles[i] = singleOf(value);
    }
};

// binary32 with the overflow check a program in plain floats would make.
inline float checked(float x) {
    if (!(std::fabs(x) <= std::numeric_limits<float>::max())) [[unlikely]]
        raiseError(ErrorCode::Overflow);
    return x;
}

// The best time of each loop over the iterations.
struct BestTimes {
    Clock::duration hardware = Clock::duration::max();
    Clock::duration single = Clock::duration::max();

    void add(Clock::duration hardwareTime, Clock::duration singleTime) {
        hardware = std::min(hardware, hardwareTime);
        single = std::min(single, singleTime);
    }
};

void report(benchmark::State& state, const BestTimes& best) {
    state.counters["ratio"] =
        std::chrono::duration<double>(best.single) / std::chrono::duration<double>(best.hardware);
    state.counters["binary32_ns"] =
        std::chrono::duration<double, std::nano>(best.hardware).count() / Count;
    state.counters["single_ns"] =
        std::chrono::duration<double, std::nano>(best.single).count() / Count;
}

// Steps that keep a chain from 1000 well inside the range: addends of either sign, factors and
// divisors from 0.7 to 1.4.
Operands chainSteps(bool forAddition) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> magnitude(0.7f, 1.4f);
    Operands operands{};
    for (int i = 0; i < Count; ++i) {
        float value = magnitude(random);
        if (forAddition && (random() & 1) != 0) value = -value;
        operands.set(i, value);
    }
    return operands;
}

template <typename FloatStep, typename SingleStep>
void compareChains(benchmark::State& state, bool forAddition, FloatStep floatStep,
                   SingleStep singleStep) {
    const Operands operands = chainSteps(forAddition);
    BestTimes best;
    for (auto _ : state) {
        auto start = Clock::now();
        float x = 1000.0f;
        for (float y : operands.floats) x = checked(floatStep(x, y));
        benchmark::DoNotOptimize(x);
        auto middle = Clock::now();
        Single s = Single::fromInteger(1000);
        for (Single y : operands.singles) s = singleStep(s, y);
        benchmark::DoNotOptimize(s);
        auto end = Clock::now();
        best.add(middle - start, end - middle);
    }
    report(state, best);
}

// Pairs of operands as the model meets them: answers (areas, lengths, watts; some zero) and
// factors, gains of either size, totals to be divided by a constant.
struct OperandPairs {
    Operands left;
    Operands right;
};

OperandPairs answersAndFactors() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> answer(0, 2000);
    constexpr std::array<float, 8> Factors{80, 40, 25, 1.5f, 0.75f, 3.4f, 600, 12};
    OperandPairs pairs{};
    for (int i = 0; i < Count; ++i) {
        pairs.left.set(i, i % 8 == 0 ? 0.0f : static_cast<float>(answer(random)));
        pairs.right.set(i, Factors[random() % Factors.size()]);
    }
    return pairs;
}

OperandPairs gainsAndGains() {
    std::mt19937 random(8);
    std::uniform_real_distribution<float> gain(0.0f, 50000.0f);
    OperandPairs pairs{};
    for (int i = 0; i < Count; ++i) {
        pairs.left.set(i, gain(random));
        pairs.right.set(i, i % 8 == 0 ? 0.0f : gain(random));
    }
    return pairs;
}

OperandPairs totalsAndTwelveThousand() {
    std::mt19937 random(9);
    std::uniform_real_distribution<float> total(0.0f, 200000.0f);
    OperandPairs pairs{};
    for (int i = 0; i < Count; ++i) {
        pairs.left.set(i, total(random));
        pairs.right.set(i, 12000.0f);
    }
    return pairs;
}

template <typename FloatStep, typename SingleStep>
void compareIndependent(benchmark::State& state, const OperandPairs& pairs, FloatStep floatStep,
                        SingleStep singleStep) {
    std::array<float, Count> floatResults{};
    std::array<Single, Count> singleResults{};
    BestTimes best;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < Count; ++i)
            floatResults[i] = checked(floatStep(pairs.left.floats[i], pairs.right.floats[i]));
        benchmark::DoNotOptimize(floatResults.data());
        benchmark::ClobberMemory();
        auto middle = Clock::now();
        for (int i = 0; i < Count; ++i)
            singleResults[i] = singleStep(pairs.left.singles[i], pairs.right.singles[i]);
        benchmark::DoNotOptimize(singleResults.data());
        benchmark::ClobberMemory();
        auto end = Clock::now();
        best.add(middle - start, end - middle);
    }
    report(state, best);
}

auto floatAdd = [](float x, float y) { return x + y; };
auto floatMultiply = [](float x, float y) { return x * y; };
auto floatDivide = [](float x, float y) { return x / y; };
auto singleAdd = [](Single x, Single y) { return add(x, y); };
auto singleMultiply = [](Single x, Single y) { return multiply(x, y); };
auto singleDivide = [](Single x, Single y) { return divide(x, y); };

void SingleAddChain(benchmark::State& state) {
    compareChains(state, true, floatAdd, singleAdd);
}
void SingleMultiplyChain(benchmark::State& state) {
    compareChains(state, false, floatMultiply, singleMultiply);
}
void SingleDivideChain(benchmark::State& state) {
    compareChains(state, false, floatDivide, singleDivide);
}
void SingleAddIndependent(benchmark::State& state) {
    compareIndependent(state, gainsAndGains(), floatAdd, singleAdd);
}
void SingleMultiplyIndependent(benchmark::State& state) {
    compareIndependent(state, answersAndFactors(), floatMultiply, singleMultiply);
}
void SingleDivideIndependent(benchmark::State& state) {
    compareIndependent(state, totalsAndTwelveThousand(), floatDivide, singleDivide);
}

BENCHMARK(SingleAddChain);
BENCHMARK(SingleMultiplyChain);
BENCHMARK(SingleDivideChain);
BENCHMARK(SingleAddIndependent);
BENCHMARK(SingleMultiplyIndependent);
BENCHMARK(SingleDivideIndependent);

}  // namespace
}  // namespace brisalven
