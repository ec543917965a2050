/*
 * Turns Qt's buttons, modifiers and keys into plain integers through independent functions without
 * state of their own; the remainder of a wheel turn lives with the caller.
 */
#include "platform/input_codes.h"

namespace rf {

int ButtonBitsOf(Qt::MouseButtons b)
{
    // Bits add up, so left with middle gives 5; other buttons are dropped.
    int v = 0;
    if (b & Qt::LeftButton)
        v |= 1;
    if (b & Qt::RightButton)
        v |= 2;
    if (b & Qt::MiddleButton)
        v |= 4;
    return v;
}

int ShiftBitsOf(Qt::KeyboardModifiers m)
{
    int v = 0;
    if (m & Qt::ShiftModifier)
        v |= 1;
    if (m & Qt::ControlModifier)
        v |= 2;
    if (m & Qt::AltModifier)
        v |= 4;
    return v;
}

int WheelNotches(int &rest, int delta)
{
    // The caller must pass the same `rest` each time: 100 left over plus 50 makes 150, so one
    // notch, and 30 stays.
    rest += delta;
    const int notches = rest / 120;  // towards zero: what is left keeps its sign
    rest -= notches * 120;
    return notches;
}

int KeyCodeOf(int k)
{
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return k;  // same codes as the characters
    // Relies on Qt numbering F1 to F24 consecutively: F5 gives 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab, though the key is the same.
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Punctuation, such as the comma, ends here too.
    default: return 0;
    }
}

} // namespace rf
