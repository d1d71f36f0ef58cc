#include "runtime/run_end.h"

namespace brisalven {

namespace {

// Four upper-case hex digits, written by hand: printf's formatter would be most of a small build.
void appendHexWord(std::string& text, std::uint16_t word) {
    constexpr char Digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) text += Digits[(word >> shift) & 0xF];
}

}  // namespace

std::string fatalErrorText(const RunTimeError& error) {
    std::string text(errorMessage(error.code));
    text += " at address ";
    appendHexWord(text, error.place.segment);
    text += ':';
    appendHexWord(text, error.place.offset);
    return text;
}

}  // namespace brisalven
