// The fast ways kept beside a plain way, each against the plain way in the same run, on the
// bulk pipe's shape: lines of 250 printable characters, typed ahead, echoed, and the rows
// written out as text. "ratio" is the plain way's best time over the fast way's (above 1: the
// fast way is faster); bench/pipe_figures.py gives the whole pipe's figure.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "console/host.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "console/tone_player.h"
#include "estimator/worksheet_record.h"
#include "platform/common/cp437.h"
#include "platform/common/row_text.h"
#include "platform/text/text_host.h"

namespace brisalven {
namespace {

using Clock = std::chrono::steady_clock;

const std::string BulkLine = [] {
    const std::string pattern = "1,000 SQ FT AND MORE ";
    std::string line;
    while (line.size() < 250) line += pattern;
    return line.substr(0, 250);
}();

// The best time of each of two ways, timed one right after the other in every iteration.
template <typename Fast, typename Plain>
void compareWays(benchmark::State& state, Fast fast, Plain plain) {
    Clock::duration bestFast = Clock::duration::max();
    Clock::duration bestPlain = Clock::duration::max();
    for (auto _ : state) {
        auto start = Clock::now();
        fast();
        auto middle = Clock::now();
        plain();
        auto end = Clock::now();
        bestFast = std::min(bestFast, middle - start);
        bestPlain = std::min(bestPlain, end - middle);
    }
    state.counters["ratio"] =
        std::chrono::duration<double>(bestPlain) / std::chrono::duration<double>(bestFast);
    state.counters["fast_us"] = std::chrono::duration<double, std::micro>(bestFast).count();
    state.counters["plain_us"] = std::chrono::duration<double, std::micro>(bestPlain).count();
}

// The screen's glyph runs (putGlyphs) against the glyphs put one by one (putGlyph).
void GlyphRuns(benchmark::State& state) {
    const auto* codes = reinterpret_cast<const std::uint8_t*>(BulkLine.data());
    auto put = [&](bool runs) {
        Screen screen;
        for (int line = 0; line < 100; ++line) {
            for (std::size_t at = 0; at < BulkLine.size();) {
                const std::size_t run = std::min(BulkLine.size() - at, roomBeforeWrap(screen));
                if (runs) {
                    putGlyphs(screen, codes + at, run);
                } else {
                    for (std::size_t i = 0; i < run; ++i) putGlyph(screen, codes[at + i]);
                }
                at += run;
            }
            newLine(screen);
            screen.scrolledOffRows.clear();
        }
        benchmark::DoNotOptimize(screen.cells);
    };
    compareWays(
        state, [&] { put(true); }, [&] { put(false); });
}

// The row text's word loops (writeRowText) against a cell at a time.
std::size_t rowTextCellByCell(const ScreenRow& row, int first, int end, char* out) {
    while (end > first && isBlankCell(row[static_cast<std::size_t>(end - 2)])) --end;
    std::size_t length = 0;
    for (int column = first; column < end; ++column) {
        const Cp437Glyph& glyph = Cp437Glyphs[row[static_cast<std::size_t>(column - 1)].code];
        std::memcpy(out + length, glyph.bytes, sizeof glyph.bytes);
        length += static_cast<std::uint8_t>(glyph.bytes[Cp437GlyphLength]);
    }
    return length;
}

void RowText(benchmark::State& state) {
    // The rows of the pipe's transcript: a full row of text, one of 10 characters, an empty one.
    ScreenRow full{}, part{}, empty{};
    for (std::size_t i = 0; i < full.size(); ++i) {
        full[i] = Cell{static_cast<std::uint8_t>(BulkLine[i]), 14};
        part[i] = Cell{static_cast<std::uint8_t>(i < 10 ? BulkLine[i] : ' '), 14};
        empty[i] = Cell{' ', 14};
    }
    char out[RowTextBufferBytes];
    auto write = [&](bool words) {
        std::size_t total = 0;
        for (int i = 0; i < 300; ++i) {
            for (const ScreenRow* row : {&full, &full, &full, &part, &empty}) {
                total += words ? writeRowText(*row, 1, MaxColumns + 1, true, out)
                               : rowTextCellByCell(*row, 1, MaxColumns + 1, out);
                benchmark::DoNotOptimize(out);
            }
        }
        benchmark::DoNotOptimize(total);
    };
    compareWays(
        state, [&] { write(true); }, [&] { write(false); });
}

// Keys typed ahead, from a file through the text host: handed over by the batch and put on the
// screen in runs, eight bytes at a time where they can be (the text host's takeCodesAhead and
// the line editor's runs), against the same host handing each key to the key wait.
class KeyByKey final : public Host {
  public:
    explicit KeyByKey(Host& host) : host_(host) {}
    std::optional<Key> waitKey(const PendingBreak& pendingBreak,
                               std::optional<HostTime> deadline) override {
        return host_.waitKey(pendingBreak, deadline);
    }
    bool keyWaiting() override { return host_.keyWaiting(); }
    void present(Screen& screen) override { host_.present(screen); }
    void endRun(Screen& screen) override { host_.endRun(screen); }
    HostTime now() override { return host_.now(); }
    bool waitUntil(HostTime deadline, const PendingBreak& pendingBreak) override {
        return host_.waitUntil(deadline, pendingBreak);
    }
    void toneOn(Tone tone) override { host_.toneOn(tone); }
    void toneOff() override { host_.toneOff(); }

