// The mouse wheel on the grids of a dialog: a hooked window gets every wheel
// turn over it as a call of its MouseWheel, which scrolls its focused grid by
// one row through ScrollFlexGridByWheel. The grids of a hooked window do not
// scroll on their own, so one notch is always one row.
#pragma once

#include <cstdint>

class QTableView;
class QWheelEvent;
class QWidget;

// Required of every window that hooks itself.
class MouseWheelTarget {
 public:
  virtual ~MouseWheelTarget() = default;
  // MouseKeys: key-state flags (1 left, 2 right, 4 Shift, 8 Ctrl, 0x10 middle
  // button); Rotation: signed wheel distance, 120 per notch, positive when the
  // wheel turns away from the user; Xpos, Ypos: cursor on the screen.
  virtual void MouseWheel(int32_t MouseKeys, int32_t Rotation, int32_t Xpos, int32_t Ypos) = 0;
};

struct WheelFields {
  int32_t MouseKeys = 0;
  int32_t Rotation = 0;
  int32_t Xpos = 0;
  int32_t Ypos = 0;
};
WheelFields WheelFieldsOf(const QWheelEvent& event);

// Starts and ends the delivery for one window; each window is hooked on its
// own, and unhooking a window that was never hooked changes nothing.
void HookMouseWheel(QWidget* window);
void UnhookMouseWheel(QWidget* window);
bool IsMouseWheelHooked(const QWidget* window);

// The grid's new top row (row 0 is the fixed header row, `rows` counts it):
// one row up when the wheel turns away from the user, else one row down,
// kept within 1 and rows - 1.
int32_t WheelTopRow(int32_t topRow, int32_t rows, int32_t rotation);

// Scrolls the grid by one row. The grid's column headers are its fixed row 0,
// so its first data row is row 1. Only Rotation is used.
void ScrollFlexGridByWheel(QTableView* grid, int32_t MouseKeys, int32_t Rotation, int32_t Xpos, int32_t Ypos);

// The grid's first shown data row (1-based), or 0 when it shows none.
int32_t FlexGridTopRow(const QTableView* grid);
