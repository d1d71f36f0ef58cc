/* The library's doors as a command, for the tests to hold against the program itself:
 *   door lines          < LINES   the worksheet of a piped run, as --output=json
 *   door keys           < KEYS    the same from KEY=TEXT lines
 *   door rooms FILE FORMAT        the records of --rooms=FILE --output=FORMAT
 * Writes what the library gives on standard output; an error's code and message on standard
 * error, with exit status 5. */
#include <brisalven.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char* read_all(FILE* file, size_t* length) {
    size_t room = 1 << 16;
    char* text = malloc(room);
    *length = 0;
    size_t got;
    while (text && (got = fread(text + *length, 1, room - *length, file)) > 0) {
        *length += got;
        if (*length == room) text = realloc(text, room *= 2);
    }
    return text;
}

static int print_record(void* context, const char* record, size_t length) {
    (void)context;
    return fwrite(record, 1, length, stdout) == length ? 0 : 1;
}

static int finish(brisalven_code code, brisalven_result* result) {
    size_t length = 0;
    const char* json = brisalven_result_json(result, &length);
    if (json) fwrite(json, 1, length, stdout);
    const int status = brisalven_result_status(result);
    if (code != BRISALVEN_OK)
        fprintf(stderr, "door: %d: %s\n", (int)code,
                result ? brisalven_result_message(result) : brisalven_code_text(code));
    brisalven_result_free(result);
    return code == BRISALVEN_OK ? status : 5;
}

int main(int argc, char** argv) {
    brisalven_result* result = NULL;
    if (argc == 2 && strcmp(argv[1], "lines") == 0) {
        size_t length;
        char* text = read_all(stdin, &length);
        const brisalven_code code = brisalven_estimate_lines(text, length, &result);
        free(text);
        return finish(code, result);
    }
    if (argc == 2 && strcmp(argv[1], "keys") == 0) {
        size_t length;
        char* text = read_all(stdin, &length);
        brisalven_answer answers[64];
        size_t count = 0;
        for (char* line = text; line < text + length && count < 64;) {
            char* end = memchr(line, '\n', (size_t)(text + length - line));
            if (!end) end = text + length;
            char* equals = memchr(line, '=', (size_t)(end - line));
            if (equals) {
                answers[count].key = line;
                answers[count].key_length = (size_t)(equals - line);
                answers[count].text = equals + 1;
                answers[count].text_length = (size_t)(end - equals - 1);
                ++count;
            }
            line = end + 1;
        }
        const brisalven_code code = brisalven_estimate(answers, count, &result);
        free(text);
        return finish(code, result);
    }
    if (argc == 4 && strcmp(argv[1], "rooms") == 0) {
        FILE* file = fopen(argv[2], "rb");
        if (!file) return 2;
        size_t length;
        char* text = read_all(file, &length);
        fclose(file);
        int format = BRISALVEN_FORMAT_CSV;
        if (strcmp(argv[3], "json") == 0) format = BRISALVEN_FORMAT_JSON;
        if (strcmp(argv[3], "worksheet") == 0) format = BRISALVEN_FORMAT_WORKSHEET;
        const brisalven_code code =
            brisalven_rooms(text, length, argv[2], format, print_record, NULL, &result);
        free(text);
        return finish(code, result);
    }
    fputs("usage: door lines | door keys | door rooms FILE FORMAT\n", stderr);
    return 2;
}
