// The layout of a bus view: the graphic, splitter, lists and scroll bars
// fitted to the window's size.
#pragma once

#include "busview/BusViewForm.h"

class BusViewLayout {
 public:
  explicit BusViewLayout(BusViewForm& view) : view_(view) {}

  void resizeEvent(QResizeEvent* event);
  void Form_Resize();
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

  BusViewForm& view_;
};
