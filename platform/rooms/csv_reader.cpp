#include "platform/rooms/csv_reader.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace brisalven {

namespace {

constexpr std::size_t ReadBlockBytes = std::size_t{1} << 16;
constexpr std::size_t NoQuote = static_cast<std::size_t>(-1);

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

}  // namespace

std::string_view faultText(CsvFault fault) {
    switch (fault) {
        case CsvFault::None:
            return "";
        case CsvFault::UnterminatedQuote:
            return "unterminated quote";
        case CsvFault::NulByte:
            return "NUL byte";
        case CsvFault::RecordTooLong:
            return "record longer than 65536 bytes";
        case CsvFault::QuoteTooLong:
            return "quote not closed within 65536 bytes";
    }
    return "";
}

CsvPlace CsvRecord::placeOfCell(std::size_t index) const {
    if (index >= rawStarts.size()) return {line, 1};
    return placeIn(raw, line, rawStarts[index]);
}

CsvReader::CsvReader(int fd, std::size_t readBytes)
    : fd_(fd),
      readBytes_(std::max<std::size_t>(1, std::min(readBytes, ReadBlockBytes))),
      buffer_(MaxRecordBytes + ReadBlockBytes),
      text_(buffer_.size()) {}

CsvReader::CsvReader(std::string_view text) : CsvReader(-1) {
    textLeft_ = text;
}

std::size_t CsvReader::countLineEnds(std::string_view text) {
    return placeIn(text, 0, text.size()).line;
}

bool CsvReader::fill() {
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    if (fd_ < 0) {
        const std::size_t taken = std::min(textLeft_.size(), buffer_.size() - end_);
        if (taken == 0) {
            atEnd_ = true;
            return false;
        }
        std::memcpy(buffer_.data() + end_, textLeft_.data(), taken);
        textLeft_.remove_prefix(taken);
        end_ += taken;
        return true;
    }
    if (beforeRead != nullptr) beforeRead(beforeReadContext);
    while (true) {
        waitForInput();
        const ssize_t got =
            ::read(fd_, buffer_.data() + end_, std::min(readBytes_, buffer_.size() - end_));
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            atEnd_ = true;
            return false;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) continue;  // left non-blocking
        if (errno != EINTR) throw CsvReadFailed{errno};
        if (stopRequested != nullptr && *stopRequested != 0) throw CsvReadStopped{};
    }
}

