/*
 * Builds the cooling-load report as one string of HTML with its style inline, and supplies the
 * helpers for its link and date. The page grows by appending: reportHtml writes the head, then the
 * house table if there is a house, then one section per room with its worksheet. Nothing is
 * calculated here; the figures come ready in the rooms, their worksheets and the house. Texts held
 * by the rooms, the house and the context pass through html() on their way in. House rows and room
 * sections are tied by a room's place in the span, counted from 1, so both loops must number
 * alike.
 */
#include "estimator/report_html.h"

#include <cstddef>
#include <cstdint>

#include "estimator/text_formats.h"
#include "estimator/visible_text.h"

namespace brisalven {

namespace {

// Upper case, as encodeURIComponent writes its escapes.
constexpr char HexDigits[] = "0123456789ABCDEF";

// Writes exactly `digits` digits, highest first, padding with zeros and dropping higher bits that
// do not fit. For 0x2C and 2 digits the shifts are 4 and 0, giving 2C.
void appendHex(std::string& out, char32_t code, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += HexDigits[(code >> shift) & 0xF];
}

// Text of a file or a typed line as HTML text or an attribute's value: shown as a terminal
// shows it (visibleText: no control, no reordering of what is printed beside it), then the
// markup characters as references, so that a name cannot break the document.
void appendHtmlText(std::string& out, std::string_view text) {
    for (const char c : visibleText(text)) {
        switch (c) {
            // The loop reads the source and not the output, so the ampersands that the references
            // themselves bring in are not escaped a second time.
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            // Bytes of multi-byte UTF-8 characters are all 0x80 or above, match no case and pass
            // through unchanged.
            default:
                out += c;
        }
    }
}

std::string html(std::string_view text) {
    std::string out;
    appendHtmlText(out, text);
    return out;
}

// Laid out for a screen of any width and for paper: A4 and Letter alike (the narrower A4
// sets the width, the shorter Letter the height), the house on the first page, each room on
// a page of its own.
constexpr std::string_view Style =
    "body{font-family:'DejaVu Sans',Arial,sans-serif;margin:1.5rem auto;max-width:52rem;"
    "padding:0 1rem;color:#111;background:#fff;line-height:1.4}"
    "h1{font-size:1.5rem;margin:0 0 .25rem}h2{font-size:1.2rem;margin:1.5rem 0 .5rem}"
    "table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}"
    "caption{text-align:left;font-weight:bold;padding:.25rem 0}"
    "th,td{padding:.15rem .4rem;border-bottom:1px solid #ccc;vertical-align:top}"
    "th{text-align:left}td.n,th.n{text-align:right}"
    "tr.heading th{background:#eee;border-bottom:1px solid #999}"
    "tr.sum td,tr.sum th,tfoot td,tfoot th{font-weight:bold}"
    "td.choice{padding-left:1.5rem}"
    ".typed{word-break:break-all}"
    ".results{font-size:1.1rem;font-weight:bold}"
    // A phone, or 400% zoom: the tables fit the width, the items' long words broken where
    // they must be, so that the page never scrolls sideways.
    "@media (max-width:40rem){body{margin:1rem auto;padding:0 .5rem}"
    "table{font-size:.8rem}th,td{padding:.1rem .2rem}"
    ".typed,table.worksheet td:first-child,table.worksheet tbody th{word-break:normal;"
    "overflow-wrap:anywhere}}"
    "@media (max-width:22rem){table{font-size:.7rem}th,td{padding:.1rem .15rem}}"
    "@media print{@page{size:auto;margin:12mm}"
    "body{margin:0;max-width:none;padding:0;font-size:8pt;line-height:1.15}"
    "h1{font-size:13pt}h2{font-size:11pt;margin:0 0 2pt}p{margin:2pt 0}"
    ".results{font-size:9pt}th,td{padding:0 3pt;border-bottom-width:.5pt}"
    "section.house~section.room{break-before:page}"
    "table{break-inside:auto}tr{break-inside:avoid}"
    "a{color:#000}a::after{content:none}}";

// `number` counts from 1 and must be the one appendRoom gets for the same room, since the link
// here points at the id written there. An unnamed room gets the same substitute name as its
// section heading has in a house.
void appendRoomRow(std::string& out, const ReportRoom& room, std::size_t number) {
    out += "<tr><th scope=\"row\"><a href=\"#room-";
    out += decimalText(static_cast<int>(number));
    out += "\">";
    out += room.name.empty() ? "Room " + decimalText(static_cast<int>(number)) : html(room.name);
    out += "</a></th>";
    for (int column = 0; column < 3; ++column) {
        out += "<td class=\"n\">";
        // The null test must come first, as a room may have no worksheet. Without a finished run
        // the three cells stay empty but are still written, so that the status keeps its column.
        if (room.worksheet != nullptr && room.worksheet->end.kind == EndKind::Done) {
            const Worksheet& w = *room.worksheet;
            out += printedNumber(column == 0   ? w.estimate.totalBtuPerHour
                                 : column == 1 ? w.tonnage
                                               : w.kilowatts);
        }
        out += "</td>";
    }
    out += "<td>";
    out += html(room.status);
    if (!room.message.empty()) {
        out += ": ";
        out += html(room.message);
    }
    out += "</td></tr>\n";
}

void appendHouse(std::string& out, std::span<const ReportRoom> rooms, const ReportHouse& house) {
    out += "<section class=\"house\"><table class=\"house\">\n<caption>The house: ";
    out += decimalText(static_cast<int>(rooms.size()));
    out += rooms.size() == 1 ? " room (" : " rooms (";
    out += decimalText(static_cast<int>(house.computed));
    out += " computed, ";
    out += decimalText(static_cast<int>(house.failed));
    out +=
        " failed)</caption>\n<thead><tr><th scope=\"col\">Room</th><th scope=\"col\" "
        "class=\"n\">B.T.U. "
        "per hour</th><th scope=\"col\" class=\"n\">Tons</th><th scope=\"col\" "
        "class=\"n\">Kilowatts</th><th scope=\"col\">Status</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < rooms.size(); ++i) appendRoomRow(out, rooms[i], i + 1);
    out += "</tbody>\n<tfoot><tr><th scope=\"row\">House</th>";
    // The order follows the column headings. The zero from value_or only fills the list when there
    // is no total; it is not printed, because the test in the loop leaves the cell empty.
    for (const Single value :
         {house.totalBtuPerHour.value_or(Single{}), house.tonnage, house.kilowatts}) {
        out += "<td class=\"n\">";
        // The total decides for all three cells: without it, tons and kilowatts stay blank too.
        if (house.totalBtuPerHour) out += printedNumber(value);
        out += "</td>";
    }
    out += "<td>total";
    if (!house.message.empty()) {
        out += ": ";
        out += html(house.message);
    }
    out += "</td></tr></tfoot>\n</table></section>\n";
}

void appendWorksheet(std::string& out, const Worksheet& w) {
    out +=
        "<table class=\"worksheet\">\n<caption>How the estimate was made (numbers as the "
        "program prints them; gains in B.T.U. per hour)</caption>\n<thead><tr><th "
        "scope=\"col\">Item</th><th scope=\"col\" class=\"n\">Typed</th><th scope=\"col\" "
        "class=\"n\">Read as</th><th scope=\"col\" class=\"n\">Factor</th><th scope=\"col\" "
        "class=\"n\">Gain</th></tr></thead>\n<tbody>\n";
    // Each row must fill five columns: a heading spans all five, a sum spans four and adds its
    // gain, and the other kinds write five separate cells.
    for (const WorksheetRow& row : w.rows) {
        if (row.kind == RowKind::Heading) {
            out += "<tr class=\"heading\"><th scope=\"rowgroup\" colspan=\"5\">";
            out += html(row.words);
            out += "</th></tr>\n";
            continue;
        }
        out += row.kind == RowKind::Sum      ? "<tr class=\"sum\"><td colspan=\"4\">"
               : row.kind == RowKind::Choice ? "<tr><td class=\"choice\">"
                                             : "<tr><td>";
        out += html(row.words);
        out += "</td>";
        if (row.kind != RowKind::Sum) {
            out += "<td class=\"n typed\">";
            // `answer` holds an index into the worksheet's answers, not the answer itself. A row
            // without one gets two empty cells.
            if (row.answer) out += html(typedShown(w.answers[*row.answer].typed));
            out += "</td><td class=\"n\">";
            if (row.answer) out += printedNumber(w.answers[*row.answer].value);
            out += "</td><td class=\"n\">";
            // Three outcomes: None prints a word, Absent leaves the cell empty, and otherwise the
            // number is printed.
            if (row.factorShown == FactorShown::None) {
                out += "none";
            } else if (row.factorShown != FactorShown::Absent) {
                out += printedNumber(row.factor);
            }
            out += "</td>";
        }
        out += "<td class=\"n\">";
        // A gain of zero is printed, while a missing one leaves the cell empty.
        if (row.value) out += printedNumber(*row.value);
        out += "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n<p class=\"end\">";
    out += html(endLine(w.end));
    if (w.end.kind != EndKind::Done) {
        out += ". ";
        out += endNote(w.end.kind);
    }
    out += "</p>\n";
}

void appendRoom(std::string& out, const ReportContext& context, const ReportRoom& room,
                std::size_t number, bool inHouse) {
    out += "<section class=\"room\" id=\"room-";
    out += decimalText(static_cast<int>(number));
    out += "\">\n<h2>";
    if (!room.name.empty()) {
        out += html(room.name);
    } else {
        out += inHouse ? "Room " + decimalText(static_cast<int>(number)) : "The room";
    }
    out += "</h2>\n";
    if (!room.source.empty()) {
        out += "<p>";
        out += html(room.source);
        out += "</p>\n";
    }
    // With a worksheet the message gets its own paragraph; without one it becomes the reason in
    // the branch below, so it appears once either way.
    if (room.worksheet != nullptr && !room.message.empty()) {
        out += "<p>";
        out += html(room.message);
        out += "</p>\n";
    }
    // Closes the section itself before returning, because everything further down dereferences the
    // worksheet.
    if (room.worksheet == nullptr) {
        out += "<p>Not estimated: ";
        out += html(room.message);
        out += "</p>\n</section>\n";
        return;
    }
    const Worksheet& w = *room.worksheet;
    // Only a finished run shows results; a run that ended otherwise still gets its worksheet, with
    // the end line saying how it ended.
    if (w.end.kind == EndKind::Done) {
        out += "<p class=\"results\">TOTAL B.T.U. PER HOUR ARE ";
        out += printedNumber(w.estimate.totalBtuPerHour);
        out += "<br/>TONNAGE SIZE = ";
        out += printedNumber(w.tonnage);
        out += "<br/>Kilowatts (total / 3410): ";
        out += printedNumber(w.kilowatts);
        out += "</p>\n";
    }
    appendWorksheet(out, w);
    if (!context.linkBase.empty()) {
        out += "<p><a href=\"";
        // Escaped as a whole after it is built, since the link can contain a bare ampersand before
        // its end mark and stands in an attribute.
        out += html(resultLink(context.linkBase, w));
        out += "\">The result link: the run again in the page</a></p>\n";
    }
    out += "</section>\n";
}

// encodeURIComponent's rule: letters, digits and -_.!~*'() stand as they are, every other
// byte of the UTF-8 text as %HH.
void appendUriComponent(std::string& out, std::string_view text) {
    constexpr std::string_view Unreserved = "-_.!~*'()";
    for (const char c : text) {
        // Unsigned, so that bytes from 0x80 up count as 128 to 255. A character of two bytes
        // becomes two escapes: C3 A9 gives %C3%A9.
        const auto byte = static_cast<std::uint8_t>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || Unreserved.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            appendHex(out, byte, 2);
        }
    }
}

}  // namespace

// Replaces any fragment of the base with the typed lines. Answers 12 and 1,5 give #lines=12,1%2C5,
// with the closing comma included.
std::string resultLink(std::string_view base, const Worksheet& worksheet) {
    std::string link(base.substr(0, base.find('#')));
    link += "#lines=";
    for (const WorksheetAnswer& answer : worksheet.answers) {
        appendUriComponent(link, answer.typed);
        // A comma ends each line instead of separating two, so one empty line (a lone comma)
        // differs from no lines at all. Commas inside an answer are already escaped as %2C.
        link += ',';
    }
    if (worksheet.end.kind == EndKind::Break) link += "&end=break";
    return link;
}

bool isLinkBase(std::string_view url) {
    const auto startsWithFolded = [&](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            char c = url[i];
            // Folds only the URL's ASCII letters, so the schemes passed in must be lower case.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != scheme[i]) return false;
        }
        return true;
    };
    if (!startsWithFolded("http://") && !startsWithFolded("https://")) return false;
    for (const char c : url)
        if (static_cast<std::uint8_t>(c) <= ' ' || c == 0x7F || c == '"' || c == '<' || c == '>')
            return false;
    return true;
}