  private:
    Host& host_;
};

void KeysTypedAhead(benchmark::State& state) {
    std::FILE* input = std::tmpfile();
    std::FILE* output = std::fopen("/dev/null", "w");
    for (int i = 0; i < 100; ++i) std::fprintf(input, "%s\n", BulkLine.c_str());
    std::fflush(input);
    auto type = [&](bool batches) {
        ::lseek(fileno(input), 0, SEEK_SET);
        TextHost text(fileno(input), output);
        KeyByKey oneByOne(text);
        Host& host = batches ? static_cast<Host&>(text) : oneByOne;
        PendingBreak pendingBreak;
        Screen screen;
        TonePlayer tones{host, pendingBreak, {}};
        LineEditor editor;
        EntryDevices devices{screen, host, pendingBreak, tones};
        for (int line = 0; line < 100; ++line) {
            benchmark::DoNotOptimize(editLine(editor, devices).size());
            newLine(screen);
        }
    };
    compareWays(
        state, [&] { type(true); }, [&] { type(false); });
    std::fclose(output);
    std::fclose(input);
}

// The one-line JSON of a batch's worksheet (appendWorksheetJsonLine) against the document
// written member by member (worksheetJson), for a room with every answer asked.
void WorksheetJsonLine(benchmark::State& state) {
    RunRecord record;
    for (std::size_t entry = 0; entry < EntryCount; ++entry) {
        const Single value = Single::fromInteger(static_cast<std::int32_t>(entry % 3 + 1));
        record.answers.push_back(
            {Entries[entry].id, Entries[entry].key, Entries[entry].prompt, "2", value});
    }
    record.estimate.doorWidth = Single::fromInteger(48);
    const Worksheet w = makeWorksheet(std::move(record));
    std::string out;
    out.reserve(1 << 20);
    auto write = [&](bool line) {
        out.clear();
        for (int room = 0; room < 100; ++room) {
            if (line) {
                appendWorksheetJsonLine(out, w);
            } else {
                out += worksheetJson(w, JsonLayout::OneLine);
            }
        }
        benchmark::DoNotOptimize(out.data());
    };
    compareWays(
        state, [&] { write(true); }, [&] { write(false); });
}

BENCHMARK(GlyphRuns);
BENCHMARK(RowText);
BENCHMARK(KeysTypedAhead);
BENCHMARK(WorksheetJsonLine);

}  // namespace
}  // namespace brisalven
