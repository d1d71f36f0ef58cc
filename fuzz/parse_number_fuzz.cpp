// libFuzzer target for parseNumber: any line of up to 255 bytes, read from a buffer of exactly
// its length, so that the address sanitizer catches any read beyond the view. Nothing after
// the first 0 byte may change the reading: the whole line must read as the line cut there.
// Whatever it reads is printed as well, and numeric entry's reading (parseNumberInRange) is the
// same.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "number/format_number.h"
#include "number/parse_number.h"

using namespace brisalven;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool isValidSingle(Single value) {
    if (isZero(value)) return !value.isNegative();
    std::uint32_t m = value.significand();
    int k = value.exponent();
    return m >= (1u << 23) && m < (1u << 24) && k >= -127 && k <= 127;
}

using Reading = std::optional<std::pair<std::array<std::uint8_t, 4>, std::size_t>>;

// The reading that numeric entry makes: a number too large told by no result, or by the
// arithmetic's own Overflow at the edge of the range.
Reading inRangeReadingOf(std::string_view line) {
    try {
        const std::optional<ParsedNumber> parsed = parseNumberInRange(line, 0);
        if (!parsed) return std::nullopt;
        return std::pair{parsed->value.toBytes(), parsed->next};
    } catch (const RunTimeError& error) {
        check(error.code == static_cast<std::uint8_t>(ErrorCode::Overflow));
        return std::nullopt;
    }
}

// The reading of `size` bytes from a buffer of just that size: what was read and where it
// stopped, or nothing for Overflow; the reading numeric entry makes is the same.
Reading readingOf(const std::uint8_t* data, std::size_t size, std::size_t end) {
    auto buffer = std::make_unique<char[]>(size == 0 ? 1 : size);
    std::memcpy(buffer.get(), data, size);
    std::string_view line(buffer.get(), size);
    const Reading inRange = inRangeReadingOf(line);
    try {
        ParsedNumber parsed = parseNumber(line, 0);
        check(parsed.next <= end);
        check(isValidSingle(parsed.value));
        std::size_t rest = skipBlanks(line, parsed.next);
        check(rest >= parsed.next && rest <= end);
        check(formatNumber(parsed.value).size() <= 13);
        const Reading reading = std::pair{parsed.value.toBytes(), parsed.next};
        check(inRange == reading);
        return reading;
    } catch (const RunTimeError& error) {
        check(error.code == static_cast<std::uint8_t>(ErrorCode::Overflow));
        check(!inRange);
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 255) return 0;
    const void* zero = std::memchr(data, 0, size);
    std::size_t end = zero != nullptr
                          ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data)
                          : size;
    check(readingOf(data, size, end) == readingOf(data, end, end));
    return 0;
}
