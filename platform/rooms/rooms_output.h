#pragma once

// Where a batch's records and messages go: the output by the block or to a sink, the problems
// on standard error (or to the sink), and the progress line that a long batch shows there.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/common/write_all.h"
#include "platform/rooms/rooms_run.h"

namespace brisalven {

inline constexpr std::size_t OutputBlockBytes = std::size_t{1} << 16;

// The records on their way out, handed to the output by the block, and at once before the
// input is read (which may wait), so that a reader of the pipe sees each room soon; or handed
// to a sink each as it is made.
class Output {
  public:
    explicit Output(std::FILE* file) : file_(file) { pending_.reserve(2 * OutputBlockBytes); }
    explicit Output(const RoomsSink& sink) : sink_(&sink) {}
    void add(std::string_view text) {
        pending_ += text;
        added();
    }
    // The text not yet written, for a record to be appended to in place; then added().
    std::string& pending() { return pending_; }
    void added() {
        if (sink_ != nullptr) return handOver();
        if (pending_.size() >= OutputBlockBytes) writePending();
    }
    // Whole records only, made again where a signal cuts a write short, so that a batch
    // stopped by one leaves no record cut in two.
    void writePending() {
        if (sink_ != nullptr) return handOver();
        writeToStream(file_, pending_.data(), pending_.size());
        pending_.clear();
    }
    void flush() {
        writePending();
        if (file_ != nullptr && std::fflush(file_) == EOF) throw OutputFailed{errno};
    }
    // Whether the sink asked to stop.
    bool refused() const { return refused_; }

  private:
    void handOver() {
        if (!pending_.empty() && !refused_) refused_ = !sink_->record(sink_->context, pending_);
        pending_.clear();
    }

    std::FILE* file_ = nullptr;
    const RoomsSink* sink_ = nullptr;
    bool refused_ = false;
    std::string pending_;
};

// The width of the progress line that ends standard error, 0 when none does.
inline int progressWidth = 0;

// Where the problems are told: on standard error, or to a sink.
struct Complaints {
    const RoomsSink* sink = nullptr;

    // A message on a line of its own: a progress line standing there is blanked first (and
    // shown again at its next turn).
    void operator()(std::string_view message) const {
        if (sink != nullptr) {
            if (sink->problem != nullptr) sink->problem(sink->context, message);
            return;
        }
        if (progressWidth > 0) std::fprintf(stderr, "\r%*s\r", progressWidth, "");
        progressWidth = 0;
        std::fprintf(stderr, "brisalven: %.*s\n", static_cast<int>(message.size()), message.data());
    }
};

// Rooms done and rooms per second, on standard error when it is a terminal and the run lasts:
// first after a second, then twice a second.
class Progress {
  public:
    Progress() : shown_(::isatty(STDERR_FILENO) != 0) {}
    void roomDone(std::size_t rooms) {
        if (!shown_ || rooms % 4096 != 0) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(500))
            return;
        last_ = now;
        show(rooms, now);
    }
    void end(std::size_t rooms) {
        if (!shown_ || last_ == std::chrono::steady_clock::time_point{}) return;
        show(rooms, std::chrono::steady_clock::now());
        std::fputc('\n', stderr);
        progressWidth = 0;
    }

  private:
    // Whole rooms a second, in integers: a count, not an estimate's number.
    void show(std::size_t rooms, std::chrono::steady_clock::time_point now) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count();
        const unsigned long long perSecond =
            elapsed > 0 ? rooms * 1000ull / static_cast<unsigned long long>(elapsed) : 0;
        char line[80];
        std::snprintf(line, sizeof line, "brisalven: %zu rooms, %llu rooms per second", rooms,
                      perSecond);
        // Blanks behind it cover what a longer line before it left.
        progressWidth = std::max(progressWidth, std::fprintf(stderr, "\r%-60s", line) - 1);
        std::fflush(stderr);
    }

    bool shown_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace brisalven
