#include "platform/text/transcript_keeper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/screen_console.h"
#include "estimator/questionnaire.h"
#include "support/scripted_host.h"

namespace brisalven {
namespace {

// What the text host writes for the answers in a pipe.
std::string pipedTranscript(const std::string& answers) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], answers.data(), answers.size()),
              static_cast<ssize_t>(answers.size()));
    ::close(fds[1]);
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&data, &size);
    {
        TextHost host(fds[0], out);
        PendingBreak pendingBreak;
        ScreenConsole console(host, pendingBreak);
        runEstimate(console);
    }
    std::fclose(out);
    ::close(fds[0]);
    std::string transcript(data, size);
    std::free(data);
    return transcript;
}

// The same answers typed one by one on a host that shows every screen, as a terminal does.
std::string keptTranscript(const std::string& answers, int& presents) {
    PendingBreak pendingBreak;
    auto scripted = std::make_unique<testing::ScriptedHost>(pendingBreak);
    testing::ScriptedHost& typist = *scripted;
    for (const char c : answers) typist.press(c == '\n' ? EnterCode : static_cast<std::uint8_t>(c));
    TranscriptKeeper keeper(std::move(scripted));
    ScreenConsole console(keeper, pendingBreak);
    runEstimate(console);
    presents = typist.presentCount();
    EXPECT_EQ(typist.endRunCount(), 1);
    return keeper.transcript();
}

TEST(TranscriptKeeper, KeepsThePipedTranscriptOfATerminalRun) {
    const std::string cases[] = {
        std::string(22, '\n'),  // all zero
        "3\n10\n1\n20\n2\n0\n0\n0\n150\n3\n5\n1\n60\n80\n20\n20\n1\n15\n2\n10\n1\n0\n200\n0\n0\n0"
        "\n300\n2\n1000\n",  // scrolls a lot
        "1E37\n",            // overflow
        "3\n12x\n4\n",       // redo, break
    };
    for (const std::string& answers : cases) {
        int presents = 0;
        EXPECT_EQ(keptTranscript(answers, presents), pipedTranscript(answers)) << answers;
        EXPECT_GT(presents, 1);  // the host behind it was shown every screen
    }
}

}  // namespace
}  // namespace brisalven
