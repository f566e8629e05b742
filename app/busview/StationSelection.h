// Selecting stations on a bus view: the selected picture's colour, the
// engine's current slave, clicks and the double click that opens a station's
// properties.
#pragma once

#include <QStringList>

#include "busview/BusViewHost.h"

class StationSelection {
 public:
  StationSelection(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  void ActiveNodeGlyph(int16_t Index);
  void ShowOthersUnselected(int index);
  void NodeGlyph_GotFocus(int16_t Index);
  void NodeGlyph_Click(int index);
  void NodeGlyph_DblClick(int index);
  void Timer_DblClick_Timer();
  // The selected slave's name and catalog path shown again, after the
  // catalog's captions have changed with the language.
  void ShowSlaveLabelsAgain();
  // The name and path labels sized to their texts within their room, after
  // a text, a caption in front or the panel's width has changed.
  void FitSlaveLabels();

 private:
  // The catalog path label from the path fields of the slave shown.
  void ShowCatalogPath();

  BusViewParts& view_;
  BusViewHost& host_;
  // The catalog path of the slave shown as the engine gave it, split at "@".
  QStringList pathFields_;
};
