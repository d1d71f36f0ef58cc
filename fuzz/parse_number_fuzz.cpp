// libFuzzer target for parseNumber: any line of up to 255 bytes. The line is copied into a
// buffer that ends right after its end byte (the first 0 byte, or the last byte), so that the
// address sanitizer catches any read beyond it, although the view handed over is longer.
// Whatever it reads is printed as well.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "console/format_number.h"
#include "console/parse_number.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 255) return 0;
    const void* zero = std::memchr(data, 0, size);
    std::size_t end = zero != nullptr
                          ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data)
                          : size;
    std::size_t kept = zero != nullptr ? end + 1 : size;
    auto buffer = std::make_unique<char[]>(kept == 0 ? 1 : kept);
    std::memcpy(buffer.get(), data, kept);
    std::string_view line(buffer.get(), kept == 0 ? 0 : size);
    try {
        ParsedNumber parsed = parseNumber(line, 0);
        check(parsed.next <= end);
        check(isValidSingle(parsed.value));
        std::size_t rest = skipBlanks(line, parsed.next);
        check(rest >= parsed.next && rest <= end);
        check(formatNumber(parsed.value).size() <= 13);
    } catch (const RunTimeError& error) {
        check(error.code == static_cast<std::uint8_t>(ErrorCode::Overflow));
    }
    return 0;
}
