// The C interface: checks what it is given, runs the same core as the command, and turns
// every exception into a code and a message, so that none crosses into the caller.

#include "brisalven.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen_console.h"
#include "console/utf8.h"
#include "estimator/worksheet.h"
#include "platform/common/write_all.h"
#include "platform/rooms/room_cells.h"
#include "platform/rooms/room_console.h"
#include "platform/rooms/rooms_run.h"
#include "platform/text/text_host.h"

// Gives C callers three ways to run the estimate: answers by key, lines as typed, and a batch of
// rooms handed to a callback. Each entry point passes its work as a lambda to `answer`, which
// allocates the result, runs the work and translates what it throws. The work checks the caller's
// pointers and texts before the core sees them, and reports a refusal by throwing `Refused`. A
// successful single room leaves JSON and a status in the result, a batch only a status and its
// problems. The caller then reads the result through the accessors and frees it last, since the
// texts they return live inside it.
struct brisalven_result {
    brisalven_code code = BRISALVEN_OK;
    int status = 0;
    std::optional<std::string> json;
    std::string message;
};

namespace {

using namespace brisalven;

// Far beyond any file of rooms, and below what a length that lies (a negative one cast to
// size_t) would claim.
constexpr std::size_t MaxTextBytes = std::size_t{1} << 30;
// An answer, or a typed line: as long as a record of the rooms may be.
constexpr std::size_t MaxAnswerBytes = std::size_t{1} << 16;

// An error raised inside the library, to become its code and message.
struct Refused {
    brisalven_code code;
    std::string message;
};

// `length` bytes at `text`, checked: given, not too long, UTF-8 without a NUL.
std::string_view checkedText(const char* text, std::size_t length, std::string_view what,
                             std::size_t most) {
    // A null pointer with length 0 is accepted as an empty text. The length is judged before a
    // byte is read, so a -1 cast to size_t is refused here and not followed through memory.
    if (text == nullptr && length > 0)
        throw Refused{BRISALVEN_NULL_POINTER, std::string(what) + " is null"};
    if (length > most)
        throw Refused{BRISALVEN_TOO_LONG,
                      std::string(what) + " is longer than " + std::to_string(most) + " bytes"};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    std::size_t at = 0;
    while (at < length) {
        // ASCII is stepped over without the decoder, which also lets the NUL be told apart from
        // broken UTF-8, with a message of its own.
        if (bytes[at] < 0x80) {
            if (bytes[at] == 0)
                throw Refused{BRISALVEN_BAD_TEXT,
                              std::string(what) + " holds a NUL byte at " + std::to_string(at)};
            ++at;
            continue;
        }
        // The decoder is given only the bytes that are left. A two-byte character such as C3 A9
        // moves `at` on by 2, so `at` is always the first byte of a character and the message can
        // name it.
        const Utf8Character character = decodeUtf8(bytes + at, length - at);
        if (character.kind != Utf8Character::Kind::Complete)
            throw Refused{BRISALVEN_BAD_TEXT,
                          std::string(what) + " is not UTF-8 at byte " + std::to_string(at)};
        at += character.length;
    }
    return length == 0 ? std::string_view() : std::string_view(text, length);
}

// The index returned is the answer's place in `RoomEntries`, and serves `cells` and `given` in
// `estimateByKey` as well.
std::size_t entryKeyed(std::string_view key) {
    for (std::size_t entry = 0; entry < RoomEntryCount; ++entry)
        if (RoomEntries[entry].column == key) return entry;
    throw Refused{BRISALVEN_UNKNOWN_KEY, "unknown key " + shownCell(key)};
}

Worksheet estimateByKey(const brisalven_answer* answers, std::size_t count) {
    if (answers == nullptr && count > 0)
        throw Refused{BRISALVEN_NULL_POINTER, "the answers are null"};
    // Refused before the array is read: with more answers than entries, some key would have to be
    // unknown or repeated anyway.
    if (count > RoomEntryCount)
        throw Refused{BRISALVEN_TOO_LONG, std::to_string(count) + " answers, a room has " +
                                              std::to_string(RoomEntryCount)};
    // A key that is not given leaves its cell empty.
    RoomCells cells{};
    std::array<bool, RoomEntryCount> given{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view key =
            checkedText(answers[i].key, answers[i].key_length, "a key", MaxAnswerBytes);
        const std::size_t entry = entryKeyed(key);
        // Tested before the cell is filled, so a second "doorWidth" is an error and does not
        // silently replace the first.
        if (given[entry])
            throw Refused{BRISALVEN_REPEATED_KEY, "key " + shownCell(key) + " given twice"};
        given[entry] = true;
        cells[entry] = checkedText(answers[i].text, answers[i].text_length,
                                   "the answer of " + std::string(key), MaxAnswerBytes);
    }
    RunRecord run;
    try {
        runRoomCells(cells, run);
    } catch (const CellRejected& rejected) {
        // `rejected.entry` indexes the same cells, so the message can be made from the text the
        // caller gave for that answer.
        throw Refused{BRISALVEN_BAD_ANSWER, rejectedCellText(rejected, cells[rejected.entry])};
    }
    return makeWorksheet(std::move(run));
}

// A descriptor that owns itself.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// May hold null, when no file was needed or opening it failed; the destructor then does nothing.
struct Stream {
    std::FILE* file = nullptr;
    ~Stream() {
        if (file != nullptr) std::fclose(file);
    }
};

Worksheet estimateByLines(const char* lines, std::size_t length) {
    const std::string_view text = checkedText(lines, length, "the lines", MaxTextBytes);
    std::size_t lineStart = 0;
    // Runs one step past the last byte so that a final line without a line end is measured too. In
    // "12\r\n5" the lines measure 2 at the CR, 0 at the LF (an empty stretch that does no harm)
    // and 1 at the end.
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != '\n' && text[at] != '\r') continue;
        if (at - lineStart > MaxAnswerBytes)
            throw Refused{BRISALVEN_TOO_LONG,
                          "a line longer than " + std::to_string(MaxAnswerBytes) + " bytes"};
        lineStart = at + 1;
    }
    // The lines as the text host reads a pipe: from a file of those bytes, in memory (or,
    // where there is no such file, as in WebAssembly, a temporary one).
    Descriptor input{::memfd_create("brisalven-lines", MFD_CLOEXEC)};
    // Opened only when the memory file could not be had. `fd` below is borrowed from whichever of
    // the two exists, and that owner closes it.
    const Stream temporary{input.fd < 0 ? std::tmpfile() : nullptr};
    const int fd = input.fd >= 0 ? input.fd : temporary.file ? ::fileno(temporary.file) : -1;
    // Writing leaves the offset at the end of the file, so it must go back to 0 or the host would
    // find no input at all.
    if (fd < 0 || writeAll(fd, text.data(), text.size()) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        throw Refused{BRISALVEN_INTERNAL,
                      std::string("cannot hold the lines: ") + std::strerror(errno)};
    // The transcript, which nobody reads.
    cookie_io_functions_t discard{};
    // Claims every byte as written; a return of 0 would be taken by stdio for a write error.
    discard.write = [](void*, const char*, std::size_t size) -> ssize_t {
        return static_cast<ssize_t>(size);
    };
    const Stream transcript{::fopencookie(nullptr, "w", discard)};
    if (transcript.file == nullptr) throw std::bad_alloc();
    // Declared after the stream and the descriptor it uses, so it is destroyed before they are
    // closed.
    TextHost host(fd, transcript.file);
    PendingBreak pendingBreak;
    ScreenConsole console(host, pendingBreak);
    return runWithWorksheet(console);
}

