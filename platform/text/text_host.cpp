#include "platform/text/text_host.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/pc_keys.h"
#include "console/utf8.h"
#include "platform/common/cp437.h"
#include "platform/common/row_text.h"
#include "platform/common/write_all.h"
#include "runtime/byte_words.h"

namespace brisalven {

Key Utf8KeyDecoder::takeKey(std::string_view text, std::size_t& at) {
    std::size_t used = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data()) + at;
    const std::optional<Key> key = decode(bytes, text.size() - at, true, used);
    at += std::max<std::size_t>(used, 1);
    return *key;
}

std::optional<Key> Utf8KeyDecoder::decode(const std::uint8_t* bytes, std::size_t size, bool atEnd,
                                          std::size_t& used) {
    used = 0;
    if (size == 0) return std::nullopt;
    const Utf8Character character = decodeUtf8(bytes, size);
    if (character.kind == Utf8Character::Kind::Incomplete && !atEnd) return std::nullopt;
    if (character.kind != Utf8Character::Kind::Complete) {
        used = 1;
        return Key{bytes[0], 0};
    }
    used = character.length;
    if (character.codePoint < 0x80) return Key{static_cast<std::uint8_t>(character.codePoint), 0};
    if (auto code = cp437CodeOf(character.codePoint)) return Key{*code, 0};
    return extendedKey(UnknownScanCode);
}

namespace {

constexpr std::size_t PendingBytes = std::size_t{1} << 14;  // a showing's rows, mostly

}  // namespace

TextHost::TextHost(int inputFd, std::FILE* output)
    : inputFd_(inputFd), output_(output), pending_(PendingBytes) {
    if (::isatty(inputFd) && ::isatty(::fileno(output))) lines_.emplace();
}

