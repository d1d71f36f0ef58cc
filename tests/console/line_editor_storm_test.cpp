#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "console/line_editor.h"
#include "console/numeric_entry.h"
#include "entry_fixture.h"

namespace brisalven {
namespace {

using namespace testing;

// The cell `offset` places behind `start`, rows of `width` columns.
const Cell& cellBehind(const Screen& screen, Position start, int offset) {
    const int linear = (start.row - 1) * screen.width + (start.column - 1) + offset;
    return screen.cells[linear / screen.width][linear % screen.width];
}

Position positionBehind(const Screen& screen, Position start, int offset) {
    const int linear = (start.row - 1) * screen.width + (start.column - 1) + offset;
    return Position{linear / screen.width + 1, linear % screen.width + 1};
}

// A hundred thousand random keys, every character code and, with code 0, every scan code, over
// as many entries as Enter, Ctrl+C and refused lines make. At each key wait the line fits its
// buffer and the screen behind the start position shows it, with the cursor at its index.
// Code 7 enters the line without taking a cell, so once one is in the line the screen and the
// line part ways until the line is emptied again; only the bounds are checked then.
TEST(LineEditorStorm, RandomKeysKeepTheLineAndTheScreenInStep) {
    EntryFixture fixture;
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> byte(0, 255);
    constexpr int KeyCount = 100'000;
    for (int i = 0; i < KeyCount; ++i) {
        const auto code = static_cast<std::uint8_t>(byte(random));
        fixture.host.press(Key{code, static_cast<std::uint8_t>(code == 0 ? byte(random) : 0)});
    }

    const Screen& screen = fixture.screen;
    const LineEditor& editor = fixture.editor;
    bool bellInLine = false;
    int checkedWaits = 0;
    int longest = 0;
    fixture.host.onPresent = [&](const Screen&) {
        const EditState& state = editor.state;
        ASSERT_GE(state.length, 0);
        ASSERT_LE(state.length, MaxEntryLength);
        ASSERT_GE(state.index, 0);
        ASSERT_LE(state.index, state.length);
        longest = std::max(longest, state.length);
        if (state.length == 0 && screen.cursor == screen.editStart) bellInLine = false;
        bellInLine = bellInLine ||
                     std::find(editor.line.begin(), editor.line.begin() + state.length, '\a') !=
                         editor.line.begin() + state.length;
        if (bellInLine) return;
        ++checkedWaits;
        for (int i = 0; i < state.length; ++i) {
            ASSERT_EQ(cellBehind(screen, screen.editStart, i).code,
                      static_cast<std::uint8_t>(editor.line[i]))
                << "character " << i << " of " << state.length;
        }
        ASSERT_EQ(screen.cursor, positionBehind(screen, screen.editStart, state.index));
        ASSERT_EQ(state.end, positionBehind(screen, screen.editStart, state.length));
    };

    int entries = 0;
    int breaks = 0;
    while (fixture.host.itemsLeft() > 0) {
        ++entries;
        try {
            readNumber(fixture.editor, fixture.devices, "", 0);
        } catch (const BreakTaken&) {
            ++breaks;
            newLine(fixture.screen);
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(entries, 300);
    EXPECT_GT(breaks, 100);
    EXPECT_GT(checkedWaits, KeyCount / 2);
    EXPECT_EQ(longest, MaxEntryLength);  // full lines were reached
    EXPECT_GT(fixture.host.scrolledOffRows().size(), 1000u);
}

// What a run of entries over a list of keys leaves: the values read, the breaks, the screen and
// every row that scrolled off.
struct StormOutcome {
    std::vector<std::array<std::uint8_t, 4>> values;
    int breaks = 0;
    ScreenCells cells;
    Position cursor;
    std::vector<ScreenRow> scrolledOff;
};

StormOutcome runEntries(const std::vector<Key>& keys, bool typedAhead) {
    EntryFixture fixture;
    if (typedAhead) fixture.host.typeAhead();
    for (const Key& key : keys) fixture.host.press(key);
    StormOutcome outcome;
    while (fixture.host.itemsLeft() > 0) {
        try {
            outcome.values.push_back(readNumber(fixture.editor, fixture.devices, "", 0).toBytes());
        } catch (const BreakTaken&) {
            ++outcome.breaks;
            newLine(fixture.screen);
        }
    }
    outcome.cells = fixture.screen.cells;
    outcome.cursor = fixture.screen.cursor;
    outcome.scrolledOff = fixture.host.scrolledOffRows();
    outcome.scrolledOff.insert(outcome.scrolledOff.end(), fixture.screen.scrolledOffRows.begin(),
                               fixture.screen.scrolledOffRows.end());
    return outcome;
}

// Keys typed ahead, as from a pipe, are taken by the batch and in runs without a key wait each;
// the screen, the rows that scrolled off and the values read are those of the same keys typed
// one by one. Mostly characters, so that the runs are long, wrap, scroll and fill the line,
// with every other key among them.
TEST(LineEditorStorm, KeysTypedAheadActAsKeysTypedOneByOne) {
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> printable(' ', '~');
    const std::string numberly = "0123456789012345678901234567890123456789.E-";
    std::vector<Key> keys;
    for (int i = 0; i < 100'000; ++i) {
        const auto kind = random() % 100;
        if (kind < 2) {
            keys.push_back(Enter);
            continue;
        }
        if (kind < 60) {
            keys.push_back(
                characterKey(static_cast<std::uint8_t>(numberly[random() % numberly.size()])));
            continue;
        }
        if (kind < 90) {
            keys.push_back(characterKey(static_cast<std::uint8_t>(printable(random))));
            continue;
        }
        const auto code = static_cast<std::uint8_t>(byte(random));
        keys.push_back(Key{code, static_cast<std::uint8_t>(code == 0 ? byte(random) : 0)});
    }
    const StormOutcome oneByOne = runEntries(keys, false);
    const StormOutcome typedAhead = runEntries(keys, true);
    EXPECT_GT(oneByOne.values.size(), 100u);
    EXPECT_GT(oneByOne.scrolledOff.size(), 1000u);
    EXPECT_EQ(typedAhead.values, oneByOne.values);
    EXPECT_EQ(typedAhead.breaks, oneByOne.breaks);
    EXPECT_EQ(typedAhead.cursor, oneByOne.cursor);
    EXPECT_TRUE(typedAhead.cells == oneByOne.cells);
    EXPECT_TRUE(typedAhead.scrolledOff == oneByOne.scrolledOff);
}

}  // namespace
}  // namespace brisalven
