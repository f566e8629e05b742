#include "GlyphColor.h"

namespace nodeglyph {
namespace {

constexpr quint32 kSystemColorFlag = 0x80000000u;

QColor systemColor(quint32 index, const QPalette& palette) {
  // The nearest palette role for each system colour index.
  switch (index) {
    case 0:  // scroll bar
      return palette.color(QPalette::Button);
    case 1:   // desktop: the selection mark of a station picture
    case 2:   // active caption
    case 13:  // highlight
    case 27:  // active caption gradient
    case 29:  // menu highlight
      return palette.color(QPalette::Active, QPalette::Highlight);
    case 3:   // inactive caption
    case 12:  // application workspace
    case 28:  // inactive caption gradient
      return palette.color(QPalette::Mid);
    case 4:   // menu
    case 10:  // active border
    case 11:  // inactive border
    case 30:  // menu bar
      return palette.color(QPalette::Window);
    case 5:  // window background
      return palette.color(QPalette::Base);
    case 6:   // window frame
    case 21:  // 3D dark shadow
      return palette.color(QPalette::Shadow);
    case 7:  // menu text
      return palette.color(QPalette::WindowText);
    case 8:   // window text
    case 19:  // inactive caption text
      return palette.color(QPalette::Text);
    case 9:   // caption text
    case 14:  // highlighted text
      return palette.color(QPalette::Active, QPalette::HighlightedText);
    case 15:  // button face
      return palette.color(QPalette::Button);
    case 16:  // button shadow
      return palette.color(QPalette::Dark);
    case 17:  // grey text
      return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:  // button text
      return palette.color(QPalette::ButtonText);
    case 20:  // button highlight
      return palette.color(QPalette::Light);
    case 22:  // 3D light
      return palette.color(QPalette::Midlight);
    case 23:  // tool-tip text
      return palette.color(QPalette::ToolTipText);
    case 24:  // tool-tip background
      return palette.color(QPalette::ToolTipBase);
    case 26:  // hot-tracked item
      return palette.color(QPalette::Link);
    default:
      return QColor(Qt::black);
  }
}

}  // namespace

QColor glyphColor(quint32 oleColor, const QPalette& palette) {
  if (oleColor & kSystemColorFlag) return systemColor(oleColor & 0xFFu, palette);
  return QColor(int(oleColor & 0xFFu), int((oleColor >> 8) & 0xFFu), int((oleColor >> 16) & 0xFFu));
}

}  // namespace nodeglyph
