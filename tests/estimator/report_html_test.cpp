// The HTML report: names from files shown, never obeyed; the result link in the page's own
// coding; the date without a clock.
#include "estimator/report_html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_console.h"
#include "estimator/worksheet.h"
#include "support/scripted_host.h"

namespace brisalven {
namespace {

// Runs the questionnaire on typed lines. Unless breakAtEnd is set, Enter alone pads the script to
// 40 lines, so {"3"} is followed by 39 empty ones and the run can reach its own end. With
// breakAtEnd the input stops after the given lines, and the run ends in a break there.
Worksheet worksheetFor(const std::vector<std::string>& answers, bool breakAtEnd = false) {
    PendingBreak pendingBreak;
    testing::ScriptedHost host(pendingBreak);
    host.typeAhead();
    for (const std::string& answer : answers) host.type(answer).press(EnterCode);
    if (!breakAtEnd) {
        for (std::size_t i = answers.size(); i < 40; ++i) host.press(EnterCode);
    }
    ScreenConsole console(host, pendingBreak);
    return runWithWorksheet(console);
}

// A report of one room, whose house totals are that room's own results, counted as 1 computed and
// 0 failed.
std::string houseReport(std::string_view name, const Worksheet& worksheet) {
    const ReportRoom room{name, {}, &worksheet, "done", {}};
    const ReportHouse house{
        worksheet.estimate.totalBtuPerHour, worksheet.tonnage, worksheet.kilowatts, 1, 0, {}};
    return reportHtml({"1.0", "2027-01-04", {}}, {&room, 1}, house);
}

TEST(ReportHtml, NamesAreShownNotObeyed) {
    const Worksheet worksheet = worksheetFor({"3"});
    struct Case {
        std::string name;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"Tom & \"Jerry's\"", "Tom &amp; &quot;Jerry&#39;s&quot;"},
        {"\x1B]2;PWNED\x07\x1B[2J", "\\x1B]2;PWNED\\x07\\x1B[2J"},
        {"tab\there\x7F", "tab\\x09here\\x7F"},
        {"\xC2\x9B"
         "31m",
         "\\u009B31m"},     // C1 as UTF-8
        {"\x9B", "\\x9B"},  // C1 as a byte: not UTF-8
        {"abc\xE2\x80\xAE"
         "fdp.exe",
         "abc\\u202Efdp.exe"},                             // right-to-left override
        {"\xE2\x81\xA6x\xE2\x81\xA9", "\\u2066x\\u2069"},  // isolates
        {"B\xC3\xBCro", "B\xC3\xBCro"},
    };
    for (const Case& c : cases) {
        const std::string html = houseReport(c.name, worksheet);
        EXPECT_NE(html.find("<h2>" + c.shown + "</h2>"), std::string::npos) << c.shown;
        // The name appears a second time as the link text in the house table, which needs the same
        // escaping as the heading.
        EXPECT_NE(html.find(">" + c.shown + "</a></th>"), std::string::npos) << c.shown;
        for (const char control : html)
            EXPECT_FALSE((static_cast<unsigned char>(control) < 0x20 && control != '\n') ||
                         control == 0x7F)
                << c.shown;
    }
}

TEST(ReportHtml, ResultLinkCodesEveryLineAsThePageDoes) {
    const Worksheet done = worksheetFor({"3", "10", "1", " 1.5E2 ", "&H10", ""});
    const std::string link = resultLink("https://example.test/b/#old", done);
    // The 46 characters are 23 of the address, 7 of "#lines=" and 16 of typed lines, ending at the
    // percent sign that codes the trailing space. The base's own fragment, #old, is gone.
    EXPECT_EQ(link.substr(0, 46), "https://example.test/b/#lines=3,10,1,%201.5E2%");
    // A raw ampersand would look like the one that introduces the end field, so it is coded as
    // %26. The two commas after it enclose the empty line.
    EXPECT_NE(link.find(",%26H10,,"), std::string::npos);
    EXPECT_EQ(link.find("&end=break"), std::string::npos);

    const Worksheet broken = worksheetFor({"3"}, true);
    EXPECT_EQ(resultLink("http://h/", broken), "http://h/#lines=3,&end=break");
}

TEST(ReportHtml, LinkBaseIsAnHttpAddress) {
    for (const char* good : {"https://example.test/", "HTTP://h/p?q=1", "https://h:8080/a#b"})
        EXPECT_TRUE(isLinkBase(good)) << good;
    // Refused are an address without a host, another scheme or none, and a quote, angle bracket or
    // space, which could end an attribute or tag in the page.
    for (const char* bad :
         {"", "https://", "javascript:alert(1)", "file:///etc/passwd", "https://h/\" onclick=\"x",
          "https://h/<b>", "https://h/ a", "data:text/html,x", "//h/"})
        EXPECT_FALSE(isLinkBase(bad)) << bad;
}

TEST(ReportHtml, DatesOfTheCalendar) {
    struct Case {
        long long seconds;
        const char* date;
    };
    // The edges are the last second of a day, the leap day of 2000, and 2100, which has none, so
    // March 1 is its day 60. For -1 the division into days must round down: rounding toward zero
    // would give 1970-01-01.
    for (const Case& c :
         {Case{0, "1970-01-01"}, Case{86399, "1970-01-01"}, Case{951782400, "2000-02-29"},
          Case{1799020800, "2027-01-04"}, Case{4107542400, "2100-03-01"}, Case{-1, "1969-12-31"},
          Case{253402300799, "9999-12-31"}})
        EXPECT_EQ(isoDate(c.seconds), c.date) << c.seconds;
}

TEST(ReportHtml, HouseTableThenEachRoomOnAPageOfItsOwn) {
    const Worksheet worksheet = worksheetFor({"3"});
    const Worksheet overflow = worksheetFor({"1E37", "", "", "", "", "", "", "", "", "1E38"});
    // The checks below need a room whose run stopped before its results, so make sure these large
    // numbers really ended it in an error.
    ASSERT_EQ(overflow.end.kind, EndKind::Error);
    // One finished room, one whose run stopped on an error, and one that never ran and so has no
    // worksheet, only a message.
    const std::vector<ReportRoom> rooms{
        {"Kitchen", "house.csv line 2", &worksheet, "done", {}},
        {"", "house.csv line 3", &overflow, "error", "Overflow"},
        {"Bad", "house.csv line 4", nullptr, "error", "doorWidth \"x\" is not one number"}};
    const std::string html = reportHtml(
        {"1.0", "2027-01-04", "https://example.test/"}, rooms,
        ReportHouse{
            worksheet.estimate.totalBtuPerHour, worksheet.tonnage, worksheet.kilowatts, 2, 1, {}});
    EXPECT_NE(html.find("<caption>The house: 3 rooms (2 computed, 1 failed)</caption>"),
              std::string::npos);
    // A room with an empty name is headed by its position in the list, counted from 1.
    EXPECT_NE(html.find("<h2>Room 2</h2>"), std::string::npos);
    EXPECT_NE(html.find("<p>Not estimated: doorWidth &quot;x&quot; is not one number</p>"),
              std::string::npos);
    EXPECT_NE(html.find("<th scope=\"row\">House</th><td class=\"n\">900</td>"), std::string::npos);
    // The sibling selector starts a new page before each room section that follows the house
    // table.
    EXPECT_NE(html.find("section.house~section.room{break-before:page}"), std::string::npos);
    // An unfinished room shows no results, and its link ends where the run did.
    EXPECT_EQ(html.find("TONNAGE SIZE = 0"), std::string::npos);
    EXPECT_NE(html.find("Made by brisalven 1.0 on 2027-01-04."), std::string::npos);
}

}  // namespace
}  // namespace brisalven
