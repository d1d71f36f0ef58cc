#include "platform/rooms/csv_reader.h"

#include <iconv.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/rooms/json_rooms.h"

namespace brisalven {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The place of `offset` in `text`, which starts at line `line`, column 1.
CsvPlace placeIn(std::string_view text, std::size_t line, std::size_t offset) {
    CsvPlace place{line, 1};
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++place.line;
            place.column = 1;
        } else if (c != '\r' && !isContinuationByte(c)) {
            ++place.column;
        }
    }
    return place;
}

// What a byte is to a run of plain text: part of it, a comma between its cells, or its end (a
// line end, a NUL, a quote); looked up, not compared a byte at a time.
enum class PlainByte : std::uint8_t { Text, Comma, Stop };
constexpr std::array<PlainByte, 256> PlainBytes = [] {
    std::array<PlainByte, 256> kinds{};
    kinds[','] = PlainByte::Comma;
    for (const unsigned char stop : {'\n', '\r', '\0', '"'}) kinds[stop] = PlainByte::Stop;
    return kinds;
}();

PlainByte plainByte(char c) {
    return PlainBytes[static_cast<unsigned char>(c)];
}

// The bytes from `from` on that hold none of `stops`, and keep the record within the limit.
std::size_t plainRun(std::string_view input, std::size_t from, std::size_t room,
                     const char (&stops)[5]) {
    const std::size_t end = from + std::min(room, input.size() - from);
    std::size_t at = from;
    while (at < end) {
        const char c = input[at];
        if (c == stops[0] || c == stops[1] || c == stops[2] || c == stops[3]) break;
        ++at;
    }
    return at;
}

}  // namespace

std::string faultText(CsvFault fault) {
    const std::string limit = std::to_string(MaxRecordBytes) + " bytes";
    switch (fault) {
        case CsvFault::None:
            return "";
        case CsvFault::UnterminatedQuote:
            return "unterminated quote";
        case CsvFault::NulByte:
            return "NUL byte";
        case CsvFault::RecordTooLong:
            return "record longer than " + limit;
        case CsvFault::QuoteTooLong:
            return "quote not closed within " + limit;
        case CsvFault::NotJson:
            return "not JSON";
        case CsvFault::NotARoom:
            return "not a room's JSON (a worksheet, or a record of --rooms)";
        case CsvFault::DocumentTooLong:
            return "JSON document longer than a megabyte";
    }
    return "";
}

CsvPlace CsvRecord::placeOfCell(std::size_t index) const {
    if (index >= rawStarts.size()) return {line, 1};
    return placeIn(raw, line, rawStarts[index]);
}

CsvParser::CsvParser() {
    raw_.reserve(MaxRecordBytes);
    text_.reserve(MaxRecordBytes);
}

void CsvParser::keep(char c) {
    if (recordBytes_ == MaxRecordBytes) passLimit();
    ++recordBytes_;
    if (pastLimit_) return;
    if (c == '\0' && fault_ == CsvFault::None) {
        fault_ = CsvFault::NulByte;
        faultOffset_ = raw_.size();
    }
    raw_ += c;
}

// Only a quoted cell's text differs from its bytes: the others are read from `raw_`.
void CsvParser::keepText(char c) {
    if (!pastLimit_ && cellQuoted_) text_ += c;
}

void CsvParser::startCell() {
    cellQuoted_ = false;
    if (pastLimit_) return;
    rawStarts_.push_back(raw_.size());
    textStarts_.push_back(text_.size());
}

// From here the record's bytes are only followed, not kept: it fails.
void CsvParser::passLimit() {
    pastLimit_ = true;
    const bool inQuote = state_ == State::Quoted || state_ == State::QuoteInQuoted;
    fault_ = inQuote ? CsvFault::QuoteTooLong : CsvFault::RecordTooLong;
    faultOffset_ = inQuote ? quoteOffset_ : 0;
}

void CsvParser::reset() {
    raw_.clear();
    text_.clear();
    rawStarts_.clear();
    textStarts_.clear();
    recordBytes_ = 0;
    pastLimit_ = false;
    fault_ = CsvFault::None;
}

