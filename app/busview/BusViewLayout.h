// The layout of a bus view: the graphic, splitter, lists and scroll bars
// fitted to the window's size.
#pragma once

#include "busview/BusViewHost.h"

class BusViewLayout {
 public:
  BusViewLayout(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  void Form_Resize();
  // True when the event was the splitter's and has been taken.
  bool eventFilter(QObject* watched, QEvent* event);
  void Splitbar1_MouseDown(int Button, float Y);
  void Splitbar1_MouseUp(int Button, float Y);
  void HScroll1_Change();
  void VScroll1_Change();
  void ArrangeScrollBars();
  void MoveInnerProfibusFrameToSlave(int32_t index);

 private:
  void FollowSplitter();
  void FitToWindow();
  // The right end and the bottom of the stations' pictures and lines on the
  // canvas.
  int DrawingRight() const;
  int DrawingBottom() const;
  // The canvas at least as high as the frame, and no higher where all that
  // is drawn on it is in view.
  void FitCanvasHeight();

  BusViewParts& view_;
  BusViewHost& host_;
};
