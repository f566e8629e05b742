// Layout of a bus view on every size change, the splitter between the bus
// frame and the list panel, and the scrolling of the canvas inside the frame.
//
// Qt's scroll bars take int ranges, so one scroll unit is one twip whatever
// the canvas's size: a canvas wider than 32767 twips scrolls like any other.
#include "busview/BusViewLayout.h"

#include <QEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/StationSelection.h"
#include "services/Conversions.h"

namespace {

// Fields of a layout record; a field that is missing counts as 0, one that
// cannot be read leaves its property alone (nullopt).
std::optional<double> RecordField(const QString& record, int n) {
  const QStringList fields = record.split(QLatin1Char('/'));
  if (n >= fields.size()) return 0.0;
  return ParseNumber(fields[n]);
}

int Round(double value) {
  return static_cast<int>(RoundHalfEven(value));
}

}  // namespace

void BusViewLayout::Form_Resize() {
  // A view that was never named stays out of sight.
  if (!host_.IsSetUp()) {
    if (host_.Window().windowState() != Qt::WindowNoState) host_.Window().setWindowState(Qt::WindowNoState);
    host_.Window().hide();
    return;
  }
  QWidget* frame = qobject_cast<QMdiSubWindow*>(host_.Window().parentWidget());
  const Qt::WindowStates state = frame ? frame->windowState() : host_.Window().windowState();
  if (state.testFlag(Qt::WindowMinimized)) return;
  if (view_.inResize) return;
  view_.inResize = true;
  if (view_.SplitterMoved)
    FollowSplitter();
  else
    FitToWindow();
  view_.inResize = false;
}

// The splitter was dragged: the frame above and the list panel below it
// share the window's height anew.
void BusViewLayout::FollowSplitter() {
  TwipsBox& F = view_.ProfibusFrame;
  TwipsBox& S = view_.Splitbar1;
  TwipsBox& P = view_.picListViewCollection;
  TwipsBox& M = view_.MasterListViewBox;
  TwipsBox& L = view_.SlaveModuleListViewBox;
  TwipsBox& H = view_.HScroll1Box;
  TwipsBox& V = view_.VScroll1Box;
  TwipsBox& B = view_.StatusBar1Box;

  const int d = S.Top() - F.Top();
  F.SetHeight(d > 0 ? d : 10);
  FitCanvasHeight();
  H.SetTop(F.Top() + F.Height() - H.Height());
  V.SetHeight(F.Height());
  view_.Text1Box.Move(V.Left(), H.Top());
  P.SetTop(S.Top() + S.Height());
  const double panel = P.Height() - view_.SplitterDelta;
  P.SetHeight(panel > 0 ? Round(panel) : 100);
  const int list = P.Height() - 80 - M.Top();
  M.SetHeight(list > 0 ? list : 80);
  L.SetHeight(M.Height());
  B.SetTop(P.Top() + P.Height());
  B.Set(0, host_.ScaleHeight() - B.Height(), host_.ScaleWidth(), B.Height());
  view_.SplitterMoved = false;
  view_.HScrollPending = true;
  view_.VScrollPending = true;
  view_.ScrollCornerPlaced = false;
  ArrangeScrollBars();
  view_.ProfibusFrameWidget->update();
}

int BusViewLayout::DrawingRight() const {
  double right = 0;
  for (int i = 1; i <= view_.PicIndex; ++i) {
    if (!host_.PictureInUse(i)) continue;
    if (const StationPicture* picture = host_.Picture(i))
      right = std::max(right, double(picture->box.Left() + picture->box.Width()));
    if (const BusLine* line = host_.ProfibusLine(i)) right = std::max({right, line->X1, line->X2});
  }
  return static_cast<int>(std::ceil(right));
}

int BusViewLayout::DrawingBottom() const {
  double bottom = 0;
  for (int i = 1; i <= view_.PicIndex; ++i) {
    if (!host_.PictureInUse(i)) continue;
    if (const StationPicture* picture = host_.Picture(i))
      bottom = std::max(bottom, double(picture->box.Top() + picture->box.Height()));
    if (const BusLine* line = host_.ProfibusLine(i)) bottom = std::max({bottom, line->Y1, line->Y2});
  }
  return static_cast<int>(std::ceil(bottom));
}

void BusViewLayout::FitCanvasHeight() {
  TwipsBox& F = view_.ProfibusFrame;
  TwipsBox& C = view_.InnerProfibusFrame;
  if (C.Height() < F.Height()) {
    C.SetHeight(F.Height());
    return;
  }
  // A canvas made higher while the frame was higher (a project opened from
  // the command line is arranged before the window has its size, a new view
  // starts at the design's size) gives up its overhang once every station
  // and line is in view above a horizontal bar: no bar with nothing to
  // scroll.
  const int room = F.Height() - (C.Width() > F.Width() ? view_.HScroll1Box.Height() : 0);
  if (C.Height() == F.Height() || DrawingBottom() > room) return;
  C.Set(C.Left(), 0, C.Width(), F.Height());
  // The canvas is back at its top already; the keys stay where they are.
  const QSignalBlocker quiet(view_.VScroll1);
  view_.VScroll1->setValue(0);
  view_.VScrollPending = true;
}

