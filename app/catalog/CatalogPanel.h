// The catalog panel of the main window: its label, picture, collapse handle
// and splitter.
#pragma once

#include "catalog/CatalogState.h"

#include "catalog/CatalogRules.h"
#include "catalog/TreLLANCatalog.h"

class CatalogPanel {
 public:
  explicit CatalogPanel(CatalogState& state) : state_(state) {}

  int PanelWidthTwips() const;
  void SetPanelWidth(int twips);
  void GSDPicture_GotFocus();
  void GSDLabel_Click();
  void GSDSplit_MouseDown();
  void GSDSplit_MouseUp();
  void GSDSplit_MouseMove(int xTwips);
  // Keeps the handle where the last collapse, expand or drag put it, inside
  // the panel, and the folder label's text clear of it.
  void PanelResized();

 private:
  int InnerWidthTwips() const;
  void PlaceHandle(int leftTwips);

  CatalogState& state_;
  int handleLeftTwips_ = kHandleExpandedLeftTwips;
};