// Returns when the file has input to read (or an end, or an error for the read to tell);
// throws CsvReadStopped when a stop was asked for before or during the wait.
void CsvReader::waitForInput() {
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

// One pass over the record at start_; NeedMore when its end is not in the buffer yet, with
// openQuote_ telling where a quoted cell still open began.
CsvReader::Parse CsvReader::parse(CsvRecord& record) {
    const char* const b = buffer_.data();
    char* const text = text_.data();
    std::size_t i = start_;
    std::size_t t = 0;
    std::size_t nulAt = NoQuote;
    bool lineEndQuoted = false;
    record.rawStarts.clear();
    textStarts_.clear();
    openQuote_ = NoQuote;
    while (true) {
        record.rawStarts.push_back(i - start_);
        textStarts_.push_back(t);
        if (i < end_ && b[i] == '"') {
            const std::size_t quote = i++;
            while (true) {
                if (i == end_) {
                    openQuote_ = quote;
                    return Parse::NeedMore;
                }
                const char c = b[i];
                if (c == '"') {
                    if (i + 1 == end_ && !atEnd_) {
                        openQuote_ = quote;
                        return Parse::NeedMore;
                    }
                    if (i + 1 < end_ && b[i + 1] == '"') {
                        text[t++] = '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (c == 0 && nulAt == NoQuote) nulAt = i;
                lineEndQuoted = lineEndQuoted || c == '\n' || c == '\r';
                text[t++] = c;
                ++i;
            }
        }
        while (i < end_) {
            const char c = b[i];
            if (c == ',' || c == '\n' || c == '\r') break;
            if (c == 0 && nulAt == NoQuote) nulAt = i;
            text[t++] = c;
            ++i;
        }
        if (i == end_ && !atEnd_) return Parse::NeedMore;
        if (i < end_ && b[i] == ',') {
            ++i;
            continue;
        }
        const std::size_t recordEnd = i;
        if (i < end_) {
            if (b[i] == '\r' && i + 1 == end_ && !atEnd_) return Parse::NeedMore;
            if (b[i] == '\r' && i + 1 < end_ && b[i + 1] == '\n') ++i;
            ++i;
        }
        textStarts_.push_back(t);  // the end of the last cell
        record.raw = std::string_view(b + start_, recordEnd - start_);
        record.cells.clear();
        for (std::size_t cell = 0; cell + 1 < textStarts_.size(); ++cell)
            record.cells.emplace_back(text + textStarts_[cell],
                                      textStarts_[cell + 1] - textStarts_[cell]);
        record.line = line_;
        record.fault = CsvFault::None;
        if (nulAt != NoQuote) {
            record.fault = CsvFault::NulByte;
            record.faultPlace = placeIn(record.raw, line_, nulAt - start_);
        }
        line_ += (lineEndQuoted ? countLineEnds(record.raw) : 0) + (recordEnd < end_ ? 1 : 0);
        start_ = i;
        return Parse::Done;
    }
}

// After a fault that leaves the record's end unknown: the rows go on at the line after the one
// that `from` stands on. What is skipped is read and dropped, however long.
void CsvReader::skipPastLineEnd(std::size_t from, CsvRecord& record) {
    line_ += countLineEnds(std::string_view(buffer_.data() + start_, from - start_)) + 1;
    start_ = from;
    while (true) {
        const char* const b = buffer_.data();
        std::size_t i = start_;
        while (i < end_ && b[i] != '\n' && b[i] != '\r') ++i;
        if (i < end_ && (b[i] == '\n' || i + 1 < end_ || atEnd_)) {
            if (b[i] == '\r' && i + 1 < end_ && b[i + 1] == '\n') ++i;
            start_ = i + 1;
            break;
        }
        start_ = i;  // all before the line end (or a last CR) is dropped
        if (atEnd_) break;
        fill();
    }
    record.raw = {};
    record.rawStarts.clear();
}

bool CsvReader::next(CsvRecord& record) {
    if (first_) {
        first_ = false;
        while (end_ - start_ < 3 && !atEnd_) fill();
        if (end_ - start_ >= 3 && std::memcmp(buffer_.data() + start_, "\xEF\xBB\xBF", 3) == 0)
            start_ += 3;
    }
    while (true) {
        if (start_ == end_ && (atEnd_ || !fill())) return false;
        if (parse(record) == Parse::Done) {
            if (record.raw.empty()) continue;  // an empty line
            return true;
        }
        const bool full = end_ - start_ > MaxRecordBytes;
        if (!full && !atEnd_) {
            fill();
            continue;
        }
        // An open quote at the end of the file, or a record that outgrew the buffer.
        record.line = line_;
        record.cells.clear();
        for (std::size_t cell = 0; cell + 1 < textStarts_.size(); ++cell)
            record.cells.emplace_back(text_.data() + textStarts_[cell],
                                      textStarts_[cell + 1] - textStarts_[cell]);
        const std::size_t faultAt = openQuote_ != NoQuote ? openQuote_ : start_;
        // Past the limit, a quote may yet be closed further on: not told as one never closed.
        record.fault = openQuote_ == NoQuote ? CsvFault::RecordTooLong
                       : full && !atEnd_     ? CsvFault::QuoteTooLong
                                             : CsvFault::UnterminatedQuote;
        record.faultPlace = placeIn(std::string_view(buffer_.data() + start_, faultAt - start_ + 1),
                                    line_, faultAt - start_);
        skipPastLineEnd(faultAt, record);
        return true;
    }
}

}  // namespace brisalven
