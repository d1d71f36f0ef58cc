#pragma once

#include <cstdint>

#include "console/host.h"

namespace brisalven {

// The PC keyboard's character codes and scan codes, named once for the editor, the screen,
// every host and the tests.

// Character codes: the keys that type a control code, and the screen's control characters.
inline constexpr std::uint8_t CtrlPageDownCode = 1;
inline constexpr std::uint8_t CtrlLeftCode = 2;
inline constexpr std::uint8_t BreakCode = 3;  // Ctrl+C, and the end of the input
inline constexpr std::uint8_t CtrlEndCode = 5;
inline constexpr std::uint8_t CtrlRightCode = 6;
inline constexpr std::uint8_t BellCode = 7;
inline constexpr std::uint8_t BackspaceCode = 8;
inline constexpr std::uint8_t TabCode = 9;
inline constexpr std::uint8_t LineFeedCode = 10;
inline constexpr std::uint8_t HomeCode = 11;
inline constexpr std::uint8_t FormFeedCode = 12;  // also Ctrl+Home
inline constexpr std::uint8_t EnterCode = 13;     // the carriage return
inline constexpr std::uint8_t EndCode = 14;
inline constexpr std::uint8_t InsertCode = 18;
inline constexpr std::uint8_t EscCode = 27;
inline constexpr std::uint8_t CursorRightCode = 28;
inline constexpr std::uint8_t CursorLeftCode = 29;
inline constexpr std::uint8_t CursorUpCode = 30;
inline constexpr std::uint8_t CursorDownCode = 31;
inline constexpr std::uint8_t DeleteCode = 127;

// Scan codes of the extended keys (character code 0).
inline constexpr std::uint8_t ShiftTabScanCode = 0x0F;
inline constexpr std::uint8_t AltQScanCode = 0x10;  // the letter rows from Q, A and Z on
inline constexpr std::uint8_t EnterScanCode = 0x1C;
inline constexpr std::uint8_t AltXScanCode = 0x2D;
inline constexpr std::uint8_t F1ScanCode = 0x3B;  // F1 to F10 in order
inline constexpr std::uint8_t HomeScanCode = 0x47;
inline constexpr std::uint8_t UpScanCode = 0x48;
inline constexpr std::uint8_t PageUpScanCode = 0x49;
inline constexpr std::uint8_t LeftScanCode = 0x4B;
inline constexpr std::uint8_t RightScanCode = 0x4D;
inline constexpr std::uint8_t EndScanCode = 0x4F;
inline constexpr std::uint8_t DownScanCode = 0x50;
inline constexpr std::uint8_t PageDownScanCode = 0x51;
inline constexpr std::uint8_t InsertScanCode = 0x52;
inline constexpr std::uint8_t DeleteScanCode = 0x53;
inline constexpr std::uint8_t CtrlLeftScanCode = 0x73;
inline constexpr std::uint8_t CtrlRightScanCode = 0x74;
inline constexpr std::uint8_t CtrlEndScanCode = 0x75;
inline constexpr std::uint8_t CtrlPageDownScanCode = 0x76;
inline constexpr std::uint8_t CtrlHomeScanCode = 0x77;
inline constexpr std::uint8_t Alt1ScanCode = 0x78;  // Alt+1 to Alt+9 in order
inline constexpr std::uint8_t Alt0ScanCode = 0x81;
inline constexpr std::uint8_t F11ScanCode = 0x85;
inline constexpr std::uint8_t F12ScanCode = 0x86;
// Of no key the line editor knows: a typed character code page 437 lacks, or an extended key
// the PC keyboard has no code for here.
inline constexpr std::uint8_t UnknownScanCode = 0xFF;

constexpr Key characterKey(std::uint8_t code) {
    return Key{code, 0};
}

constexpr Key extendedKey(std::uint8_t scanCode) {
    return Key{0, scanCode};
}

}  // namespace brisalven
