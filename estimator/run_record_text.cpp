/*
 * Writes a run record as one unbroken row of fixed-width hex fields and parses it back. No field
 * carries a name or a separator, so runRecordText and runRecordOfText must go through the same
 * fields, in the same order and with the same widths; eachValue holds that order once for the
 * model's values. Lists and texts are preceded by their count. The reading functions share one
 * Reading whose `ok` is never set back to true, so fields can be read one after another and the
 * verdict given at the end.
 */
#include "estimator/run_record_text.h"

#include <cstddef>
#include <cstdint>

#include "estimator/questions.h"
#include "runtime/bit_cast.h"

namespace brisalven {

namespace {

// Every value of the model, in the order of its fields.
template <typename E, typename F>
void eachValue(E& estimate, F visit) {
    // E is deduced const when a record is written and plain when it is read; the references let
    // the reader's visit assign straight into the model.
    const auto all = [&](auto& values) {
        for (auto& value : values) visit(value);
    };
    visit(estimate.doorWidth);
    visit(estimate.doorGain);
    all(estimate.sunArea);
    visit(estimate.shadingChoice);
    all(estimate.sunFactor);
    all(estimate.sunGain);
    visit(estimate.sunTotal);
    visit(estimate.singleGlassArea);
    visit(estimate.doubleGlassArea);
    visit(estimate.singleGlassGain);
    visit(estimate.doubleGlassGain);
    visit(estimate.conductionTotal);
    all(estimate.wallLength);
    visit(estimate.constructionChoice);
    all(estimate.wallFactor);
    all(estimate.wallGain);
    visit(estimate.wallTotal);
    all(estimate.ceilingArea);
    all(estimate.ceilingGain);
    visit(estimate.ceilingTotal);
    visit(estimate.floorArea);
    visit(estimate.floorGain);
    visit(estimate.structureTotal);
    visit(estimate.persons);
    visit(estimate.peopleGain);
    visit(estimate.watts);
    visit(estimate.electricalGain);
    visit(estimate.totalBtuPerHour);
}
// A field added to the model and not here would be lost on the way.
static_assert(sizeof(LoadEstimate) == 62 * sizeof(Single));

constexpr int WordDigits = 8;
constexpr int ByteDigits = 2;
constexpr char HexDigits[] = "0123456789abcdef";

// Most significant digit first, padded with zeros: 300 in eight digits is "0000012c". Bits above
// the digits asked for are dropped, so a value written in two digits must be below 256.
void appendHex(std::string& out, std::uint32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += HexDigits[(value >> shift) & 15];
}

void appendText(std::string& out, std::string_view text) {
    appendHex(out, static_cast<std::uint32_t>(text.size()), WordDigits);
    for (const char byte : text) appendHex(out, static_cast<std::uint8_t>(byte), ByteDigits);
}

void appendEntry(std::string& out, EntryId entry) {
    appendHex(out, static_cast<std::uint32_t>(entryIndex(entry)), ByteDigits);
}

// The text read so far; `ok` false from the first digit that is not there.
struct Reading {
    std::string_view text;
    std::size_t at = 0;
    bool ok = true;
};

// When too few digits are left, nothing is consumed and 0 comes back. A wrong digit, capitals
// included, clears `ok` but the field is still consumed. "2c" gives 2, then 2 * 16 + 12 = 44.
std::uint32_t readHex(Reading& reading, int digits) {
    std::uint32_t value = 0;
    // `at` never passes the end of the text, so this subtraction cannot wrap.
    if (reading.text.size() - reading.at < static_cast<std::size_t>(digits)) {
        reading.ok = false;
        return 0;
    }
    for (int i = 0; i < digits; ++i) {
        const char digit = reading.text[reading.at++];
        std::uint32_t nibble = 0;
        if (digit >= '0' && digit <= '9') {
            nibble = static_cast<std::uint32_t>(digit - '0');
        } else if (digit >= 'a' && digit <= 'f') {
            nibble = static_cast<std::uint32_t>(digit - 'a' + 10);
        } else {
            reading.ok = false;
        }
        value = value << 4 | nibble;
    }
    return value;
}

std::string readText(Reading& reading) {
    const std::uint32_t size = readHex(reading, WordDigits);
    std::string text;
    // Checked before the reserve, so that a false length allocates nothing, and by halving what is
    // left, since doubling `size` could overflow: with 10 digits left, 5 bytes fit and 6 fail.
    if (!reading.ok || size > (reading.text.size() - reading.at) / ByteDigits) {
        reading.ok = false;
        return text;
    }
    text.reserve(size);
    for (std::uint32_t i = 0; i < size; ++i)
        text += static_cast<char>(readHex(reading, ByteDigits));
    return text;
}

// A Single is its four bytes: its bits, tiny values and negative zero included, go as they are.
void appendSingle(std::string& out, Single value) {
    appendHex(out, bit_cast<std::uint32_t>(value), WordDigits);
}

Single readSingle(Reading& reading) {
    return bit_cast<Single>(readHex(reading, WordDigits));
}

// An entry by its place in Entries, with the key and prompt the questionnaire asks it by.
EntryId readEntry(Reading& reading, std::string_view& key, std::string_view& prompt) {
    const std::uint32_t at = readHex(reading, ByteDigits);
    // A place beyond the table must not index Entries; key and prompt then stay as the caller set
    // them.
    if (at >= EntryCount) {
        reading.ok = false;
        return {};
    }
    key = Entries[at].key;
    prompt = Entries[at].prompt;
    return Entries[at].id;
}

}  // namespace

std::string runRecordText(const RunRecord& record) {
    std::string out;
    eachValue(record.estimate, [&](Single value) { appendSingle(out, value); });
    appendHex(out, static_cast<std::uint32_t>(record.answers.size()), WordDigits);
    // An answer's key and prompt are not written: readEntry finds them again from the entry.
    for (const WorksheetAnswer& answer : record.answers) {
        appendEntry(out, answer.entry);
        appendText(out, answer.typed);
        appendSingle(out, answer.value);
    }
    appendHex(out, static_cast<std::uint32_t>(record.refused.size()), WordDigits);
    for (const RefusedLine& line : record.refused) {
        appendEntry(out, line.entry);
        appendText(out, line.typed);
        // The reader takes 0 as NotOneNumber and 1 as Overflow, so the values of Refusal must stay
        // so.
        appendHex(out, static_cast<std::uint32_t>(line.why), ByteDigits);
        appendHex(out, static_cast<std::uint32_t>(line.line), WordDigits);
        appendHex(out, static_cast<std::uint32_t>(line.before), WordDigits);
    }
    appendHex(out, static_cast<std::uint32_t>(record.end.kind), ByteDigits);
    appendHex(out, static_cast<std::uint32_t>(record.end.status), WordDigits);
    appendText(out, record.end.message);
    appendHex(out, record.end.errorStep, WordDigits);
    return out;
}

std::optional<RunRecord> runRecordOfText(std::string_view text) {
    Reading reading{text};
    RunRecord record;
    eachValue(record.estimate, [&](Single& value) { value = readSingle(reading); });
    const std::uint32_t answers = readHex(reading, WordDigits);
    // `ok` ends the loop at the first failed answer, so a huge false count stops once the digits
    // run out.
    for (std::uint32_t i = 0; reading.ok && i < answers; ++i) {
        WorksheetAnswer answer{};
        answer.entry = readEntry(reading, answer.key, answer.prompt);
        answer.typed = readText(reading);
        answer.value = readSingle(reading);
        record.answers.push_back(std::move(answer));
    }
    const std::uint32_t refused = readHex(reading, WordDigits);
    for (std::uint32_t i = 0; reading.ok && i < refused; ++i) {
        RefusedLine line{};
        line.entry = readEntry(reading, line.key, line.prompt);
        line.typed = readText(reading);
        const std::uint32_t why = readHex(reading, ByteDigits);
        line.why = why == 0 ? Refusal::NotOneNumber : Refusal::Overflow;
        line.line = readHex(reading, WordDigits);
        line.before = readHex(reading, WordDigits);
        // `before` counts the answers accepted ahead of the refused line, so with 3 answers it may
        // be 3 but not 4. The answers come first in the text, so their number is final here.
        if (why > 1 || line.before > record.answers.size()) reading.ok = false;
        record.refused.push_back(std::move(line));
    }
    const std::uint32_t kind = readHex(reading, ByteDigits);
    // Converted first and compared below: a number above Refused fails the record, which needs
    // Refused to stay the last EndKind.
    record.end.kind = static_cast<EndKind>(kind);
    record.end.status = static_cast<int>(readHex(reading, WordDigits));
    record.end.message = readText(reading);
    const std::uint32_t errorStep = readHex(reading, WordDigits);
    record.end.errorStep = static_cast<std::uint16_t>(errorStep);
    // errorStep is kept in 32 bits until here, so that a value too large for its 16-bit field is
    // refused, not cut. Digits left over after the last field also refuse the text.
    if (!reading.ok || kind > static_cast<std::uint32_t>(EndKind::Refused) || errorStep > 0xFFFF ||
        reading.at != text.size())
        return std::nullopt;
    return record;
}

}  // namespace brisalven
