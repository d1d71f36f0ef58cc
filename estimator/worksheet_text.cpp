#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "estimator/text_formats.h"
#include "estimator/worksheet_record.h"
#include "number/format_number.h"
#include "runtime/bit_cast.h"

// The worksheet for people: a table of 80 columns.

namespace brisalven {

namespace {

constexpr std::size_t TextWidth = 80;
// Where each column of a row ends (the column behind its last character), from column 0: the
// words, then what was typed, the value read, the factor and the gain, right-aligned.
constexpr std::size_t WordsEnd = 31;
constexpr std::size_t TypedEnd = 42;
constexpr std::size_t ReadEnd = 56;
constexpr std::size_t FactorEnd = 65;
constexpr std::size_t GainEnd = 79;

constexpr std::string_view Heading =
    "BRISALVEN WORKSHEET: how the estimate was made\n"
    "Numbers as the program prints them; gains in B.T.U. per hour.\n"
    "\n"
    "ITEM                                 TYPED       READ AS   FACTOR          GAIN\n";
constexpr std::string_view Rule =
    "-------------------------------------------------------------------------------\n";

// A printed number without the blank of its sign column, in a buffer of its own.
struct Printed {
    std::array<char, NumberTextRoom> text;
    char* end;

    explicit Printed(Single value) : end(formatNumberInto(value, text.data())) {}
    operator std::string_view() const {
        const char* start = text[0] == ' ' ? text.data() + 1 : text.data();
        return {start, static_cast<std::size_t>(end - start)};
    }
};

// The printed numbers of the values last printed, each kept in a place found from the value's
// storage, which the next value of that place takes over: a worksheet shows zeros, the factors
// and the menus' answers again and again, and the worksheets of a batch many of the same areas
// and gains too.
class PrintedNumbers {
  public:
    // Valid until the next call.
    std::string_view operator()(Single value) {
        // By the value's storage, which sets apart every two values that print apart (0, -0).
        const auto bits = bit_cast<std::uint32_t>(value);
        Kept& kept = kept_[(bits * 0x9E3779B1u) >> (32 - KeptBits)];  // its top bits, mixed
        if (kept.size == 0 || kept.bits != bits) {
            const Printed printed(value);
            const std::string_view text = printed;
            kept.bits = bits;
            kept.size = static_cast<std::uint8_t>(text.size());
            text.copy(kept.text.data(), text.size());
        }
        return {kept.text.data(), kept.size};
    }

  private:
    static constexpr unsigned KeptBits = 12;
    struct Kept {
        std::uint32_t bits = 0;
        std::uint8_t size = 0;  // 0: none kept; a printed number has a digit
        std::array<char, NumberTextRoom> text{};
    };
    std::array<Kept, std::size_t{1} << KeptBits> kept_{};
};

// One per thread, so that the batches of a program that makes worksheets on several keep their
// numbers apart.
PrintedNumbers& printedNumbers() {
    static thread_local PrintedNumbers numbers;
    return numbers;
}

// The worksheet's text written by pointer into a block of its own, which goes to `text` when the
// next piece may not fit and at the end: no string's room checked for each piece.
class TextBlock {
  public:
    explicit TextBlock(std::string& text) : text_(text) {}
    TextBlock(const TextBlock&) = delete;
    TextBlock& operator=(const TextBlock&) = delete;

    // Where `size` characters (at most BlockSize) can be written; then written(end).
    char* room(std::size_t size) {
        if (static_cast<std::size_t>(block_.data() + block_.size() - at_) < size) flush();
        return at_;
    }
    void written(char* end) { at_ = end; }
    void put(std::string_view piece) {
        if (piece.size() > BlockSize) {
            flush();
            text_ += piece;
            return;
        }
        char* at = room(piece.size());
        std::memcpy(at, piece.data(), piece.size());
        at_ = at + piece.size();
    }
    // The text so far in `text`, for what is written there directly.
    std::string& flush() {
        text_.append(block_.data(), at_);
        at_ = block_.data();
        return text_;
    }

  private:
    static constexpr std::size_t BlockSize = 4096;
    std::string& text_;
    std::array<char, BlockSize> block_;
    char* at_ = block_.data();
};

constexpr std::array<char, GainEnd> Blanks = [] {
    std::array<char, GainEnd> blanks{};
    blanks.fill(' ');
    return blanks;
}();

// A row being filled at `cells`: blanks, with each column's text put in its place.
struct TextRow {
    char* cells;
    std::size_t used = 0;  // blanks behind it, every one

    explicit TextRow(char* at) : cells(at) { std::memcpy(cells, Blanks.data(), Blanks.size()); }

