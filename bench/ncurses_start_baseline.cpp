// The baseline of the start-up figure: a program that only starts ncurses on the terminal, shows
// its first (empty) screen and ends it again.
#include <curses.h>

#include <clocale>
#include <cstdio>

int main() {
    std::setlocale(LC_CTYPE, "");
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) return 1;
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    curs_set(0);
    refresh();
    endwin();
    delscreen(screen);
    return 0;
}
