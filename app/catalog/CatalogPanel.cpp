// The catalog panel: the collapse handle, the splitter bar and hiding the bus
// views' module catalogs when the panel takes the focus.
#include <QLabel>
#include <QSplitter>

#include "catalog/CatalogRules.h"
#include "catalog/TreLLANCatalog.h"
#include "mainwindow/TreLLAN.h"
#include "services/Conversions.h"

int TreLLANCatalog::PanelWidthTwips() const {
  if (main_ == nullptr) return 0;
  if (splitter_ != nullptr) return PixelsToTwips(splitter_->sizes().value(0));
  return PixelsToTwips(main_->GSDPicture->width());
}

void TreLLANCatalog::SetPanelWidth(int twips) {
  if (main_ == nullptr) return;
  const int pixels = TwipsToPixels(twips);
  if (splitter_ == nullptr) {
    main_->GSDPicture->setFixedWidth(pixels);
    return;
  }
  QList<int> sizes = splitter_->sizes();
  int total = 0;
  for (int size : sizes) total += size;
  if (sizes.size() < 2 || total <= 0) {
    // Not laid out yet: the splitter takes the sizes as wishes.
    splitter_->setSizes({pixels, TwipsToPixels(15000) - pixels});
    return;
  }
  sizes[1] = std::max(0, total - pixels);
  sizes[0] = pixels;
  splitter_->setSizes(sizes);
}

void TreLLANCatalog::GSDPicture_GotFocus() {
  if (TreLLAN* main = TreLLAN::Instance()) main->HideModuleCatalogs();
}

void TreLLANCatalog::GSDLabel_Click() {
  if (GSDLabel == nullptr) return;
  if (GSDLabel->text() == QLatin1String("<<")) {
    SetPanelWidth(kPanelCollapsedTwips);
    GSDLabel->setText(QStringLiteral(">>"));
  } else {
    SetPanelWidth(kPanelExpandedTwips);
    GSDLabel->setText(QStringLiteral("<<"));
  }
  GSDPicture_GotFocus();
}

void TreLLANCatalog::GSDSplit_MouseDown() {
  GSDSplitMoving = 1;
}

void TreLLANCatalog::GSDSplit_MouseUp() {
  GSDSplitMoving = 0;
}

void TreLLANCatalog::GSDSplit_MouseMove(int xTwips) {
  if (GSDSplitMoving != 1 || main_ == nullptr) return;
  const SplitterResult result =
      SplitterDragWidth(PanelWidthTwips(), xTwips, PixelsToTwips(main_->frameGeometry().width()));
  SetPanelWidth(result.width);
  if (result.collapsed && GSDLabel != nullptr) GSDLabel->setText(QStringLiteral(">>"));
}
