#pragma once

#include <Qt>

// The numbers that mouse and key events carry to their handlers: buttons 1 left, 2 right,
// 4 middle; shift 1, control 2, alt 4; key codes of the platform's virtual keys.
namespace input {

enum VirtualKey : short {
    vbKeyBack = 8,
    vbKeyTab = 9,
    vbKeyReturn = 13,
    vbKeyShift = 16,
    vbKeyControl = 17,
    vbKeyMenu = 18,
    vbKeyEscape = 27,
    vbKeySpace = 32,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
};

short mouseButtonsOf(Qt::MouseButtons buttons);
short shiftOf(Qt::KeyboardModifiers modifiers);
// 0 for a key without a virtual key code.
short virtualKeyOf(int qtKey);

} // namespace input
