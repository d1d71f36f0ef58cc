#pragma once

#include <bit>

namespace brisalven {

// std::bit_cast, or the compiler's own where the standard library lacks it (the libc++ of the
// WebAssembly build).
#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <typename To, typename From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif

}  // namespace brisalven
