// Moving a station picture with the mouse: the picture jumps by the distance
// the left button was dragged, stays inside the bus frame, and its bus lines
// follow. Only while the icons are not arranged automatically.
#pragma once

#include <cstdint>

class BusViewHost;
struct BusViewParts;

class StationMoving {
 public:
  StationMoving(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // The release of a button over picture `Index` at X, Y (twips inside the
  // picture, as the press was recorded).
  void MovePicture(int16_t Index, int16_t Button, float X, float Y);

 private:
  BusViewParts& view_;
  BusViewHost& host_;
};
