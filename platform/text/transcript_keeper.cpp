#include "platform/text/transcript_keeper.h"

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace brisalven {

TranscriptKeeper::TranscriptKeeper(std::unique_ptr<Host> host)
    : host_(std::move(host)), memory_(::open_memstream(&data_, &size_)) {
    if (memory_ == nullptr) throw OutputFailed{errno};
    writer_ = std::make_unique<TextHost>(-1, memory_);
}

TranscriptKeeper::~TranscriptKeeper() {
    writer_.reset();
    std::fclose(memory_);
    std::free(data_);
}

std::string TranscriptKeeper::transcript() {
    if (std::fflush(memory_) == EOF) throw OutputFailed{errno};
    return std::string(data_, size_);
}

// The rows that scrolled off are the transcript's first: taken before the terminal drops them,
// and handed on, for the plain text screen writes them too.
void TranscriptKeeper::present(Screen& screen) {
    std::vector<ScreenRow> scrolledOff = screen.scrolledOffRows;
    writer_->present(screen);
    screen.scrolledOffRows = std::move(scrolledOff);
    host_->present(screen);
}

void TranscriptKeeper::endRun(Screen& screen) {
    std::vector<ScreenRow> scrolledOff = screen.scrolledOffRows;
    try {
        writer_->endRun(screen);
    } catch (const OutputFailed&) {
        screen.scrolledOffRows = std::move(scrolledOff);
        host_->endRun(screen);  // the terminal is handed back whatever happens
        throw;
    }
    screen.scrolledOffRows = std::move(scrolledOff);
    host_->endRun(screen);
}

}  // namespace brisalven