// The record held, handed over; its text stays until the next record starts. `rawEnd`: where
// its last cell's bytes end, when not at the end of `raw_`.
bool CsvParser::endRecord(CsvRecord& record, std::size_t rawEnd) {
    if (!pastLimit_) textStarts_.push_back(text_.size());
    const std::size_t cells = textStarts_.empty() ? 0 : textStarts_.size() - 1;
    rawEnd = std::min(rawEnd, raw_.size());
    record.cells.clear();
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const std::size_t start = rawStarts_[cell];
        if (start < raw_.size() && raw_[start] == '"') {
            record.cells.emplace_back(text_.data() + textStarts_[cell],
                                      textStarts_[cell + 1] - textStarts_[cell]);
        } else {
            // Up to the comma before the next cell.
            const std::size_t end =
                cell + 1 < rawStarts_.size() ? rawStarts_[cell + 1] - 1 : rawEnd;
            record.cells.emplace_back(raw_.data() + start, end - start);
        }
    }
    record.rawStarts.assign(rawStarts_.begin(),
                            rawStarts_.begin() + static_cast<std::ptrdiff_t>(cells));
    record.raw = raw_;
    record.line = recordLine_;
    record.fault = fault_;
    record.faultPlace =
        fault_ == CsvFault::None ? CsvPlace{} : placeIn(raw_, recordLine_, faultOffset_);
    state_ = State::RecordStart;
    return true;
}

bool CsvParser::take(char c, CsvRecord& record) {
    const bool lineFeedOfCrLf = c == '\n' && afterCarriageReturn_;
    afterCarriageReturn_ = c == '\r';
    const bool lineEnd = c == '\n' || c == '\r';
    while (true) {
        switch (state_) {
            case State::FileStart:
                state_ = State::RecordStart;
                continue;
            case State::RecordStart:
                if (lineFeedOfCrLf) return false;
                if (lineEnd) {  // an empty line
                    ++line_;
                    return false;
                }
                reset();
                recordLine_ = line_;
                state_ = State::CellStart;
                continue;
            case State::CellStart:
                startCell();
                if (c == '"') {
                    cellQuoted_ = true;
                    quoteOffset_ = raw_.size();
                    keep(c);
                    state_ = State::Quoted;
                    return false;
                }
                state_ = State::Unquoted;
                continue;
            case State::Unquoted:
                if (lineEnd) {
                    ++line_;
                    return endRecord(record);
                }
                keep(c);
                if (c == ',') {
                    state_ = State::CellStart;
                } else {
                    keepText(c);
                }
                return false;
            case State::Quoted:
                if (c == '"') {
                    keep(c);
                    state_ = State::QuoteInQuoted;
                    return false;
                }
                if (lineEnd && !lineFeedOfCrLf) ++line_;
                keep(c);
                keepText(c);
                return false;
            case State::QuoteInQuoted:
                if (c == '"') {  // doubled: one quote of the text
                    keep(c);
                    keepText(c);
                    state_ = State::Quoted;
                    return false;
                }
                state_ = State::Unquoted;
                continue;
        }
    }
}

// From `at`, which starts or goes on with an unquoted cell (or the text after a quoted cell's
// closing quote), up to a stop or the limit: the cells its commas end, and where it ended.
std::size_t CsvParser::takePlain(std::string_view input, std::size_t at) {
    const std::size_t end = at + std::min(MaxRecordBytes - recordBytes_, input.size() - at);
    const std::size_t rawAt = raw_.size() - at;  // the place in `raw_` of input[i] is rawAt + i
    if (state_ == State::CellStart) startCell();
    state_ = State::Unquoted;
    std::size_t from = at;  // the start of the current cell's bytes in this run
    std::size_t i = at;
    for (; i < end; ++i) {
        const PlainByte kind = plainByte(input[i]);
        if (kind == PlainByte::Text) continue;
        if (kind == PlainByte::Stop) break;
        if (cellQuoted_) text_.append(input.data() + from, i - from);
        from = i + 1;
        // A quote (or a line end) after the comma is the slow path's to take.
        if (from == end || plainByte(input[from]) == PlainByte::Stop) {
            state_ = State::CellStart;
            i = from;
            break;
        }
        cellQuoted_ = false;
        rawStarts_.push_back(rawAt + from);
        textStarts_.push_back(text_.size());
    }
    if (cellQuoted_ && state_ == State::Unquoted) text_.append(input.data() + from, i - from);
    raw_.append(input.data() + at, i - at);
    recordBytes_ += i - at;
    afterCarriageReturn_ = false;
    return i;
}

