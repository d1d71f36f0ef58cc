#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "console/host.h"
#include "platform/terminal/terminal_keys.h"

namespace brisalven {

// Where the key reader's input comes from: the next byte or curses key code, waiting at most
// `timeoutMs` for it (0: only what is there); -1 (curses' ERR) for none.
using TerminalInputSource = std::function<int(int timeoutMs)>;

// The terminal's input to PC keys: characters decoded here (UTF-8 in a UTF-8 locale, ASCII
// elsewhere), the key codes of the sequences that curses knows, and every other escape sequence
// read whole, its bytes at most the Esc delay apart. A byte beyond ASCII in a locale that is
// not UTF-8, and bytes that are not valid UTF-8, come as NotACharacter, which is refused: curses
// would drop them without a word.
class KeyReader {
  public:
    KeyReader(TerminalInputSource source, bool utf8, ModifiedKeyCodes modified, int escDelayMs);

    // The next key if one was typed; waits only for the rest of a character or a sequence.
    std::optional<Key> readKey();
    // Input to read again ahead of the source, the last pushed first (a byte read past the end
    // of the terminal's input, say).
    void pushBack(int byteOrKeyCode) { pushedBack_.push_back(byteOrKeyCode); }

  private:
    int readByte(int timeoutMs);
    std::optional<TerminalInput> readInput(int timeoutMs = 0);
    Key keyAfterEsc();
    Key escapeSequenceKey(int introducer);

    TerminalInputSource source_;
    bool utf8_;
    ModifiedKeyCodes modified_;
    int escDelayMs_;
    std::vector<int> pushedBack_;
};

}  // namespace brisalven
