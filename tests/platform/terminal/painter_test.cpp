/*
 * Checks what Painter sends to a terminal by letting curses write to a temporary file.
 * RecordedTerminal::start must come before any painting: it opens the curses screen, sets its size
 * and makes the Painter on the same file. After a paint, written() gives the bytes sent since it
 * was last called, and cursesRow() the text curses holds. Screen rows count from 1 and curses rows
 * from 0, so row 3 of a Screen is cursesRow(2).
 */
#include "platform/terminal/painter.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

namespace brisalven {
namespace {

TEST(CursesSize, TheTerminalsUpToTheScreenAndARowAndAColumnMore) {
    // Rows and columns are limited separately, to 26 and 81: 65535 by 20 becomes 26 by 20. The
    // sizes 32767 and 32768 lie on either side of the signed 16-bit limit, and a 0 stays 0.
    const struct {
        TerminalSize terminal;
        TerminalSize curses;
    } cases[] = {
        {{25, 80}, {25, 80}},       {{24, 80}, {24, 80}},       {{12, 40}, {12, 40}},
        {{26, 81}, {26, 81}},       {{27, 82}, {26, 81}},       {{32767, 32767}, {26, 81}},
        {{32768, 32768}, {26, 81}}, {{65535, 65535}, {26, 81}}, {{10000, 10000}, {26, 81}},
        {{65535, 20}, {26, 20}},    {{0, 0}, {0, 0}},           {{0, 65535}, {0, 81}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cursesSizeOf(c.terminal), c.curses)
            << c.terminal.rows << "x" << c.terminal.columns;
    }
}

// A curses screen whose output is recorded in a file instead of a terminal's.
class RecordedTerminal : public ::testing::Test {
  protected:
    void start(const char* term, TerminalSize size) {
        output_ = std::tmpfile();
        input_ = std::fopen("/dev/null", "r");
        ASSERT_NE(output_, nullptr);
        // This must come before newterm. It keeps curses from taking its size from the environment
        // or the real terminal, so the tests don't depend on where they run.
        use_env(FALSE);
        screen_ = newterm(term, output_, input_);
        ASSERT_NE(screen_, nullptr);
        ASSERT_TRUE(resizeCurses(size));
        painter_.emplace(::fileno(output_));
    }
    void TearDown() override {
        // The painter goes first, while the screen and the file it was made on still exist. The
        // null checks let this run after a start that failed halfway.
        painter_.reset();
        if (screen_ != nullptr) {
            endwin();
            delscreen(screen_);
        }
        if (output_ != nullptr) std::fclose(output_);
        if (input_ != nullptr) std::fclose(input_);
    }
    // What was written since the last call.
    std::string written() {
        // The flush moves what stdio still holds into the file, so that the end found next is the
        // true one. pread leaves the file position alone, and later output goes on at the end.
        std::fflush(output_);
        const long end = std::ftell(output_);
        std::string bytes(static_cast<std::size_t>(end - read_), '\0');
        ::pread(::fileno(output_), bytes.data(), bytes.size(), read_);
        read_ = end;
        return bytes;
    }
    // A row as curses holds it, to be drawn.
    static std::string cursesRow(int row) {
        // The buffer has room for the widest row, 81 columns. Reading a row also moves the cursor
        // of stdscr, so a test of the cursor has to look at it first.
        char text[128] = {};
        mvwinnstr(stdscr, row, 0, text, COLS);
        std::string shown(text);
        // For a blank row the search finds nothing and gives npos; adding 1 makes that 0, and the
        // result is an empty string.
        return shown.substr(0, shown.find_last_not_of(' ') + 1);
    }
    // Replaces the codes of as many cells as the text has and leaves the rest of the row: "J" put
    // over "HELLO" gives "JELLO".
    static void put(Screen& screen, int row, const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            screen.cells[row - 1][i].code = static_cast<std::uint8_t>(text[i]);
        }
    }

