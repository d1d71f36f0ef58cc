/* libbrisalven: the cooling-load estimate of a room, for other programs.
 *
 * Every function returns a brisalven_code; none keeps a pointer it was given past its return,
 * and none holds state between calls, so that threads may call it at once. Texts are UTF-8,
 * given by pointer and length (no NUL inside). A result is the caller's to free. */
#ifndef BRISALVEN_H
#define BRISALVEN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BRISALVEN_VERSION_MAJOR 0
#define BRISALVEN_VERSION_MINOR 1

typedef enum brisalven_code {
    BRISALVEN_OK = 0,
    BRISALVEN_NULL_POINTER = 1, /* a pointer that must be given is null */
    BRISALVEN_TOO_LONG = 2,     /* a text longer than the library takes */
    BRISALVEN_BAD_TEXT = 3,     /* a text that is not UTF-8, or holds a NUL byte */
    BRISALVEN_UNKNOWN_KEY = 4,  /* a key that names no answer */
    BRISALVEN_REPEATED_KEY = 5, /* a key given twice */
    BRISALVEN_BAD_ANSWER = 6,   /* an answer the number entry would ask again for */
    BRISALVEN_BAD_ROOMS = 7,    /* rooms whose header does not name the answers */
    BRISALVEN_BAD_FORMAT = 8,   /* a format that is not one of brisalven_format */
    BRISALVEN_STOPPED = 9,      /* the record callback asked to stop */
    BRISALVEN_NO_MEMORY = 10,
    BRISALVEN_INTERNAL = 11 /* a fault of the library itself */
} brisalven_code;

/* What a brisalven_code means, in words: a static text, never null. */
const char* brisalven_code_text(int code);

/* One answer by key, as the columns of a file of rooms name them ("doorWidth", "sunArea.E",
 * "shadingChoice.E", ...), and its text as it would be typed. */
typedef struct brisalven_answer {
    const char* key;
    size_t key_length;
    const char* text;
    size_t text_length;
} brisalven_answer;

/* The outcome of a call: the end status, the JSON text, the message of an error. */
typedef struct brisalven_result brisalven_result;

/* One room from its answers by key; a key not given is answered by Enter alone, and an answer
 * asked only after another (a menu's choice) is used only where it is asked. On
 * BRISALVEN_OK the result holds the worksheet. Unless `result` is null or memory runs out,
 * *result is set, on an error too: it then holds the error's message. */
brisalven_code brisalven_estimate(const brisalven_answer* answers, size_t count,
                                  brisalven_result** result);

/* One room from the lines a pipe would type: what `brisalven --output=json` gives for that
 * standard input, byte for byte. Input that ends before the last answer is a break. */
brisalven_code brisalven_estimate_lines(const char* lines, size_t length,
                                        brisalven_result** result);

/* The worksheet as the program writes it with --output=json (in its own digits), and its
 * length; null after an error, or for a batch of rooms. */
const char* brisalven_result_json(const brisalven_result* result, size_t* length);

/* A run: 0 after the result lines, 3 after an error such as Overflow or a break. A batch of
 * rooms: 0 when every room was computed, 1 when some failed. */
int brisalven_result_status(const brisalven_result* result);

/* The code of the call that made the result. */
brisalven_code brisalven_result_code(const brisalven_result* result);

/* The error's message, one problem a line; "" when there was none. */
const char* brisalven_result_message(const brisalven_result* result);

void brisalven_result_free(brisalven_result* result);

typedef enum brisalven_format {
    BRISALVEN_FORMAT_CSV = 0,      /* the header line, a row a room, the house row */
    BRISALVEN_FORMAT_JSON = 1,     /* a JSON object a line: a room each, then the house */
    BRISALVEN_FORMAT_WORKSHEET = 2 /* a worksheet for people a room, then the house */
} brisalven_format;

/* Called with each record whole, in the bytes `brisalven --rooms` writes; the text lasts
 * until the callback returns. Return 0 to go on, anything else to stop. */
typedef int (*brisalven_record_callback)(void* context, const char* record, size_t length);

/* A batch of rooms from CSV text whose header names the answers, or from JSON (text whose
 * first character that is not blank is "{": the JSON Lines of `brisalven --rooms
 * --output=json`, or worksheets as `brisalven --output=json` writes them), as `brisalven
 * --rooms` runs a file named `name` (a NUL-terminated text, which the messages name; null for
 * "text"); `format` is a brisalven_format. The result's status is the batch's; its message tells
 * the problems as the command tells them on standard error, one a line: those of the header with
 * BRISALVEN_BAD_ROOMS. */
brisalven_code brisalven_rooms(const char* text, size_t length, const char* name, int format,
                               brisalven_record_callback callback, void* context,
                               brisalven_result** result);

#ifdef __cplusplus
}
#endif

#endif
