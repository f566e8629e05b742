#include "online/ScanTableEditing.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include "mainwindow/TreLLAN.h"
#include "online/NetworkScan.h"
#include "online/ScanMatching.h"

namespace {

constexpr int kKeyF5 = 116;
constexpr int kKeyEnter = 13;
constexpr int kKeySeparator = 108;
constexpr int kKeyEscape = 27;

}  // namespace

void ScanTableEditing::HideLists() {
  for (QComboBox* list : {scan_.ComboForModule, scan_.ComboForGSD}) {
    list->hidePopup();
    list->hide();
  }
}

bool ScanTableEditing::CurrentCellIsBlue() const {
  return scan_.CellColor(scan_.CurrentRow(), scan_.CurrentColumn()) == NetworkScan::kBlue;
}

void ScanTableEditing::MSFlexGridNetworkScan_MouseDown(int row, int column) {
  HideLists();
  if (row <= 0) {
    scan_.EnableButtons(true);
    return;
  }
  scan_.SetCurrentCell(row, column);

  if (column == NetworkScan::ColMark) {
    if (scan_.Mark(row) == ScanMark::Selected)
      scan_.SetMark(row, ScanMark::Unselected, NetworkScan::kDarkRed);
    else if (scan_.Mark(row) == ScanMark::Unselected)
      scan_.SetMark(row, ScanMark::Selected, NetworkScan::kGreen);
  }

  // Only a slave's own address can be changed online.
  const QString state = scan_.CellText(row, NetworkScan::ColState);
  const bool master = state == scan_.strMasterInConfig_ || state == scan_.strMasterNotInConfig_;
  scan_.cmdAddress->setEnabled(column == NetworkScan::ColAddress && !master &&
                               !scan_.CellText(row, NetworkScan::ColAddress).isEmpty());

  if (column == NetworkScan::ColModule && CurrentCellIsBlue())
    OpenModuleList();
  else
    scan_.EnableButtons(true);

  if (column != NetworkScan::ColGsd) return;
  if (!scan_.strNoGSDFound_.isEmpty() && scan_.CellText(row, NetworkScan::ColGsd) == scan_.strNoGSDFound_) {
    if (TreLLAN* main = TreLLAN::Instance()) main->ToolsInstallNewGSD_Click(0, QString());
    const QString ident = scan_.CellText(row, NetworkScan::ColIdent);
    bool ok = false;
    const uint32_t number = ident.mid(ident.indexOf(QLatin1Char('x')) + 1).toUInt(&ok, 16);
    if (ok) scan_.ScanSelectedDevice(QString(), row, static_cast<int32_t>(number));
  } else if (CurrentCellIsBlue()) {
    OpenGsdList();
  }
}

void ScanTableEditing::MSFlexGridNetworkScan_KeyDown(int KeyCode, int Shift) {
  (void)Shift;
  if (KeyCode == kKeyF5) scan_.cmdRescan_Click();
}

void ScanTableEditing::SizeCombo(QComboBox* list) {
  QTableWidget* grid = scan_.MSFlexGridNetworkScan;
  QFont font = list->font();
  font.setPointSizeF(grid->font().pointSizeF());
  list->setFont(font);
  const QModelIndex index = grid->model()->index(scan_.CurrentRow() - 1, scan_.CurrentColumn());
  const QRect cell = grid->visualRect(index);
  const QPoint topLeft = grid->viewport()->mapTo(&scan_, cell.topLeft());
  // A cell cut off at the table's right edge gets a list that ends there.
  const int right = grid->viewport()->mapTo(&scan_, QPoint(grid->viewport()->width(), 0)).x();
  const int width = std::min(cell.width(), right - topLeft.x());
  list->setGeometry(topLeft.x(), topLeft.y(), std::max(width, 1), list->sizeHint().height());
}

void ScanTableEditing::ShowList(QComboBox* list) {
  list->show();
  list->raise();
  scan_.EnableButtons(false);
  list->setFocus(Qt::OtherFocusReason);
  list->showPopup();
}

void ScanTableEditing::OpenModuleList() {
  QComboBox* list = scan_.ComboForModule;
  SizeCombo(list);
  const QString shown = scan_.CellText(scan_.CurrentRow(), scan_.CurrentColumn());
  const auto record = std::find_if(scan_.CfgModuleTable.begin(), scan_.CfgModuleTable.end(),
                                   [&](const NetworkScan::CfgModuleRecord& r) { return r.Names.contains(shown); });
  if (record == scan_.CfgModuleTable.end() || record->Names.size() < 2) {
    scan_.EnableButtons(true);
    return;
  }
  list->clear();
  list->addItems(record->Names);
  list->setCurrentIndex(static_cast<int>(record->Names.indexOf(shown)));
  ShowList(list);
}

void ScanTableEditing::OpenGsdList() {
  QComboBox* list = scan_.ComboForGSD;
  SizeCombo(list);
  const int row = scan_.CurrentRow();
  const auto record = std::find_if(scan_.GsdChoices.begin(), scan_.GsdChoices.end(),
                                   [row](const NetworkScan::GsdChoiceRecord& r) { return r.Row == row; });
  if (record == scan_.GsdChoices.end()) {
    scan_.EnableButtons(true);
    return;
  }
  list->clear();
  list->addItems(record->Files);
  list->setCurrentIndex(static_cast<int>(record->Files.indexOf(scan_.CellText(row, NetworkScan::ColGsd))));
  ShowList(list);
}

void ScanTableEditing::ComboForModule_Click() {
  if (!scan_.ComboForModule->isVisible() || scan_.CurrentColumn() != NetworkScan::ColModule) return;
  const int row = scan_.CurrentRow();
  scan_.SetCellColor(row, NetworkScan::ColModule, NetworkScan::kBlue);
  scan_.SetCell(row, NetworkScan::ColModule, scan_.ComboForModule->currentText());
  ComboForModule_KeyDown(kKeyEnter);
}

void ScanTableEditing::ComboForGSD_Click() {
  if (!scan_.ComboForGSD->isVisible() || scan_.CurrentColumn() != NetworkScan::ColGsd) return;
  const int row = scan_.CurrentRow();
  scan_.SetCellColor(row, NetworkScan::ColGsd, NetworkScan::kBlue);
  scan_.SetCell(row, NetworkScan::ColGsd, scan_.ComboForGSD->currentText());
  ComboForGSD_KeyDown(kKeyEnter);
}

void ScanTableEditing::ComboForModule_KeyDown(int KeyCode) {
  if (KeyCode != kKeyEnter && KeyCode != kKeySeparator && KeyCode != kKeyEscape) return;
  scan_.ComboForModule->hidePopup();
  scan_.ComboForModule->hide();
  scan_.EnableButtons(true);
}

void ScanTableEditing::ComboForGSD_KeyDown(int KeyCode) {
  if (KeyCode != kKeyEnter && KeyCode != kKeySeparator) return;
  QComboBox* list = scan_.ComboForGSD;
  const QString file = list->currentText();
  list->hidePopup();
  list->hide();
  // The station is evaluated again with the file chosen.
  if (!file.isEmpty()) scan_.ScanSelectedDevice(file, scan_.CurrentRow(), 0);
  scan_.EnableButtons(true);
}

void ScanTableEditing::ComboForGSD_LostFocus() {
  if (!CurrentCellIsBlue()) scan_.EnableButtons(true);
}

void ScanTableEditing::Form_MouseDown() {
  HideLists();
  scan_.EnableButtons(true);
  scan_.setFocus(Qt::MouseFocusReason);
}