    void left(std::size_t start, std::string_view text) {
        const std::size_t size = std::min(text.size(), GainEnd - start);
        std::memcpy(cells + start, text.data(), size);
        used = std::max(used, start + size);
    }
    void right(std::size_t end, std::string_view text) {
        std::memcpy(cells + end - text.size(), text.data(), text.size());
        used = std::max(used, end);
    }
    // The row ended, without its trailing blanks; where the line ends.
    char* end() {
        while (used > 0 && cells[used - 1] == ' ') --used;
        cells[used] = '\n';
        return cells + used + 1;
    }
};

// A line too long for its column, on lines of its own below the row.
void appendTypedBelow(std::string& text, std::string_view typed) {
    appendWrappedLines(text, "      typed: ", typed);
}

// The lines refused from `refused` on that came before answer `before`; the next one's index.
std::size_t appendRefused(std::string& text, const Worksheet& w, std::size_t refused,
                          std::size_t before) {
    for (; refused < w.refused.size() && w.refused[refused].before <= before; ++refused) {
        const RefusedLine& line = w.refused[refused];
        std::string lead = "      refused (";
        lead += refusalWords(line.why);
        lead += "): ";
        appendWrappedLines(text, lead, line.typed);
    }
    return refused;
}

}  // namespace

void appendWrappedLines(std::string& text, std::string_view lead, std::string_view typed) {
    const std::size_t room = TextWidth - lead.size();
    for (std::size_t at = 0; at == 0 || at < typed.size(); at += room) {
        if (at == 0) {
            text += lead;
        } else {
            text.append(lead.size(), ' ');
        }
        text += typed.substr(at, room);
        text += '\n';
    }
}

std::string printedNumber(Single value) {
    return std::string(printedNumbers()(value));
}

std::string_view typedShown(std::string_view typed) {
    const std::size_t first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) return typed.empty() ? "(Enter)" : "(blanks)";
    return typed.substr(first, typed.find_last_not_of(' ') + 1 - first);
}

std::string endLine(const WorksheetEnd& end) {
    std::string text = "End: ";
    text += endKindName(end.kind);
    text += ", status ";
    text += decimalText(end.status);
    if (end.kind != EndKind::Done) {
        text += ": ";
        text += end.message;
    }
    return text;
}

std::string_view endNote(EndKind kind) {
    switch (kind) {
        case EndKind::Done:
            break;
        case EndKind::Break:
        case EndKind::Refused:
            return "The worksheet stops where the run did.";
        case EndKind::Error:
            return "Nothing the failing step computed is shown; the run stopped there.";
    }
    return {};
}

std::string worksheetText(const Worksheet& w) {
    std::string text;
    appendWorksheetText(text, w);
    return text;
}

void appendWorksheetText(std::string& text, const Worksheet& w) {
    PrintedNumbers& printed = printedNumbers();
    TextBlock block(text);
    block.put(Heading);
    block.put(Rule);
    std::size_t refused = 0;  // the next refused line to show
    for (const WorksheetRow& row : w.rows) {
        if (row.kind == RowKind::Heading) {
            block.put(row.words);
            block.put("\n");
            continue;
        }
        TextRow line(block.room(TextWidth));
        if (row.kind == RowKind::Sum) {
            line.left(0, row.words);
            line.right(GainEnd, printed(*row.value));
            block.written(line.end());
            continue;
        }
        line.left(row.kind == RowKind::Answer ? 2 : 4, row.words);
        bool typedBelow = false;
        if (row.answer) {
            const WorksheetAnswer& answer = w.answers[*row.answer];
            const std::string_view typed = typedShown(answer.typed);
            typedBelow = typed.size() > TypedEnd - WordsEnd - 1;
            line.right(TypedEnd, typedBelow ? "(below)" : typed);
            line.right(ReadEnd, printed(answer.value));
        }
        if (row.factorShown == FactorShown::None) {
            line.right(FactorEnd, "none");
        } else if (row.factorShown != FactorShown::Absent) {
            line.right(FactorEnd, printed(row.factor));
        }
        if (row.value) line.right(GainEnd, printed(*row.value));
        block.written(line.end());
        if (typedBelow) appendTypedBelow(block.flush(), w.answers[*row.answer].typed);
        if (row.answer && refused < w.refused.size())
            refused = appendRefused(block.flush(), w, refused, *row.answer);
    }
    block.flush();
    if (refused < w.refused.size()) {
        // Lines refused at the entry where the run ended, which took no answer.
        const EntryId entry = w.refused[refused].entry;
        text += "NOT ANSWERED: ";
        text += Questions[entry.question].words;
        text += entry.menu ? ", its menu\n" : "\n";
        appendRefused(text, w, refused, w.answers.size());
    }
    text += Rule;
    text += endLine(w.end);
    text += '\n';
    if (w.end.kind != EndKind::Done) {
        text += endNote(w.end.kind);
        text += '\n';
    }
}

}  // namespace brisalven
