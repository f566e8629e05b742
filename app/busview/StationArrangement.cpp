// Arranging the station pictures: the master at the top left with the bus
// line running right from it, the slaves in two staggered rows below in
// ascending order of their addresses, each hanging from the bus line by its
// drop line; then the canvas is sized and the scroll bars fitted.
#include "busview/StationArrangement.h"

#include <QApplication>

#include "NodeGlyph.h"
#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "project/ProjectWorkflow.h"
#include "services/Conversions.h"

namespace {

constexpr int kMasterLeft = 100;
constexpr int kMasterTop = 100;
constexpr int kLineUnderPicture = 30;
constexpr int kShortestBusEnd = 300;
constexpr int kBusOverhang = 550;
constexpr int kSlaveOrigin = 500;
constexpr int kSlaveStep = 660;
constexpr int kUpperRowTop = 1200;
constexpr int kLowerRowTop = 2300;
constexpr int kEndMargin = 300;
constexpr uint32_t kHiddenLineColor = 0x80000005;  // the canvas's own colour
constexpr uint32_t kLineColor = 0x000000;

}  // namespace

void StationArrangement::ArrangeIcons(int16_t StartIndex) {
  // Painting is frozen and the canvas takes no input until the whole
  // arrangement is in place, so it appears in one repaint.
  host_.Window().setUpdatesEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  view_.InnerProfibusFrameWidget->setEnabled(false);

  for (int i = 1; i <= view_.PicIndex; ++i) {
    if (BusLine* line = host_.PictureInUse(i) ? host_.ProfibusLine(i) : nullptr) line->BorderColor = kHiddenLineColor;
  }

  int masterIndex = 0;
  for (int i = 1; i <= view_.PicIndex && masterIndex == 0; ++i) {
    BusLine* line = host_.PictureInUse(i) ? host_.ProfibusLine(i) : nullptr;
    StationPicture* picture = host_.Picture(i);
    if (line == nullptr || picture == nullptr || line->Tag.kind != LineTag::Kind::Master) continue;
    TwipsBox& box = picture->box;
    box.Move(kMasterLeft, kMasterTop);
    line->X1 = box.Left() + box.Width() - kLineUnderPicture;
    line->X2 = box.Left() + box.Width() + kShortestBusEnd;
    line->Y1 = line->Y2 = box.Top() + box.Height() / 2.0;
    view_.LineX1 = line->X1;
    view_.LineX2 = line->X2;
    view_.LineY1 = line->Y1;
    view_.LineY2 = line->Y2;
    masterIndex = i;
  }

  int lowestBottom = 0;
  if (masterIndex != 0) {
    BusLine* bus = host_.ProfibusLine(masterIndex);
    QStringList ranked = GetPBAdressesSorted(view_.pbNo);
    if (ranked.size() > 1) {
      ranked.removeIf([this](const QString& a) { return LeadingNumber(a) == view_.MasterBusAddr; });
    }
    if (StartIndex >= 1) {
      for (int i = StartIndex; i <= view_.PicIndex; ++i) {
        BusLine* line = host_.PictureInUse(i) ? host_.ProfibusLine(i) : nullptr;
        StationPicture* picture = host_.Picture(i);
        if (line == nullptr || picture == nullptr || line->Tag.kind != LineTag::Kind::Slave) continue;
        // A slave the engine does not list keeps its place.
        const qsizetype k = ranked.indexOf(QString::number(line->Tag.address));
        if (k < 0) continue;
        const int rank = static_cast<int>(k) + 1;
        line->BorderColor = kHiddenLineColor;
        TwipsBox& box = picture->box;
        box.Move(kSlaveOrigin + kSlaveStep * rank, rank % 2 == 0 ? kLowerRowTop : kUpperRowTop);
        line->X1 = line->X2 = kSlaveOrigin + kSlaveStep * rank + box.Width() / 2.0;
        line->Y1 = bus->Y1;
        line->Y2 = box.Top() + kLineUnderPicture;
        if (line->X2 > bus->X2) bus->X2 = line->X2 + kBusOverhang;
        view_.LineX2 = bus->X2;
        lowestBottom = std::max(lowestBottom, box.Top() + box.Height());
      }
    }
    // Without a master nothing was placed and the end point stays as it was:
    // repeated calls do not widen the canvas.
    view_.LineX2 += kEndMargin;
  }

  const int frameWidth = view_.ProfibusFrame.Width();
  view_.InnerProfibusFrame.SetWidth(view_.LineX2 >= frameWidth ? static_cast<int>(view_.LineX2) + kEndMargin
                                                               : frameWidth);
  for (int i = 1; i <= view_.PicIndex; ++i) {
    if (BusLine* line = host_.PictureInUse(i) ? host_.ProfibusLine(i) : nullptr) line->BorderColor = kLineColor;
  }
  view_.InnerProfibusFrame.SetHeight(lowestBottom);

  host_.Window().setUpdatesEnabled(true);
  QApplication::restoreOverrideCursor();
  view_.InnerProfibusFrameWidget->setEnabled(true);
  host_.UpdateLines();

  view_.HScrollPending = true;
  view_.VScrollPending = true;
  view_.ScrollCornerPlaced = false;
  host_.ArrangeScrollBars();
}

void StationArrangement::ProfibusPicPopUpArrangeIcons_Click() {
  ArrangeIcons(2);
  view_.InnerProfibusFrameWidget->setFocus();
}
