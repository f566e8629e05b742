// The catalog panel: the collapse handle, the splitter bar and hiding the bus
// views' module catalogs when the panel takes the focus.
#include "catalog/CatalogPanel.h"

#include <QLabel>
#include <QSplitter>

#include "catalog/CatalogRules.h"
#include "catalog/TreLLANCatalog.h"
#include "mainwindow/TreLLAN.h"
#include "services/Conversions.h"

int CatalogPanel::PanelWidthTwips() const {
  if (state_.main == nullptr) return 0;
  if (state_.splitter != nullptr) return PixelsToTwips(state_.splitter->sizes().value(0));
  return PixelsToTwips(state_.main->GSDPicture->width());
}

void CatalogPanel::SetPanelWidth(int twips) {
  if (state_.main == nullptr) return;
  const int pixels = TwipsToPixels(twips);
  if (state_.splitter == nullptr) {
    state_.main->GSDPicture->setFixedWidth(pixels);
    return;
  }
  QList<int> sizes = state_.splitter->sizes();
  int total = 0;
  for (int size : sizes) total += size;
  if (sizes.size() < 2 || total <= 0) {
    // Not laid out yet: the splitter takes the sizes as wishes.
    state_.splitter->setSizes({pixels, TwipsToPixels(15000) - pixels});
    return;
  }
  sizes[1] = std::max(0, total - pixels);
  sizes[0] = pixels;
  state_.splitter->setSizes(sizes);
}

int CatalogPanel::InnerWidthTwips() const {
  if (state_.main == nullptr) return 0;
  return PixelsToTwips(state_.main->GSDPicture->contentsRect().width());
}

void CatalogPanel::PlaceHandle(int leftTwips) {
  handleLeftTwips_ = leftTwips;
  PanelResized();
}

void CatalogPanel::PanelResized() {
  if (state_.main == nullptr || state_.GSDLabel == nullptr) return;
  const int inner = InnerWidthTwips();
  // A panel narrowed by the window keeps its handle inside.
  const int left = std::max(0, std::min(handleLeftTwips_, inner - kHandleSizeTwips));
  state_.GSDLabel->setGeometry(TwipsToPixels(left), TwipsToPixels(60), TwipsToPixels(kHandleSizeTwips),
                               TwipsToPixels(kHandleSizeTwips));
  state_.GSDLabel->raise();
  // The folder label spans the panel from the tree's left to its right; its
  // text ends a little before the handle.
  if (QLabel* path = state_.main->lblGSDPath) {
    const int labelRight = inner - (kTreeNarrowerTwips - kTreeLeftTwips);
    path->setContentsMargins(0, 0, TwipsToPixels(std::max(0, labelRight - left + 30)), 0);
  }
}

void CatalogPanel::GSDPicture_GotFocus() {
  if (TreLLAN* main = TreLLAN::Instance()) main->HideModuleCatalogs();
}

void CatalogPanel::GSDLabel_Click() {
  if (state_.GSDLabel == nullptr) return;
  if (state_.GSDLabel->text() == QLatin1String("<<")) {
    SetPanelWidth(kPanelCollapsedTwips);
    state_.GSDLabel->setText(QStringLiteral(">>"));
    PlaceHandle(kHandleCollapsedLeftTwips);
  } else {
    SetPanelWidth(kPanelExpandedTwips);
    state_.GSDLabel->setText(QStringLiteral("<<"));
    PlaceHandle(kHandleExpandedLeftTwips);
  }
  GSDPicture_GotFocus();
}

void CatalogPanel::GSDSplit_MouseDown() {
  state_.GSDSplitMoving = 1;
}

void CatalogPanel::GSDSplit_MouseUp() {
  state_.GSDSplitMoving = 0;
}

void CatalogPanel::GSDSplit_MouseMove(int xTwips) {
  if (state_.GSDSplitMoving != 1 || state_.main == nullptr) return;
  const SplitterResult result =
      SplitterDragWidth(PanelWidthTwips(), xTwips, PixelsToTwips(state_.main->frameGeometry().width()));
  SetPanelWidth(result.width);
  if (result.collapsed && state_.GSDLabel != nullptr) state_.GSDLabel->setText(QStringLiteral(">>"));
  // After a drag the handle sits at the panel's inner right edge.
  PlaceHandle(InnerWidthTwips() - kHandleSizeTwips);
}