    std::FILE* output_ = nullptr;
    std::FILE* input_ = nullptr;
    SCREEN* screen_ = nullptr;
    long read_ = 0;
    std::optional<Painter> painter_;
};

TEST_F(RecordedTerminal, ResizingHandsCursesTheClampedSize) {
    start("xterm-256color", {25, 80});
    EXPECT_EQ(LINES, 25);
    EXPECT_TRUE(resizeCurses({65535, 65535}));
    EXPECT_EQ(LINES, 26);
    EXPECT_EQ(COLS, 81);
    EXPECT_TRUE(resizeCurses({0, 0}));  // a size not told: as it was
    EXPECT_EQ(LINES, 26);
    EXPECT_TRUE(resizeCurses({12, 40}));
    EXPECT_EQ(LINES, 12);
    EXPECT_EQ(COLS, 40);
}

TEST_F(RecordedTerminal, OnlyTheCellsThatChangedAreWritten) {
    start("xterm-256color", {25, 80});
    Screen screen;
    put(screen, 3, "HELLO");
    painter_->paint(screen);
    EXPECT_NE(written().find("HELLO"), std::string::npos);
    EXPECT_EQ(cursesRow(2), "HELLO");
    // The same screen again must send no text. After the J, just that cell goes out, while
    // repaintAll sends the whole row though nothing in it has changed.
    painter_->paint(screen);
    EXPECT_EQ(written().find("HELLO"), std::string::npos);
    put(screen, 3, "J");
    painter_->paint(screen);
    const std::string update = written();
    EXPECT_NE(update.find('J'), std::string::npos);
    EXPECT_EQ(update.find("ELLO"), std::string::npos);
    EXPECT_EQ(cursesRow(2), "JELLO");
    painter_->repaintAll();
    EXPECT_NE(written().find("JELLO"), std::string::npos);
}

TEST_F(RecordedTerminal, TheCursorAndItsShape) {
    start("xterm-256color", {25, 80});
    Screen screen;
    screen.cursor = {30, 100};  // beyond the terminal: kept on it
    screen.cursorVisible = true;
    painter_->paint(screen);
    int row = 0;
    int column = 0;
    // The cursor asked for at row 30, column 100 is held at the last cell of a 25 by 80 terminal,
    // which curses counts as 24, 79.
    getyx(stdscr, row, column);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(column, 79);
    EXPECT_NE(written().find("\033[4 q"), std::string::npos);  // the underline
    screen.insertCursor = true;
    painter_->paint(screen);
    EXPECT_NE(written().find("\033[2 q"), std::string::npos);  // the block
    painter_->resetCursorShape();
    EXPECT_EQ(written(), "\033[0 q");
    // The screen now differs from the one painted last in its cursorVisible flag alone.
    screen.cursorVisible = false;
    EXPECT_TRUE(painter_->onlyCursorHidden(screen));
}

TEST_F(RecordedTerminal, ASmallTerminalShowsTheNoticeOnItsLastRow) {
    start("xterm-256color", {20, 79});
    Screen screen;
    for (int row = 1; row <= ScreenRows; ++row) put(screen, row, "ROW " + std::to_string(row));
    painter_->paint(screen);
    // The terminal has 20 rows: the first 19 show the screen, and the notice takes the place of
    // ROW 20. It is made for 78 columns, one fewer than the terminal has.
    EXPECT_EQ(cursesRow(18), "ROW 19");
    EXPECT_EQ(cursesRow(19), smallTerminalNotice(78));
    EXPECT_EQ(written().find("ROW 20"), std::string::npos);
}

// The rows of a last screen's text, its escape sequences left out.
std::string plain(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\033') {
            ++i;
            // A sequence opened by '[' or '(' runs to its first byte from 0x40 to 0x7E, which the
            // loop's own step then passes; after any other byte the sequence is two bytes long.
            // Carriage returns and the shift-in code are dropped as well, so rows compare by their
            // line feeds.
            if (i < text.size() && (text[i] == '[' || text[i] == '(')) {
                ++i;
                while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7E)) ++i;
            }
            continue;
        }
        if (text[i] != '\r' && text[i] != '\017') shown += text[i];
    }
    return shown;
}

TEST_F(RecordedTerminal, TheLastScreenWholeHoweverFewRowsTheTerminalHas) {
    Screen screen;
    put(screen, 2, "TITLE");
    put(screen, 22, "TONNAGE SIZE = .125");
    screen.cursor = {24, 1};
    // Each of rows 1 to 23 ends in a line feed and the cursor's row, 24, adds nothing. Rows 3 to
    // 21 are the 19 blank ones.
    std::string expected = "\nTITLE\n";
    for (int row = 3; row < 22; ++row) expected += "\n";
    expected += "TONNAGE SIZE = .125\n\n";
    // With 21 or 12 rows the terminal can't show row 22, yet the text must hold it: it has to come
    // from the Screen and not from what curses shows.
    for (TerminalSize size : {TerminalSize{25, 80}, TerminalSize{21, 80}, TerminalSize{12, 80}}) {
        start("xterm-256color", size);
        painter_->paint(screen);
        EXPECT_EQ(plain(painter_->lastScreenText(true)), expected) << size.rows;
        // Each size needs a terminal of its own, so the fixture is closed by hand. The pointers
        // are cleared because TearDown runs once more after the test and would free them twice,
        // and read_ goes back to 0 for the new, empty file.
        TearDown();
        screen_ = nullptr;
        output_ = input_ = nullptr;
        read_ = 0;
    }
}

TEST_F(RecordedTerminal, WithoutAnAlternateScreenTheScreenStaysOrIsWrittenAgain) {
    Screen screen;
    put(screen, 2, "TITLE");
    put(screen, 22, "TONNAGE SIZE = .125");
    screen.cursor = {24, 1};
    start("vt100", {25, 80});
    painter_->paint(screen);
    EXPECT_EQ(painter_->lastScreenText(true), "\033[24;1H");  // all of it there already
    // With 12 rows the text on row 22 is no longer on the terminal. The last screen then starts by
    // moving home and clearing, and is written again in full.
    ASSERT_TRUE(resizeCurses({12, 80}));
    painter_->paint(screen);
    const std::string text = painter_->lastScreenText(true);
    EXPECT_EQ(text.rfind("\033[H\033[J", 0), 0u) << text;
    EXPECT_NE(plain(text).find("TONNAGE SIZE = .125\n\n"), std::string::npos);
}

}  // namespace
}  // namespace brisalven