// The window's size changed: everything keeps its proportions.
void BusViewLayout::FitToWindow() {
  TwipsBox& F = view_.ProfibusFrame;
  TwipsBox& C = view_.InnerProfibusFrame;
  TwipsBox& S = view_.Splitbar1;
  TwipsBox& P = view_.picListViewCollection;
  TwipsBox& M = view_.MasterListViewBox;
  TwipsBox& L = view_.SlaveModuleListViewBox;
  TwipsBox& H = view_.HScroll1Box;
  TwipsBox& V = view_.VScroll1Box;
  TwipsBox& B = view_.StatusBar1Box;
  // N1: the minimum size is the frame's minimum-size hint (set when the view
  // is first shown in the main window).
  const int W = host_.ScaleWidth();
  const int Hh = host_.ScaleHeight();
  if (!view_.Splitbar1Tag.isEmpty()) {
    if (const auto f = RecordField(view_.Splitbar1Tag, 0)) S.SetTop(Round(Hh * *f));
  }
  if (!view_.ProfibusFrameTag.isEmpty()) {
    if (const auto f = RecordField(view_.ProfibusFrameTag, 0)) F.SetLeft(Round(W * *f));
    if (const auto f = RecordField(view_.ProfibusFrameTag, 2)) F.SetWidth(Round(W * *f));
    F.SetTop(0);
    view_.HScrollPending = true;
    view_.VScrollPending = true;
    view_.ScrollCornerPlaced = false;
  }
  F.SetHeight(S.Top() - F.Top());
  S.Set(F.Left(), S.Top(), F.Width(), S.Height());
  P.Set(F.Left(), S.Top() + S.Height(), F.Width(), P.Height());
  const int panel = Hh - B.Height() - F.Height() - 80;
  P.SetHeight(panel > 0 ? panel : 100);
  B.Set(0, Hh - B.Height(), W, B.Height());
  H.Set(H.Left(), F.Top() + F.Height() - H.Height(), F.Width(), H.Height());
  V.Set(F.Left() + F.Width() - V.Width(), V.Top(), V.Width(), F.Height());
  view_.Text1Box.Move(V.Left(), H.Top());
  const int list = P.Height() - 80 - M.Top();
  M.SetHeight(list > 0 ? list : 80);
  M.SetWidth(P.Width() - 80 - M.Left());
  L.Set(L.Left(), L.Top(), M.Width(), M.Height());
  view_.ProgressBarMMBox.SetTop(M.Top() + M.Height() + 120 + P.Top());
  if (C.Width() < F.Width()) {
    C.Set(0, 0, F.Width(), C.Height());
    view_.HScroll1->setValue(0);
  } else if (C.Width() > F.Width() && DrawingRight() <= F.Width()) {
    // A canvas widened while the window was narrower (a project opened from
    // the command line is arranged before the window has its size) gives up
    // its overhang once every station and line fits.
    C.Set(0, 0, F.Width(), C.Height());
    view_.HScroll1->setValue(0);
    view_.HScrollPending = true;
  }
  if (C.Height() < F.Height()) {
    C.Set(0, 0, C.Width(), F.Height());
    view_.HScroll1->setValue(0);
  }
  FitCanvasHeight();
  ArrangeScrollBars();
  view_.ProfibusFrameWidget->update();
  HScroll1_Change();
  // The catalog path's room follows the panel's width.
  host_.Selection().FitSlaveLabels();
}

// ---------------------------------------------------------------- splitter

bool BusViewLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_.Splitbar1.Widget()) {
    const auto button = [](const QMouseEvent* e) {
      switch (e->button()) {
        case Qt::LeftButton:
          return 1;
        case Qt::RightButton:
          return 2;
        case Qt::MiddleButton:
          return 4;
        default:
          return 0;
      }
    };
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      Splitbar1_MouseDown(button(e), static_cast<float>(e->position().y() * kTwipsPerPixel));
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* e = static_cast<QMouseEvent*>(event);
      Splitbar1_MouseUp(button(e), static_cast<float>(e->position().y() * kTwipsPerPixel));
      return true;
    }
  }
  return false;
}

void BusViewLayout::Splitbar1_MouseDown(int Button, float Y) {
  view_.SplitterDelta = Button == 1 ? Y : 0.0F;
}