// Gives the UTC date as YYYY-MM-DD. Second 0 gives 1970-01-01.
std::string isoDate(long long secondsSinceEpoch) {
    // Days to the civil date (the proleptic Gregorian calendar), after Howard Hinnant's
    // days_from_civil inverse.
    long long days = secondsSinceEpoch / 86400;
    // Division truncates toward zero, so a time before 1970 within a day must step back: -1 second
    // gives day 0, corrected to -1, which is 1969-12-31.
    if (secondsSinceEpoch % 86400 < 0) --days;
    // Counts days from 0000-03-01 instead, so that a leap day falls at the end of the counted
    // year. Second 0 becomes day 719468.
    days += 719468;
    // An era is 400 years or 146097 days; the subtraction makes the division round down for
    // negative days. Day 719468 lies in era 4, at day 135080 of it.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. For day 135080: (135080 - 92 + 3 - 0) / 365
    // = 369.
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, and five months from March span 153 days. Day 306 of the year
    // gives index 10, January, and day 1.
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // January and February close a year counted from March, so they belong to the next civil year:
    // 369 + 1600 + 1 = 1970.
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const auto twoDigits = [](long long n) {
        return (n < 10 ? "0" : "") + decimalText(static_cast<int>(n));
    };
    std::string yearText = decimalText(static_cast<int>(year));
    while (yearText.size() < 4) yearText.insert(yearText.begin(), '0');
    return yearText + "-" + twoDigits(month) + "-" + twoDigits(day);
}

