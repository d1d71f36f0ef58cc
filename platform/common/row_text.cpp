#include "platform/common/row_text.h"

#include "platform/common/cp437.h"

namespace brisalven {

std::string rowText(const ScreenRow& row, int first, int end, bool trimmed) {
    if (trimmed) {
        // Code 0 shows as a space.
        while (end > first && (row[end - 2].code == ' ' || row[end - 2].code == 0)) --end;
    }
    std::string text;
    for (int column = first; column < end; ++column) text += cp437Utf8(row[column - 1].code);
    return text;
}

}  // namespace brisalven