// Called outside the `try` of `answer`, so a failed allocation has to come back as null and not as
// an exception.
brisalven_result* newResult() {
    return new (std::nothrow) brisalven_result;
}

// A run that ended in an error of its own still has a worksheet: the code stays `BRISALVEN_OK` and
// only the status tells of it.
void keep(brisalven_result& made, const Worksheet& worksheet) {
    made.json = worksheetJson(worksheet);
    made.status = worksheet.end.status;
}

// Runs `work`, which fills `made`, and hands the result over; every exception ends here.
template <typename Work>
brisalven_code answer(brisalven_result** result, Work work) {
    // Without a place to put the result there is nowhere for a message either, so the work is not
    // run.
    if (result == nullptr) return BRISALVEN_NULL_POINTER;
    *result = nullptr;
    brisalven_result* made = newResult();
    if (made == nullptr) return BRISALVEN_NO_MEMORY;
    try {
        work(*made);
    } catch (const Refused& refused) {
        made->code = refused.code;
        made->message = refused.message;
        // Keeps `brisalven_result_json` at null for a call that failed.
        made->json.reset();
    } catch (const std::bad_alloc&) {
        // `*result` is still null here, so the caller gets the code alone and has nothing to free.
        delete made;
        return BRISALVEN_NO_MEMORY;
    } catch (const OutputFailed& failure) {
        made->code = BRISALVEN_INTERNAL;
        made->message = std::string("cannot write: ") + std::strerror(failure.errorNumber);
        made->json.reset();
    } catch (...) {
        made->code = BRISALVEN_INTERNAL;
        made->message = "an error inside the library";
        made->json.reset();
    }
    *result = made;
    // From here the result is the caller's.
    return made->code;
}

}  // namespace

