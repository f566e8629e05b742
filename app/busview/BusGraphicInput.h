// Keys, mouse and dragging on a bus view's graphic: the canvas's keys (focus,
// scrolling, stepping from station to station, the station commands), the
// pictures' keys and presses, the right click on the empty canvas and the
// pictures' drag data.
#pragma once

#include <cstdint>

class BusViewHost;
struct KeyStroke;
struct BusViewParts;
class QMimeData;

class BusGraphicInput {
 public:
  BusGraphicInput(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  void InnerProfibusFrame_KeyDown(const KeyStroke& Key);
  void InnerProfibusFrame_KeyUp(const KeyStroke& Key);
  void NodeGlyph_KeyUp(int16_t Index, const KeyStroke& Key);
  void NodeGlyph_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
  void InnerProfibusFrame_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
  void NodeGlyph_OLEStartDrag(int16_t Index, QMimeData* Data, int* AllowedEffects);
  int16_t GetNextDeviceIndex(int16_t Direction);

 private:
  // Whether the canvas offers Paste: the view has its master, and a bus view
  // holds a station marked by cut or copy.
  bool PasteOffered() const;
  BusViewParts& view_;
  BusViewHost& host_;
};
