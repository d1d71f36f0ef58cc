/*
 * Looks up string capabilities through ncurses and hands on their bytes with the padding marks cut
 * out. capability folds both of tigetstr's failure values into null, and withoutPadding turns null
 * into an empty string, so a missing capability adds or writes nothing. The lookups need a
 * terminal that ncurses has already set up.
 */
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <unistd.h>

#include <cctype>
#include <string_view>

#include "platform/common/write_all.h"
#include "platform/terminal/terminal_signals.h"
// Last: its capability names are macros.
#include <term.h>

namespace brisalven {

std::string withoutPadding(const char* value) {
    std::string bytes;
    if (value == nullptr) return bytes;
    const std::string_view text(value);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "$<") == 0) {
            std::size_t end = i + 2;
            bool digits = false;
            while (end < text.size() &&
                   (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) {
                digits = true;
                ++end;
            }
            while (end < text.size() && (text[end] == '*' || text[end] == '/')) ++end;
            // Only a complete mark is dropped: "a$<5/>b" gives "ab", while "$<x>" or an unclosed
            // "$<5" is copied as it stands.
            if (digits && end < text.size() && text[end] == '>') {
                i = end;
                continue;
            }
        }
        bytes += text[i];
    }
    return bytes;
}

const char* capability(const char* name) {
    char* value = tigetstr(name);
    // tigetstr gives -1 for a name that is no string capability, null for one the terminal lacks.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
    return value;
}

int keyCodeOf(const char* name) {
    const char* sequence = capability(name);
    if (sequence == nullptr) return -1;
    int code = key_defined(sequence);
    // key_defined gives 0 for an unknown sequence and -1 for one that only begins longer ones;
    // both end as -1.
    return code > 0 ? code : -1;
}

void appendCapability(std::string& bytes, const char* name) {
    bytes += withoutPadding(capability(name));
}

void writeCapability(int fd, const char* value) {
    const std::string bytes = withoutPadding(value);
    writeAll(fd, bytes.data(), bytes.size());
}

bool terminfoHasEntry(const char* term) {
    int result = 0;
    // setupterm replaces cur_term, so the current terminal is kept and put back once the trial
    // entry is freed.
    TERMINAL* const before = cur_term;
    // With &result given, a failure returns here instead of ending the program.
    if (setupterm(term, STDOUT_FILENO, &result) != OK) return false;
    del_curterm(cur_term);
    set_curterm(before);
    return true;
}

bool colorResetClearsAttributes() {
    const std::string reset = withoutPadding(capability("op"));
    return reset == "\033[m" || reset == "\033[0m";
}

std::string cursorShapeReset() {
    const char* style = capability("Ss");
    // Expanded with 2 as a probe: only a DECSCUSR sequence gives exactly these bytes.
    if (style != nullptr && withoutPadding(tiparm(style, 2)) == "\033[2 q") {
        return withoutPadding(tiparm(style, 0));
    }
    return withoutPadding(capability("Se"));
}

}  // namespace brisalven
