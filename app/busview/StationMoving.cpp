#include "busview/StationMoving.h"

#include <QAction>

#include "busview/BusViewForm.h"

namespace {

// A picture dragged past the frame's right or bottom edge is put this far
// inside it.
constexpr float kInsideFrame = 1000;
// The bus runs at least this far beyond a drop line.
constexpr float kBusOverhang = 300;

}  // namespace

void StationMoving::MovePicture(int16_t Index, int16_t Button, float X, float Y) {
  if (view_.MenuOptionArrangeIconEverOn->isChecked() || Button != 1) return;
  // A press on the picture's very edge records 0: no move follows.
  if (view_.GlyphMouseDownY == 0 || view_.GlyphMouseDownX == 0) return;
  StationPicture* picture = host_.Picture(Index);
  if (picture == nullptr) return;
  TwipsBox& box = picture->box;
  const TwipsBox& frame = view_.ProfibusFrame;

  // Single precision, as the positions are kept.
  const float left = static_cast<float>(box.Left()) + X - static_cast<float>(view_.GlyphMouseDownX);
  const float frameRight = static_cast<float>(frame.Left() + frame.Width());
  const float newLeft = left < 0 ? 0.0F : left > frameRight ? frameRight - kInsideFrame : left;
  const float top = static_cast<float>(box.Top()) + Y - view_.GlyphMouseDownY;
  const float frameBottom = static_cast<float>(frame.Top() + frame.Height());
  const float newTop = top < 0 ? 0.0F : top > frameBottom ? frameBottom - kInsideFrame : top;
  box.Move(static_cast<int>(newLeft), static_cast<int>(newTop));

  BusLine* bus = host_.ProfibusLine(view_.MasterIndex);
  BusLine* own = host_.ProfibusLine(Index);
  const float centre = static_cast<float>(box.Left()) + static_cast<float>(box.Width()) / 2.0F;
  if (Index != view_.MasterIndex) {
    if (own != nullptr) {
      own->X1 = centre;
      own->X2 = own->X1;
      if (bus != nullptr) own->Y1 = bus->Y1;
      own->Y2 = box.Top();
    }
    // The bus grows to the right under a slave moved near or past its end;
    // it is never shortened.
    if (bus != nullptr && centre + kBusOverhang > bus->X2) bus->X2 = centre + kBusOverhang;
  } else if (bus != nullptr) {
    bus->X1 = centre;
    bus->Y1 = static_cast<float>(box.Top()) + static_cast<float>(box.Height()) / 2.0F;
    bus->Y2 = bus->Y1;
    double right = bus->X2;
    for (int i = 2; i <= view_.PicIndex; ++i) {
      if (!host_.PictureInUse(i)) continue;
      BusLine* drop = host_.ProfibusLine(i);
      if (drop == nullptr) continue;
      if (drop->X1 > right) right = drop->X1 + kBusOverhang;
      drop->Y1 = bus->Y1;
    }
    if (right > bus->X2) bus->X2 = right;
  }
  host_.UpdateLines();
}
