// The one place where a colour of the design becomes a QColor.
#pragma once

#include <QColor>
#include <QPalette>

namespace nodeglyph {

// 0x00BBGGRR is a fixed colour; 0x800000NN is system colour NN, taken from `palette` so that the picture follows
// the desktop's colour scheme. An unknown system colour is black.
QColor glyphColor(quint32 oleColor, const QPalette& palette);

}  // namespace nodeglyph
