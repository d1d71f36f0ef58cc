#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "console/host.h"
#include "platform/text/text_host.h"

namespace brisalven {

// A host that passes everything on to another and keeps, beside it, the transcript that the
// text host writes into a pipe: for a run drawn on the terminal while its output goes to a file,
// which gets the transcript at the end.
class TranscriptKeeper final : public Host {
  public:
    explicit TranscriptKeeper(std::unique_ptr<Host> host);
    ~TranscriptKeeper() override;
    TranscriptKeeper(const TranscriptKeeper&) = delete;
    TranscriptKeeper& operator=(const TranscriptKeeper&) = delete;

    // The transcript so far, in UTF-8.
    std::string transcript();

    std::optional<Key> waitKey(const PendingBreak& pendingBreak,
                               std::optional<HostTime> deadline) override {
        return host_->waitKey(pendingBreak, deadline);
    }
    bool keyWaiting() override { return host_->keyWaiting(); }
    std::size_t takeCodesAhead(std::span<std::uint8_t> codes) override {
        return host_->takeCodesAhead(codes);
    }
    void present(Screen& screen) override;
    void endRun(Screen& screen) override;
    void dropTypeahead() override { host_->dropTypeahead(); }
    HostTime now() override { return host_->now(); }
    bool waitUntil(HostTime deadline, const PendingBreak& pendingBreak) override {
        return host_->waitUntil(deadline, pendingBreak);
    }
    void toneOn(Tone tone) override { host_->toneOn(tone); }
    void toneOff() override { host_->toneOff(); }

  private:
    std::unique_ptr<Host> host_;
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* memory_;
    // Reads nothing: it only writes the rows that the screen hands it.
    std::unique_ptr<TextHost> writer_;
};

}  // namespace brisalven
