/*
 * Runs the whole questionnaire for one room against a screen nobody sees, with the room's cells as
 * the keyboard. The questionnaire calls TypedRoomConsole, which hands output on to ScreenConsole;
 * for a number it first loads the entry's cell into CellHost, and the screen's line editor then
 * pulls that cell from the host key by key. The host therefore holds one cell at a time, and
 * startEntry must come before each readEntry. A refused cell leaves as a CellRejected exception,
 * while the end of the run is caught and put into the record.
 */
#include "platform/rooms/typed_room.h"

#include <algorithm>

#include "console/pc_keys.h"
#include "console/screen_console.h"
#include "platform/text/text_host.h"

namespace brisalven {

namespace {

// Types the cell of the entry being asked, then Enter; a line end in the cell is typed as that
// Enter, and noted, since the rest of the cell would type a second answer. Shows nothing; its
// clock steps as the text host's does.
class CellHost final : public Host {
  public:
    void startEntry(std::string_view cell) {
        cell_ = cell;
        at_ = 0;
        enterGiven_ = false;
        lineEndTyped_ = false;
    }
    bool lineEndTyped() const { return lineEndTyped_; }

    std::optional<Key> waitKey(const PendingBreak& pendingBreak, std::optional<HostTime>) override {
        if (pendingBreak.isPending()) return std::nullopt;
        // An empty cell skips this and types Enter alone.
        if (at_ < cell_.size()) {
            const Key key = Utf8KeyDecoder::takeKey(cell_, at_);
            // A key with a scan code passes even if its code equals a line end's. For "12\n5" the
            // keys are 1, 2 and Enter; the 5 is never typed.
            if (key.scanCode != 0 || (key.code != '\r' && key.code != '\n')) return key;
            lineEndTyped_ = true;
        }
        // One Enter a cell: the entry is read once (ScreenConsole::readEntry).
        at_ = cell_.size();
        enterGiven_ = true;
        return characterKey(EnterCode);
    }
    bool keyWaiting() override { return !enterGiven_; }
    void present(Screen& screen) override { screen.scrolledOffRows.clear(); }
    void endRun(Screen& screen) override { screen.scrolledOffRows.clear(); }
    HostTime now() override { return now_; }
    bool waitUntil(HostTime deadline, const PendingBreak& pendingBreak) override {
        if (pendingBreak.isPending()) return false;
        // No real time passes: the clock jumps to the deadline, and max keeps it from running
        // backwards.
        now_ = std::max(now_, deadline);
        return true;
    }
    void toneOn(Tone) override {}
    void toneOff() override {}

  private:
    // A view, so the cell's text must outlive the reading of its entry.
    std::string_view cell_;
    std::size_t at_ = 0;
    bool enterGiven_ = true;
    bool lineEndTyped_ = false;
    HostTime now_{};
};

// The screen's Console, told which cell each entry types, noting the answers.
class TypedRoomConsole {
  public:
    TypedRoomConsole(const RoomCells& cells, RunRecord& record, CellHost& host,
                     ScreenConsole& screen)
        : cells_(cells), record_(record), host_(host), screen_(screen) {}

    void clearScreen() { screen_.clearScreen(); }
    void setColor(ColorArgument f, ColorArgument b, ColorArgument border) {
        screen_.setColor(f, b, border);
    }
    void locate(std::int16_t row, std::int16_t column) { screen_.locate(row, column); }
    void setKeyLine(KeyLine state) { screen_.setKeyLine(state); }
    void setWidth(std::int16_t columns) { screen_.setWidth(columns); }
    void printText(std::string_view text, PrintEnd end) { screen_.printText(text, end); }
    void printNumber(Single value, PrintEnd end) { screen_.printNumber(value, end); }
    void printTab(std::int16_t column) { screen_.printTab(column); }
    Single readNumber(std::string_view prompt, EntryFlags flags, EntryId entry) {
        const std::size_t index = entryIndex(entry);
        host_.startEntry(cells_[index]);
        const EntryReading reading = screen_.readEntry(prompt, flags);
        // Tested before the verdict, because "12\n5" reads as a valid 12. The answer is recorded
        // only after both tests, so a refused cell adds none.
        if (host_.lineEndTyped()) throw CellRejected{index, EntryVerdict::NotOneNumber};
        if (reading.verdict != EntryVerdict::Number) throw CellRejected{index, reading.verdict};
        record_.answers.push_back(
            {entry, entryKey(entry), prompt, std::string(screen_.lastEntry()), reading.value});
        return reading.value;
    }
    void endProgram() { screen_.endProgram(); }

  private:
    const RoomCells& cells_;
    RunRecord& record_;
    CellHost& host_;
    ScreenConsole& screen_;
};

static_assert(Console<TypedRoomConsole>);

}  // namespace

void runTypedRoom(const RoomCells& cells, RunRecord& record) {
    CellHost host;
    PendingBreak pendingBreak;
    ScreenConsole screen(host, pendingBreak);
    TypedRoomConsole console(cells, record, host, screen);
    try {
        runQuestionnaire(console, record.estimate);
    } catch (const RunEnded& end) {
        // A normal end leaves record.end as it was; answers given before a break stay in the
        // record.
        if (end.status != NormalEndStatus) record.end = {EndKind::Break, end.status, BreakText, 0};
    }
}

}  // namespace brisalven
