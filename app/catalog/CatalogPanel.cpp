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
  if (catalog_.main_ == nullptr) return 0;
  if (catalog_.splitter_ != nullptr) return PixelsToTwips(catalog_.splitter_->sizes().value(0));
  return PixelsToTwips(catalog_.main_->GSDPicture->width());
}

void CatalogPanel::SetPanelWidth(int twips) {
  if (catalog_.main_ == nullptr) return;
  const int pixels = TwipsToPixels(twips);
  if (catalog_.splitter_ == nullptr) {
    catalog_.main_->GSDPicture->setFixedWidth(pixels);
    return;
  }
  QList<int> sizes = catalog_.splitter_->sizes();
  int total = 0;
  for (int size : sizes) total += size;
  if (sizes.size() < 2 || total <= 0) {
    // Not laid out yet: the splitter takes the sizes as wishes.
    catalog_.splitter_->setSizes({pixels, TwipsToPixels(15000) - pixels});
    return;
  }
  sizes[1] = std::max(0, total - pixels);
  sizes[0] = pixels;
  catalog_.splitter_->setSizes(sizes);
}

int CatalogPanel::InnerWidthTwips() const {
  if (catalog_.main_ == nullptr) return 0;
  return PixelsToTwips(catalog_.main_->GSDPicture->contentsRect().width());
}

void CatalogPanel::PlaceHandle(int leftTwips) {
  handleLeftTwips_ = leftTwips;
  PanelResized();
}

void CatalogPanel::PanelResized() {
  if (catalog_.main_ == nullptr || catalog_.GSDLabel == nullptr) return;
  const int inner = InnerWidthTwips();
  // A panel narrowed by the window keeps its handle inside.
  const int left = std::max(0, std::min(handleLeftTwips_, inner - kHandleSizeTwips));
  catalog_.GSDLabel->setGeometry(TwipsToPixels(left), TwipsToPixels(60), TwipsToPixels(kHandleSizeTwips),
                                 TwipsToPixels(kHandleSizeTwips));
  catalog_.GSDLabel->raise();
  // The folder label spans the panel from the tree's left to its right; its
  // text ends a little before the handle.
  if (QLabel* path = catalog_.main_->lblGSDPath) {
    const int labelRight = inner - (kTreeNarrowerTwips - kTreeLeftTwips);
    path->setContentsMargins(0, 0, TwipsToPixels(std::max(0, labelRight - left + 30)), 0);
  }
}

void CatalogPanel::GSDPicture_GotFocus() {
  if (TreLLAN* main = TreLLAN::Instance()) main->HideModuleCatalogs();
}

void CatalogPanel::GSDLabel_Click() {
  if (catalog_.GSDLabel == nullptr) return;
  if (catalog_.GSDLabel->text() == QLatin1String("<<")) {
    SetPanelWidth(kPanelCollapsedTwips);
    catalog_.GSDLabel->setText(QStringLiteral(">>"));
    PlaceHandle(kHandleCollapsedLeftTwips);
  } else {
    SetPanelWidth(kPanelExpandedTwips);
    catalog_.GSDLabel->setText(QStringLiteral("<<"));
    PlaceHandle(kHandleExpandedLeftTwips);
  }
  GSDPicture_GotFocus();
}

void CatalogPanel::GSDSplit_MouseDown() {
  catalog_.GSDSplitMoving = 1;
}

void CatalogPanel::GSDSplit_MouseUp() {
  catalog_.GSDSplitMoving = 0;
}

void CatalogPanel::GSDSplit_MouseMove(int xTwips) {
  if (catalog_.GSDSplitMoving != 1 || catalog_.main_ == nullptr) return;
  const SplitterResult result =
      SplitterDragWidth(PanelWidthTwips(), xTwips, PixelsToTwips(catalog_.main_->frameGeometry().width()));
  SetPanelWidth(result.width);
  if (result.collapsed && catalog_.GSDLabel != nullptr) catalog_.GSDLabel->setText(QStringLiteral(">>"));
  // After a drag the handle sits at the panel's inner right edge.
  PlaceHandle(InnerWidthTwips() - kHandleSizeTwips);
}
