// Single's add, multiply and divide in a dependent chain, each against the same binary32
// hardware operation with its overflow check. Every iteration times both chains over the same
// operands, one right after the other; the figure reported is the ratio of the two times.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "runtime/single.h"

namespace brisalven {
namespace {

constexpr int ChainLength = 1024;

struct Operands {
    std::array<float, ChainLength> floats;
    std::array<Single, ChainLength> singles;
};

// Steps that keep a chain from 1 well inside the range: addends of either sign, factors and
// divisors from 0.7 to 1.4.
Operands makeOperands(bool forAddition) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> magnitude(0.7f, 1.4f);
    Operands operands{};
    for (int i = 0; i < ChainLength; ++i) {
        float value = magnitude(random);
        if (forAddition && (random() & 1) != 0) value = -value;
        operands.floats[i] = value;
        int exponent = 0;
        float fraction = std::frexp(std::fabs(value), &exponent);
        operands.singles[i] = Single::fromParts(
            value < 0, static_cast<std::uint32_t>(std::ldexp(fraction, 24)), exponent);
    }
    return operands;
}

// binary32 with the overflow check a program in plain floats would make.
inline float checked(float x) {
    if (!(std::fabs(x) <= std::numeric_limits<float>::max())) [[unlikely]]
        raiseError(ErrorCode::Overflow);
    return x;
}

template <typename FloatStep, typename SingleStep>
void compareChains(benchmark::State& state, bool forAddition, FloatStep floatStep,
                   SingleStep singleStep) {
    const Operands operands = makeOperands(forAddition);
    using Clock = std::chrono::steady_clock;
    Clock::duration hardwareTime{};
    Clock::duration singleTime{};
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
        hardwareTime += middle - start;
        singleTime += end - middle;
    }
    double operations = static_cast<double>(state.iterations()) * ChainLength;
    state.counters["ratio"] =
        std::chrono::duration<double>(singleTime) / std::chrono::duration<double>(hardwareTime);
    state.counters["binary32_ns"] =
        std::chrono::duration<double, std::nano>(hardwareTime).count() / operations;
    state.counters["single_ns"] =
        std::chrono::duration<double, std::nano>(singleTime).count() / operations;
}

void SingleAddAgainstBinary32(benchmark::State& state) {
    compareChains(
        state, true, [](float x, float y) { return x + y; },
        [](Single x, Single y) { return add(x, y); });
}

void SingleMultiplyAgainstBinary32(benchmark::State& state) {
    compareChains(
        state, false, [](float x, float y) { return x * y; },
        [](Single x, Single y) { return multiply(x, y); });
}

void SingleDivideAgainstBinary32(benchmark::State& state) {
    compareChains(
        state, false, [](float x, float y) { return x / y; },
        [](Single x, Single y) { return divide(x, y); });
}

BENCHMARK(SingleAddAgainstBinary32);
BENCHMARK(SingleMultiplyAgainstBinary32);
BENCHMARK(SingleDivideAgainstBinary32);

}  // namespace
}  // namespace brisalven