void BusViewLayout::Splitbar1_MouseUp(int Button, float Y) {
  (void)Button;
  TwipsBox& S = view_.Splitbar1;
  view_.SplitterDelta = Y - view_.SplitterDelta;
  const auto fraction = ParseNumber(view_.Splitbar1Tag);
  const double reference = fraction && *fraction != 0 ? S.Top() / *fraction : 0;
  const double t = S.Top() + view_.SplitterDelta;
  if (t < 0) {
    S.SetTop(100);
  } else if (host_.OuterHeight() - 700 < t) {
    S.SetTop(host_.ScaleHeight() - view_.StatusBar1Box.Height() - 100);
  } else {
    S.SetTop(Round(t));
  }
  if (reference != 0) view_.Splitbar1Tag = QString::number(S.Top() / reference, 'g', 15);
  view_.SplitterMoved = true;
  Form_Resize();
}

// ---------------------------------------------------------------- scrolling

void BusViewLayout::HScroll1_Change() {
  view_.InnerProfibusFrame.SetLeft(-view_.HScroll1->value());
  view_.InnerProfibusFrameWidget->setFocus();
}

void BusViewLayout::VScroll1_Change() {
  view_.InnerProfibusFrame.SetTop(-view_.VScroll1->value());
  view_.InnerProfibusFrameWidget->setFocus();
}

void BusViewLayout::ArrangeScrollBars() {
  TwipsBox& F = view_.ProfibusFrame;
  TwipsBox& C = view_.InnerProfibusFrame;
  TwipsBox& H = view_.HScroll1Box;
  TwipsBox& V = view_.VScroll1Box;
  TwipsBox& T = view_.Text1Box;

  const int dW = C.Width() - F.Width();
  const int dH = C.Height() - F.Height();
  if (view_.HScrollPending) {
    // An overhang narrower than the vertical bar gives no horizontal range.
    view_.HScroll1->setMaximum(dW - V.Width() < 0 ? 0 : dW);
  }
  const int hMax = view_.HScroll1->maximum();
  view_.HScroll1->setSingleStep(hMax / 10 > 0 ? hMax / 10 : 1);
  view_.HScroll1->setPageStep(hMax / 5 > 0 ? hMax / 5 : 1);

  if (view_.VScrollPending) {
    view_.VScroll1->setMaximum(dH > 0 ? dH : 0);
  } else {
    view_.VScroll1->setMaximum(dH - H.Height() >= 0 ? dH - H.Height() : 0);
  }
  const int vMax = view_.VScroll1->maximum();
  view_.VScroll1->setSingleStep(vMax / 200 > 0 ? vMax / 10 : 1);
  view_.VScroll1->setPageStep(vMax / 20 > 0 ? vMax / 5 : 1);

  if (C.Width() <= F.Width()) {
    C.SetWidth(F.Width());
    H.SetVisible(false);
    T.SetVisible(false);
  }
  if (C.Height() <= F.Height()) {
    C.SetHeight(F.Height());
    V.SetVisible(false);
    T.SetVisible(false);
  }
  if (C.Width() > F.Width() && view_.HScrollPending) {
    H.Set(0, F.Height() - H.Height(), F.Width(), H.Height());
    if (C.Height() - H.Height() > 0) C.SetHeight(C.Height() - H.Height());
    H.SetVisible(true);
    view_.HScroll1->raise();
    view_.HScrollPending = false;
  }
  if (C.Height() > F.Height() && view_.VScrollPending) {
    V.Set(F.Width() - V.Width(), 0, V.Width(), F.Height());
    V.SetVisible(true);
    view_.VScroll1->raise();
    view_.VScrollPending = false;
  }
  if (H.Visible() && V.Visible() && !view_.ScrollCornerPlaced) {
    V.SetHeight(V.Height() - H.Height() > 0 ? V.Height() - H.Height() : 10);
    T.Move(H.Left() + H.Width(), V.Top() + V.Height());
    T.SetVisible(true);
    view_.Text1->raise();
    view_.ScrollCornerPlaced = true;
  }
}

void BusViewLayout::MoveInnerProfibusFrameToSlave(int32_t index) {
  const int hMax = view_.HScroll1->maximum();
  if (hMax == 0) return;
  TwipsBox& F = view_.ProfibusFrame;
  TwipsBox& C = view_.InnerProfibusFrame;
  const StationPicture* picture = host_.Picture(index);
  if (picture == nullptr) {
    C.SetLeft(0);
    view_.HScroll1->setValue(0);
    return;
  }
  const TwipsBox& G = picture->box;
  int x = G.Left() + G.Width() / 2 - F.Width() / 2;
  if (x > 0) {
    if (C.Width() - x < F.Width()) {
      x = C.Width() - F.Width();
      view_.HScroll1->setValue(hMax);
    } else {
      view_.HScroll1->setValue(Round((G.Left() + G.Width() / 2.0) / C.Width() * hMax));
    }
    C.SetLeft(-x);
  } else {
    C.SetLeft(0);
    view_.HScroll1->setValue(0);
  }
}
