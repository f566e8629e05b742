// Mouse and keyboard values in the form the station picture's signals carry them. Hosts use the same values for
// their own widgets around the pictures, so that a key means the same number wherever it arrives.
#pragma once

#include <Qt>

#include "NodeGlyphExport.h"

class QKeyEvent;

namespace nodeglyph {

// The platform's virtual-key code of a key event (Enter 13, Delete 46, Left 37, A..Z 65..90, ...); 0 when the key
// has none.
NODEGLYPH_EXPORT int virtualKeyCode(const QKeyEvent& event);

// Shift 1, Ctrl 2, Alt 4, summed.
NODEGLYPH_EXPORT int shiftMask(Qt::KeyboardModifiers modifiers);

// Left 1, right 2, middle 4, summed.
NODEGLYPH_EXPORT int buttonMask(Qt::MouseButtons buttons);

}  // namespace nodeglyph