CsvFed CsvParser::feed(std::string_view input, CsvRecord& record) {
    static constexpr char QuotedStops[5] = {'"', '\n', '\r', '\0', '\0'};
    std::size_t at = 0;
    while (at < input.size()) {
        if (state_ == State::FileStart) {
            if (input[at] == ByteOrderMark[bomMatched_]) {
                ++at;
                if (++bomMatched_ == ByteOrderMark.size()) state_ = State::RecordStart;
                continue;
            }
            // Not a mark after all: its first bytes are text.
            state_ = State::RecordStart;
            for (std::size_t i = 0; i < bomMatched_; ++i) take(ByteOrderMark[i], record);
            continue;
        }
        // Runs of plain text and the commas between them, taken at once.
        if ((state_ == State::CellStart || state_ == State::Unquoted) && !pastLimit_ &&
            recordBytes_ < MaxRecordBytes && plainByte(input[at]) != PlainByte::Stop) {
            at = takePlain(input, at);
            continue;
        }
        if (state_ == State::Quoted && !pastLimit_) {
            const std::size_t end = plainRun(input, at, MaxRecordBytes - recordBytes_, QuotedStops);
            if (end > at) {
                const std::string_view run = input.substr(at, end - at);
                raw_ += run;
                text_ += run;
                recordBytes_ += run.size();
                afterCarriageReturn_ = false;
                at = end;
                continue;
            }
        }
        if (take(input[at++], record)) return {at, true};
    }
    return {input.size(), false};
}

bool CsvParser::finish(CsvRecord& record) {
    while (true) {
        if (replayed_ < replay_.size()) {
            const CsvFed fed = feed(std::string_view(replay_).substr(replayed_), record);
            replayed_ += fed.taken;
            if (fed.record) return true;
            continue;
        }
        replay_.clear();
        replayed_ = 0;
        if (state_ == State::FileStart) {
            state_ = State::RecordStart;
            for (std::size_t i = 0; i < bomMatched_; ++i) take(ByteOrderMark[i], record);
        }
        switch (state_) {
            case State::FileStart:
            case State::RecordStart:
                return false;
            case State::CellStart:
                startCell();  // the empty cell after a last comma
                return endRecord(record);
            case State::Quoted:
                if (!pastLimit_) break;
                return endRecord(record);  // past the limit: the rest of the file is this record
            case State::Unquoted:
            case State::QuoteInQuoted:
                return endRecord(record);
        }
        // A quote never closed: its record is the cells before it, and the lines after the
        // one it opened on are read again.
        const std::size_t quote = quoteOffset_;
        const std::size_t lineEnd = raw_.find_first_of("\r\n", quote);
        text_.resize(textStarts_.back());
        textStarts_.pop_back();
        rawStarts_.pop_back();
        endRecord(record, quote > 0 ? quote - 1 : 0);
        record.fault = CsvFault::UnterminatedQuote;
        record.faultPlace = placeIn(raw_, recordLine_, quote);
        afterCarriageReturn_ = false;
        if (lineEnd != std::string::npos) {
            std::size_t after = lineEnd + 1;
            if (raw_[lineEnd] == '\r' && after < raw_.size() && raw_[after] == '\n') ++after;
            line_ = placeIn(raw_, recordLine_, after).line;
            replay_.assign(raw_, after);
        }
        return true;
    }
}

bool encodingKnown(std::string_view name) {
    const iconv_t converter = iconv_open("UTF-8", std::string(name).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(converter);
    return true;
}

namespace {

// The bytes a character of `encoding` takes at the least, to step over one that does not
// convert.
std::size_t unitBytesOf(std::string_view encoding) {
    std::string upper(encoding);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.starts_with("UTF-32") || upper.starts_with("UTF32") || upper.starts_with("UCS-4"))
        return 4;
    if (upper.starts_with("UTF-16") || upper.starts_with("UTF16") || upper.starts_with("UCS-2"))
        return 2;
    return 1;
}

}  // namespace

CsvReader::CsvReader(int fd, std::string_view encoding, std::size_t readBytes)
    : fd_(fd),
      readBytes_(std::max<std::size_t>(1, std::min<std::size_t>(readBytes, 1 << 16))),
      encoding_(encoding),
      block_(readBytes_) {}

CsvReader::CsvReader(std::string_view text) : CsvReader(-1) {
    textLeft_ = text;
}

CsvReader::~CsvReader() {
    if (converter_ != nullptr) iconv_close(static_cast<iconv_t>(converter_));
}

