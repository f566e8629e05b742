// The catalog panel of the main window: its label, picture, collapse handle
// and splitter.
#pragma once

#include "catalog/TreLLANCatalog.h"

class CatalogPanel {
 public:
  explicit CatalogPanel(TreLLANCatalog& catalog) : catalog_(catalog) {}

  int PanelWidthTwips() const;
  void SetPanelWidth(int twips);
  void GSDPicture_GotFocus();
  void GSDLabel_Click();
  void GSDSplit_MouseDown();
  void GSDSplit_MouseUp();
  void GSDSplit_MouseMove(int xTwips);

 private:
  TreLLANCatalog& catalog_;
};
