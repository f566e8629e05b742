// Mouse and keyboard values in the form the station picture's signals carry them.
#pragma once

#include <Qt>

class QKeyEvent;

namespace nodeglyph {

// The platform's virtual-key code of a key event (Enter 13, Delete 46, Left 37, A..Z 65..90, ...); 0 when the key
// has none.
int virtualKeyCode(const QKeyEvent& event);

// Shift 1, Ctrl 2, Alt 4, summed.
int shiftMask(Qt::KeyboardModifiers modifiers);

// Left 1, right 2, middle 4, summed.
int buttonMask(Qt::MouseButtons buttons);

}  // namespace nodeglyph
