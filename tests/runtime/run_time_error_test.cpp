/*
 * Checks the wording for run-time error codes and the fatal message that adds the place of the
 * error.
 */
#include "runtime/run_time_error.h"

#include <gtest/gtest.h>

#include "runtime/run_end.h"

namespace brisalven {
namespace {

TEST(ErrorMessages, KnownAndUnknownCodes) {
    EXPECT_EQ(errorMessage(5), "Illegal function call");
    EXPECT_EQ(errorMessage(6), "Overflow");
    EXPECT_EQ(errorMessage(11), "Division by zero");
    // Codes without a wording of their own share this one, at both ends of the byte range and
    // between known codes.
    EXPECT_EQ(errorMessage(0), "Unprintable error");
    EXPECT_EQ(errorMessage(7), "Unprintable error");
    EXPECT_EQ(errorMessage(255), "Unprintable error");
}

TEST(FatalErrorText, PlaceInUpperCaseHexWithLeadingZeros) {
    // Both halves of the place are padded to four digits.
    EXPECT_EQ(fatalErrorText({6, {0x11, 0x1}}), "Overflow at address 0011:0001");
    EXPECT_EQ(fatalErrorText({11, {0xABCD, 0xEF}}), "Division by zero at address ABCD:00EF");
    EXPECT_EQ(fatalErrorText({1, {0, 0}}), "Unprintable error at address 0000:0000");
}

}  // namespace
}  // namespace brisalven
