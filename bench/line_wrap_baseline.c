/* The baseline of the bulk pipe figures: plain C doing what the text host's transcript shows for
   a line that is not a number: read each line, write it wrapped at 80 columns, then a redo
   line. */
#include <stdio.h>
#include <stdlib.h>

int main(void) {
    char* line = NULL;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, stdin)) >= 0) {
        if (length > 0 && line[length - 1] == '\n') --length;
        ssize_t at = 0;
        do {
            ssize_t row = length - at < 80 ? length - at : 80;
            fwrite(line + at, 1, (size_t)row, stdout);
            putchar('\n');
            at += row;
        } while (at < length);
        fputs("?Redo from start\n", stdout);
    }
    free(line);
    return fflush(stdout) == 0 ? 0 : 1;
}
