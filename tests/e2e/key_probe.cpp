// A small program over the terminal host alone, for the end-to-end tests of what the questionnaire
// never shows: it writes every key it gets as its code and scan code, one line each, in the
// colours of the title box and the questions. Ctrl+C (the break) ends it with "*Break*" and
// status 3, the key 'q' with status 0; 'b' rings the speaker, 'i' and 'o' show the insert and
// the overwrite cursor.
#include <cstdio>
#include <string>

#include "console/host.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "platform/terminal/terminal_host.h"

using namespace brisalven;

namespace {

void print(Screen& screen, const std::string& text) {
    for (char c : text) putChar(screen, static_cast<std::uint8_t>(c));
}

}  // namespace

int main(int argc, char** argv) {
    const bool quiet = argc > 1 && std::string(argv[1]) == "--count";
    PendingBreak pendingBreak;
    std::unique_ptr<Host> host = makeTerminalHost(pendingBreak);
    if (!host) return 2;
    Screen screen;
    clearScreen(screen);
    setColor(screen, 15, 4, 0);
    print(screen, "KEY PROBE");
    for (int code = 1; code < 32; ++code)
        putChar(screen, code == BellCode || code == LineFeedCode || code == EnterCode ||
                                code == FormFeedCode || code == CursorRightCode ||
                                code == CursorLeftCode
                            ? '.'
                            : static_cast<std::uint8_t>(code));
    newLine(screen);
    setColor(screen, 14, 0, 0);
    long keys = 0;
    for (;;) {
        if (quiet) {
            moveCursor(screen, {2, 1});
            print(screen, "KEYS " + std::to_string(keys));
        }
        setCursorVisible(screen, true);
        host->present(screen);
        std::optional<Key> key = host->waitKey(pendingBreak, std::nullopt);
        setCursorVisible(screen, false);
        if (!key || key->code == BreakCode) {
            pendingBreak.take();
            newLine(screen);
            print(screen, "*Break*");
            newLine(screen);
            host->endRun(screen);
            return 3;
        }
        ++keys;
        if (quiet) continue;
        if (key->code == 'q') break;
        if (key->code == 'b') {
            host->toneOn(BellTone);
            host->toneOff();
        }
        if (key->code == 'i') screen.insertCursor = true;
        if (key->code == 'o') screen.insertCursor = false;
        char line[32];
        std::snprintf(line, sizeof line, "K %d %X", key->code, key->scanCode);
        print(screen, line);
        newLine(screen);
    }
    setCursorVisible(screen, true);
    newLine(screen);
    host->endRun(screen);
    return 0;
}