std::string reportHtml(const ReportContext& context, std::span<const ReportRoom> rooms,
                       const std::optional<ReportHouse>& house) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
        "<meta name=\"generator\" content=\"brisalven ";
    out += html(context.version);
    out += "\"/>\n<title>";
    if (house) {
        out += "Cooling-load report: a house of ";
        out += decimalText(static_cast<int>(rooms.size()));
        out += rooms.size() == 1 ? " room" : " rooms";
    } else {
        out += "Cooling-load report";
        // Only a report of a single named room without a house carries the name in its title.
        if (rooms.size() == 1 && !rooms[0].name.empty()) {
            out += ": ";
            out += html(rooms[0].name);
        }
    }
    out += "</title>\n<style>";
    out += Style;
    out += "</style>\n</head>\n<body>\n<header><h1>Cooling-load report</h1>\n<p>Made by brisalven ";
    out += html(context.version);
    out += " on ";
    out += html(context.date);
    out += ".</p></header>\n<main>\n";
    // The house must precede the rooms as their sibling: the print style breaks the page before a
    // room section only when a house section comes earlier.
    if (house) appendHouse(out, rooms, *house);
    for (std::size_t i = 0; i < rooms.size(); ++i)
        appendRoom(out, context, rooms[i], i + 1, house.has_value());
    out += "</main>\n</body>\n</html>\n";
    return out;
}

}  // namespace brisalven
