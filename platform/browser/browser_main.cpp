// The entry points of the page: one run at a time, and the events that reach it.
#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_console.h"
#include "estimator/questionnaire.h"
#include "estimator/run_record_text.h"
#include "estimator/worksheet.h"
#include "platform/browser/browser_host.h"
#include "platform/browser/browser_keys.h"
#include "platform/common/cp437.h"
#include "platform/common/key_names.h"

using namespace brisalven;

namespace {

BrowserHost* runningHost = nullptr;

// The record of the run that ended last, and its text that the page asked for last: the house's
// program renders its worksheet, so that the renderings do not stand before the first question.
std::optional<RunRecord> lastRecord;
std::string recordText;

// The lines the run that ended last took, the ones asked again included, and for a break the
// line as it was then: what the page's result link types again.
std::vector<std::string> enteredLines;
std::string lineAtBreak;
std::string enteredText;

// Where the page writes a key's name and the name of its place before brisalven_key.
constexpr int KeyNameSize = 64;
char keyNames[2][KeyNameSize];

// The bits of brisalven_key's modifiers.
enum ModifierBit { ShiftBit = 1, CtrlBit = 2, AltBit = 4, MetaBit = 8, AltGraphBit = 16 };

}  // namespace

extern "C" {

// One whole run; returns its end status. The page starts it again for another run.
EMSCRIPTEN_KEEPALIVE int brisalven_run() {
    lastRecord.reset();
    enteredLines.clear();
    lineAtBreak.clear();
    PendingBreak pendingBreak;
    BrowserHost host(pendingBreak);
    runningHost = &host;
    ScreenConsole console(host, pendingBreak, {.enteredLines = &enteredLines});
    lastRecord = runWithRecord(console);
    runningHost = nullptr;
    if (lastRecord->end.kind == EndKind::Break) lineAtBreak = console.lastEntry();
    return lastRecord->end.status;
}

// The record of the run that ended last, as runRecordText writes it for the house's
// brisalven_worksheet; null while no run has ended.
EMSCRIPTEN_KEEPALIVE const char* brisalven_run_record() {
    if (!lastRecord) return nullptr;
    recordText = runRecordText(*lastRecord);
    return recordText.c_str();
}

// Whether the run that ended last ended by a break (its result link says so).
EMSCRIPTEN_KEEPALIVE bool brisalven_ended_by_break() {
    return lastRecord && lastRecord->end.kind == EndKind::Break;
}

// The lines of the run that ended last, in the glyphs the page types: each ended by a line feed
// (no glyph is a control character), then the line at a break, if any; null while no run has
// ended.
EMSCRIPTEN_KEEPALIVE const char* brisalven_entered() {
    if (!lastRecord) return nullptr;
    enteredText.clear();
    for (const std::string& line : enteredLines) {
        appendCp437Utf8(enteredText, line);
        enteredText += '\n';
    }
    appendCp437Utf8(enteredText, lineAtBreak);
    return enteredText.c_str();
}

EMSCRIPTEN_KEEPALIVE char* brisalven_key_names() {
    return &keyNames[0][0];
}

// A key pressed; true when it is the program's (the page then keeps it from the browser).
EMSCRIPTEN_KEEPALIVE bool brisalven_key(int character, int modifiers) {
    keyNames[0][KeyNameSize - 1] = keyNames[1][KeyNameSize - 1] = '\0';
    const NamedKeyPress press{
        keyNames[0],
        static_cast<char32_t>(character),
        keyNames[1],
        {(modifiers & ShiftBit) != 0, (modifiers & CtrlBit) != 0, (modifiers & AltBit) != 0,
         (modifiers & MetaBit) != 0, (modifiers & AltGraphBit) != 0}};
    if (leftToTheBrowser(press)) return false;
    const KeyPressMeaning meaning = meaningOf(press);
    if (meaning.kind == KeyPressMeaning::Kind::NotOurs || runningHost == nullptr) return false;
    if (meaning.kind == KeyPressMeaning::Kind::Break) {
        runningHost->raiseBreak();
    } else {
        runningHost->type(meaning.key);
    }
    return true;
}

// A character typed through the page's text input (a phone's keyboard, composed characters).
EMSCRIPTEN_KEEPALIVE void brisalven_text(int character) {
    if (runningHost != nullptr)
        runningHost->type(pcKeyOfCharacter(static_cast<char32_t>(character)));
}

// The Break button.
EMSCRIPTEN_KEEPALIVE void brisalven_break() {
    if (runningHost != nullptr) runningHost->raiseBreak();
}
}