// The bytes read so far made UTF-8 for the parser, as far as they go: UTF-8 passes as it is
// (the cells judge it), another encoding goes through iconv.
void CsvReader::decode(bool atEnd) {
    if (!decided_) {
        // A UTF-16 file (as spreadsheets export "Unicode text") tells itself by its mark.
        if (undecoded_.size() < 2 && !atEnd) return;
        const bool utf16 =
            encoding_.empty() && undecoded_.size() >= 2 &&
            (undecoded_.starts_with("\xFF\xFE") || undecoded_.starts_with("\xFE\xFF"));
        if (utf16) encoding_ = "UTF-16";
        if (!encoding_.empty()) {
            const iconv_t converter = iconv_open("UTF-8", encoding_.c_str());
            if (converter == reinterpret_cast<iconv_t>(-1)) throw CsvReadFailed{errno};
            converter_ = converter;
            unitBytes_ = unitBytesOf(encoding_);
        }
        decided_ = true;
    }
    if (converter_ == nullptr) {
        decoded_ += undecoded_;
        undecoded_.clear();
        return;
    }
    const auto converter = static_cast<iconv_t>(converter_);
    char* in = undecoded_.data();
    std::size_t inLeft = undecoded_.size();
    char out[4096];
    while (inLeft > 0) {
        char* to = out;
        std::size_t outLeft = sizeof out;
        const std::size_t result = iconv(converter, &in, &inLeft, &to, &outLeft);
        const int error = errno;
        decoded_.append(out, static_cast<std::size_t>(to - out));
        if (result != static_cast<std::size_t>(-1)) continue;
        if (error == E2BIG) continue;
        if (error == EINVAL && !atEnd) break;  // a character cut by the read: the rest comes
        decoded_ += ReplacementCharacter;
        const std::size_t skipped = std::min(inLeft, error == EINVAL ? inLeft : unitBytes_);
        in += skipped;
        inLeft -= skipped;
    }
    undecoded_.erase(0, undecoded_.size() - inLeft);
}

// JSON where the first character that is not blank (a byte order mark aside) is "{"; CSV
// otherwise, and for a file of blanks. False while only blanks have come.
bool CsvReader::knowFormat() {
    std::string_view text = decoded_;
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos && !atEnd_) return false;
    formatKnown_ = true;
    if (first != std::string_view::npos && text[first] == '{')
        json_ = std::make_unique<JsonRoomsParser>(jsonCarried);
    return true;
}

CsvReadStep CsvReader::next(CsvRecord& record) {
    while (true) {
        if ((parsed_ < decoded_.size() || (atEnd_ && !formatKnown_)) &&
            (formatKnown_ || knowFormat())) {
            const std::string_view input = std::string_view(decoded_).substr(parsed_);
            const CsvFed fed = json_ ? json_->feed(input, record) : parser_.feed(input, record);
            parsed_ += fed.taken;
            if (fed.record) return CsvReadStep::Record;
            continue;
        }
        if (formatKnown_) {
            decoded_.clear();
            parsed_ = 0;
        }
        if (atEnd_) {
            const bool more = json_ ? json_->finish(record) : parser_.finish(record);
            return more ? CsvReadStep::Record : CsvReadStep::End;
        }
        if (stopAsked()) throw CsvReadStopped{};
        if (fd_ < 0) {
            const std::size_t taken = std::min(textLeft_.size(), block_.size());
            undecoded_.append(textLeft_.substr(0, taken));
            textLeft_.remove_prefix(taken);
            atEnd_ = textLeft_.empty();
            decode(atEnd_);
            continue;
        }
        // Read only what is there: a wait is the caller's, who may have output to flush first.
        pollfd input{fd_, POLLIN, 0};
        const int ready = ::poll(&input, 1, 0);
        if (ready == 0) return CsvReadStep::WouldWait;
        if (ready < 0 && errno == EINTR) continue;  // the stop is looked at again
        const ssize_t got = ::read(fd_, block_.data(), block_.size());
        if (got > 0) {
            undecoded_.append(block_.data(), static_cast<std::size_t>(got));
            decode(false);
        } else if (got == 0) {
            atEnd_ = true;
            decode(true);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return CsvReadStep::WouldWait;  // left non-blocking
        } else if (errno != EINTR) {
            throw CsvReadFailed{errno};
        }
    }
}

void CsvReader::wait() {
    pollfd input{fd_, POLLIN, 0};
    if (stopRequested == nullptr) {
        while (::poll(&input, 1, -1) < 0 && errno == EINTR) {
        }
        return;
    }
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &stopSignals, &before);
    while (*stopRequested == 0 && ::ppoll(&input, 1, nullptr, &before) < 0 && errno == EINTR) {
    }
    const bool stop = *stopRequested != 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (stop) throw CsvReadStopped{};
}

bool CsvReader::nextWaiting(CsvRecord& record) {
    while (true) {
        const CsvReadStep step = next(record);
        if (step != CsvReadStep::WouldWait) return step == CsvReadStep::Record;
        wait();
    }
}

}  // namespace brisalven
