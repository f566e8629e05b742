// The mouse, keyboard and focus of the module list and of the module catalog
// beside it: which row the user works on, the module's properties dialog or
// monitor on a double click or Enter, the popup with the items that fit the
// row and the mode, the clipboard keys, and the lock against editing the
// modules of a station that is not modular. It also turns the lists' widget
// events into these handlers.
#pragma once

#include <QPoint>
#include <QPointer>

#include <cstdint>

class BusViewHost;
struct BusViewParts;
struct KeyStroke;
class QObject;

class ModuleListEvents {
 public:
  ModuleListEvents(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}
  ~ModuleListEvents();

  // Hooks the lists' widget events; once, while the view is built.
  void Connect();

  // `row` counts from 1. Mouse positions are twips of the list; Button 1 is
  // the left, 2 the right button; Shift the key state (1 Shift, 2 Ctrl, 4 Alt).
  void SlaveModuleListView_ItemClick(int row);
  void SlaveModuleListView_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
  void SlaveModuleListView_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
  void SlaveModuleListView_DblClick();
  void SlaveModuleListView_KeyDown(const KeyStroke& Key);
  void SlaveModuleListView_KeyUp(const KeyStroke& Key);
  void SlaveModuleListView_LostFocus();
  // Starts the drag of the row under `pressAt` (viewport pixels of the list).
  void StartDrag(QPoint pressAt);

 private:
  BusViewParts& view_;
  BusViewHost& host_;
  QPointer<QObject> filter_;
};
