#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "estimator/text_formats.h"
#include "estimator/worksheet_record.h"
#include "number/format_number.h"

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

// A row being filled: blanks, with each column's text put in its place.
struct TextRow {
    std::array<char, GainEnd> cells = [] {
        std::array<char, GainEnd> blanks;
        blanks.fill(' ');
        return blanks;
    }();

    std::size_t used = 0;  // blanks behind it, every one

    void left(std::size_t start, std::string_view text) {
        const std::size_t size = std::min(text.size(), GainEnd - start);
        text.copy(cells.data() + start, size);
        used = std::max(used, start + size);
    }
    void right(std::size_t end, std::string_view text) {
        text.copy(cells.data() + end - text.size(), text.size());
        used = std::max(used, end);
    }
    void appendTo(std::string& text) {
        const std::string_view row(cells.data(), used);
        text += row.substr(0, row.find_last_not_of(' ') + 1);
        text += '\n';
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
    return std::string(std::string_view(Printed(value)));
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
    text += Heading;
    text += Rule;
    std::size_t refused = 0;  // the next refused line to show
    for (const WorksheetRow& row : w.rows) {
        if (row.kind == RowKind::Heading) {
            text += row.words;
            text += '\n';
            continue;
        }
        TextRow line;
        if (row.kind == RowKind::Sum) {
            line.left(0, row.words);
            line.right(GainEnd, Printed(*row.value));
            line.appendTo(text);
            continue;
        }
        line.left(row.kind == RowKind::Answer ? 2 : 4, row.words);
        std::string_view typed;
        bool typedBelow = false;
        if (row.answer) {
            const WorksheetAnswer& answer = w.answers[*row.answer];
            typed = typedShown(answer.typed);
            typedBelow = typed.size() > TypedEnd - WordsEnd - 1;
            line.right(TypedEnd, typedBelow ? "(below)" : typed);
            line.right(ReadEnd, Printed(answer.value));
        }
        if (row.factorShown == FactorShown::None) {
            line.right(FactorEnd, "none");
        } else if (row.factorShown != FactorShown::Absent) {
            line.right(FactorEnd, Printed(row.factor));
        }
        if (row.value) line.right(GainEnd, Printed(*row.value));
        line.appendTo(text);
        if (typedBelow) appendTypedBelow(text, w.answers[*row.answer].typed);
        if (row.answer) refused = appendRefused(text, w, refused, *row.answer);
    }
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
