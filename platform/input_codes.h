#pragma once
// Key codes, shift bits and button bits of the input events that plug-ins
// and box events are given, from Qt's keys, modifiers and buttons.
#include <Qt>

namespace rf {
// Key code of the platform for a Qt key (letters and digits as their upper
// case character, arrows 37..40, function keys 112.., Delete 46...); 0 when
// the key has none.
int KeyCodeOf(int qtKey);
// Shift bits: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftBitsOf(Qt::KeyboardModifiers m);
// Button bits: 1 left, 2 right, 4 middle.
int ButtonBitsOf(Qt::MouseButtons b);
// Adds a wheel turn (eighths of a degree) to `rest` and takes out the whole
// notches of 120 in it: their number, negative towards the user. Fine-grained
// wheels add up to whole notches this way.
int WheelNotches(int &rest, int delta);
}