extern "C" {

const char* brisalven_code_text(int code) {
    switch (code) {
        case BRISALVEN_OK:
            return "done";
        case BRISALVEN_NULL_POINTER:
            return "a pointer that must be given is null";
        case BRISALVEN_TOO_LONG:
            return "a text longer than the library takes";
        case BRISALVEN_BAD_TEXT:
            return "a text that is not UTF-8 or holds a NUL byte";
        case BRISALVEN_UNKNOWN_KEY:
            return "a key that names no answer";
        case BRISALVEN_REPEATED_KEY:
            return "a key given twice";
        case BRISALVEN_BAD_ANSWER:
            return "an answer that the number entry would ask again for";
        case BRISALVEN_BAD_ROOMS:
            return "rooms whose header does not name the answers";
        case BRISALVEN_BAD_FORMAT:
            return "an unknown format";
        case BRISALVEN_STOPPED:
            return "stopped by the record callback";
        case BRISALVEN_NO_MEMORY:
            return "out of memory";
        case BRISALVEN_INTERNAL:
            return "an error inside the library";
    }
    // Reached by any int outside the enum, such as 42, so the function never returns null.
    return "an unknown code";
}

brisalven_code brisalven_estimate(const brisalven_answer* answers, size_t count,
                                  brisalven_result** result) {
    return answer(result,
                  [&](brisalven_result& made) { keep(made, estimateByKey(answers, count)); });
}

brisalven_code brisalven_estimate_lines(const char* lines, size_t length,
                                        brisalven_result** result) {
    return answer(result,
                  [&](brisalven_result& made) { keep(made, estimateByLines(lines, length)); });
}

const char* brisalven_result_json(const brisalven_result* result, size_t* length) {
    // Set first, so that the length is defined on the null return as well.
    if (length != nullptr) *length = 0;
    if (result == nullptr || !result->json) return nullptr;
    if (length != nullptr) *length = result->json->size();
    // The pointer is into the result and dies with it.
    return result->json->c_str();
}

int brisalven_result_status(const brisalven_result* result) {
    // 0 is also what a failed call leaves, so the code has to be looked at before the status.
    return result == nullptr ? 0 : result->status;
}

brisalven_code brisalven_result_code(const brisalven_result* result) {
    return result == nullptr ? BRISALVEN_NULL_POINTER : result->code;
}

const char* brisalven_result_message(const brisalven_result* result) {
    return result == nullptr ? "" : result->message.c_str();
}

void brisalven_result_free(brisalven_result* result) {
    // Deleting null does nothing, so a result that was never made may be passed.
    delete result;
}

brisalven_code brisalven_rooms(const char* text, size_t length, const char* name, int format,
                               brisalven_record_callback callback, void* context,
                               brisalven_result** result) {
    return answer(result, [&](brisalven_result& made) {
        // The callback, format, name and text are all checked before the run, so a bad argument is
        // refused before any record is handed out.
        if (callback == nullptr) throw Refused{BRISALVEN_NULL_POINTER, "the callback is null"};
        OutputFormat roomsFormat = OutputFormat::Csv;
        switch (format) {
            case BRISALVEN_FORMAT_CSV:
                break;
            case BRISALVEN_FORMAT_JSON:
                roomsFormat = OutputFormat::Json;
                break;
            case BRISALVEN_FORMAT_WORKSHEET:
                roomsFormat = OutputFormat::Worksheet;
                break;
            default:
                throw Refused{BRISALVEN_BAD_FORMAT, "unknown format " + std::to_string(format)};
        }
        const std::string_view file =
            name == nullptr ? std::string_view("text")
                            : checkedText(name, std::strlen(name), "the name", MaxAnswerBytes);
        const std::string_view rooms = checkedText(text, length, "the rooms", MaxTextBytes);
        // Carries the caller's callback and context, and the problems collected, through the
        // sink's one context pointer. It lives on this stack frame, which outlasts the run.
        struct Handed {
            brisalven_record_callback callback;
            void* context;
            std::string problems;
        } handed{callback, context, {}};
        RoomsSink sink;
        sink.context = &handed;
        sink.record = [](void* c, std::string_view record) {
            auto* h = static_cast<Handed*>(c);
            // Turns the answer round: the caller's 0, to go on, becomes true for the sink.
            return h->callback(h->context, record.data(), record.size()) == 0;
        };
        sink.problem = [](void* c, std::string_view message) {
            auto* h = static_cast<Handed*>(c);
            // The line end goes between messages only: "a" and then "b" give "a\nb", with none at
            // the end.
            if (!h->problems.empty()) h->problems += '\n';
            h->problems += message;
        };
        const int status = runRoomsText(file, rooms, roomsFormat, sink);
        // The problems collected so far become the error's message, by way of `Refused`.
        if (status == RoomsFileErrorStatus) throw Refused{BRISALVEN_BAD_ROOMS, handed.problems};
        if (status == RoomsSinkStoppedStatus)
            throw Refused{BRISALVEN_STOPPED, "stopped by the record callback"};
        made.status = status;
        // A batch can succeed and still have a message, so text here does not mean that the call
        // failed.
        made.message = std::move(handed.problems);
    });
}

}  // extern "C"