bool TextHost::fill(bool& atEnd) {
    if (start_ > 0) {
        std::memmove(buffer_, buffer_ + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    const ssize_t got = ::read(inputFd_, buffer_ + end_, sizeof buffer_ - end_);
    if (got > 0) {
        end_ += static_cast<std::size_t>(got);
        return true;
    }
    if (got < 0 && errno == EINTR) return false;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // Left non-blocking by another process: not the end, only nothing yet. A signal (the
        // break) ends the wait too.
        pollfd input{inputFd_, POLLIN, 0};
        ::poll(&input, 1, -1);
        return false;
    }
    if (got < 0)
        std::fprintf(stderr, "brisalven: cannot read the input: %s\n", std::strerror(errno));
    inputEnded_ = true;  // the end of the input, or an input that cannot be read
    atEnd = true;
    return false;
}

std::optional<Key> TextHost::waitKey(const PendingBreak& pendingBreak,
                                     std::optional<HostTime> deadline) {
    // ASCII other than a line end, the bulk of any input, is its own key: taken here, and the
    // rest in a function of its own, so that this way stays short.
    if (start_ < end_ && !pendingBreak.isPending()) {
        const std::uint8_t b = buffer_[start_];
        if (b < 0x80 && b != '\r' && b != '\n') {
            ++start_;
            decoder_.afterCarriageReturn = false;
            return characterKey(b);
        }
    }
    return decodeKey(pendingBreak, deadline);
}

std::optional<Key> TextHost::decodeKey(const PendingBreak& pendingBreak,
                                       std::optional<HostTime> deadline) {
    for (;;) {
        if (pendingBreak.isPending()) return std::nullopt;
        std::size_t used = 0;
        auto key = Utf8KeyDecoder::decode(buffer_ + start_, end_ - start_, inputEnded_, used);
        if (key) {
            start_ += used;
            const bool pairedLineFeed =
                decoder_.afterCarriageReturn && key->code == '\n' && key->scanCode == 0;
            decoder_.afterCarriageReturn = key->code == '\r' && key->scanCode == 0;
            if (pairedLineFeed) continue;
            const bool lineEnd = key->scanCode == 0 && (key->code == '\r' || key->code == '\n');
            if (lineEnd) key->code = EnterCode;
            if (lines_) lines_->typed(lineEnd);
            return key;
        }
        if (inputEnded_) return characterKey(BreakCode);
        if (deadline) {
            now_ = std::max(now_, *deadline);
            return std::nullopt;
        }
        bool atEnd = false;
        fill(atEnd);
    }
}

namespace {

// ASCII other than 0 and a line end, the bulk of any input, is its own character code; the
// batch ends before anything else, which waitKey takes through the decoder. Eight bytes at a
// time while they are all such codes (runtime/byte_words.h), then looked up by the byte.
constexpr std::array<bool, 256> IsOwnCode = [] {
    std::array<bool, 256> own{};
    for (std::size_t byte = 1; byte < 0x80; ++byte) own[byte] = byte != '\r' && byte != '\n';
    return own;
}();

}  // namespace

std::size_t TextHost::takeCodesAhead(std::span<std::uint8_t> codes) {
    const std::uint8_t* const from = buffer_ + start_;
    const std::size_t room = std::min(codes.size(), end_ - start_);
    std::size_t taken = 0;
    while (room - taken >= sizeof(std::uint64_t) &&
           areEightAsciiButZeroAndLineEnds(eightBytesAt(from + taken)))
        taken += sizeof(std::uint64_t);
    while (taken < room && IsOwnCode[from[taken]]) ++taken;
    if (taken == 0) return 0;  // codes may have no storage at all
    std::memcpy(codes.data(), from, taken);
    start_ += taken;
    decoder_.afterCarriageReturn = false;
    return taken;
}

bool TextHost::keyWaiting() {
    if (start_ < end_ || inputEnded_) return true;
    pollfd input{inputFd_, POLLIN, 0};
    return ::poll(&input, 1, 0) > 0;
}

void TextHost::dropTypeahead() {
    if (::isatty(inputFd_)) tcflush(inputFd_, TCIFLUSH);
}

bool TextHost::waitUntil(HostTime deadline, const PendingBreak& pendingBreak) {
    if (pendingBreak.isPending()) return false;
    now_ = std::max(now_, deadline);
    return true;
}

void TextHost::writeRow(const Screen& screen, const ScreenRow& row) {
    if (pending_.size() - pendingLength_ < RowTextBufferBytes + 1) writePending();
    char* const line = pending_.data() + pendingLength_;
    std::size_t length = writeRowText(row, 1, screen.width + 1, true, line);
    line[length++] = '\n';
    pendingLength_ += length;
}

void TextHost::writePending() {
    const std::size_t length = pendingLength_;
    pendingLength_ = 0;
    writeOut(pending_.data(), length);
}

void TextHost::writeOut(const char* bytes, std::size_t length) {
    // A write that a signal (the break) cuts short is made again; the break is then taken
    // where the run takes breaks.
    writeToStream(output_, bytes, length);
}

void TextHost::flush() {
    if (onFlush) onFlush();
    writePending();
    if (std::fflush(output_) == EOF) throw OutputFailed{errno};
}

void TextHost::writeScrolledOffRows(Screen& screen) {
    for (const auto& row : screen.scrolledOffRows) writeRow(screen, row);
    screen.scrolledOffRows.clear();
}

void TextHost::present(Screen& screen) {
    if (lines_) {
        writePending();
        const std::string text = lines_->take(screen);
        writeOut(text.data(), text.size());
        return flush();
    }
    writeScrolledOffRows(screen);
    // Handed to the output at every showing, so that the output holds the whole transcript so
    // far; shown at once only when the run is about to wait for input that is not there yet (a
    // person at a terminal, a program that reads the transcript before it answers). While
    // answers are waiting, the output's buffer writes the transcript in blocks.
    if (keyWaiting()) return writePending();
    flush();
}

void TextHost::endRun(Screen& screen) {
    if (lines_) return present(screen);
    writeScrolledOffRows(screen);
    int lastRow = ScreenRows;
    while (lastRow > 0 && rowText(screen.cells[lastRow - 1], 1, screen.width + 1).empty())
        --lastRow;
    for (int row = 0; row < lastRow; ++row) writeRow(screen, screen.cells[row]);
    flush();
}

}  // namespace brisalven
