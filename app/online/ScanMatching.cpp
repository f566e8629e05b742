#include "online/ScanMatching.h"

#include <QTableWidget>

#include "online/NetworkScan.h"
#include "services/PbCore.h"

namespace {

QString Blanks() {
  return QString(PbCore::kCapacity, QLatin1Char(' '));
}

}  // namespace

void ScanMatching::MSFlexGridInsertRow(int row) {
  QTableWidget* grid = scan_.MSFlexGridNetworkScan;
  // The table's row `row` is the widget's row `row - 1`; the new row goes
  // right below it.
  const int at = std::clamp(row, 0, grid->rowCount());
  grid->insertRow(at);
  scan_.SetCurrentCell(at + 1, std::max(scan_.CurrentColumn(), 0));
}

int ScanMatching::RemoveModuleRows(int stationRow) {
  QTableWidget* grid = scan_.MSFlexGridNetworkScan;
  int removed = 0;
  const int below = stationRow + 1;
  while (below <= grid->rowCount() && scan_.Mark(below) == ScanMark::None &&
         scan_.CellText(below, NetworkScan::ColMark).isEmpty() &&
         !scan_.CellText(below, NetworkScan::ColModule).isEmpty()) {
    grid->removeRow(below - 1);
    ++removed;
  }
  return removed;
}

void ScanMatching::ShiftGsdChoices(int stationRow, int by) {
  for (NetworkScan::GsdChoiceRecord& choice : scan_.GsdChoices) {
    if (choice.Row > stationRow) choice.Row += by;
  }
}

void ScanMatching::ScanSelectedDevice(const QString& GsdFileName, int Row, int32_t IdentNumber) {
  QTableWidget* grid = scan_.MSFlexGridNetworkScan;
  if (Row < 1 || Row > grid->rowCount()) return;
  PbCore& core = PbCore::Instance();
  const int stationRow = Row;
  int working = Row;
  QString gsdName = GsdFileName;
  const QString state = scan_.CellText(stationRow, NetworkScan::ColState);

  if (gsdName.isEmpty()) {
    // No preferred file: the first installed one of the ident number.
    if (core.PBCORE_SearchGSDIdx(IdentNumber, QString()) < 0) return;
    gsdName = core.TransferText().section(QLatin1Char('@'), 0, 0);
    scan_.CheckMSFlexGridNetworkScanBounds(stationRow);
    scan_.SetCell(stationRow, NetworkScan::ColGsd, gsdName);
    scan_.SetCellColor(stationRow, NetworkScan::ColGsd, NetworkScan::kBlack);
    if (state == scan_.strMasterInConfig_) {
      scan_.SetMark(stationRow, ScanMark::Fixed, NetworkScan::kGreen);
    } else if (state == scan_.strMasterNotInConfig_) {
      scan_.SetMark(stationRow, ScanMark::Fixed, NetworkScan::kGrey);
    } else if (state == scan_.strSlaveInConfig_ || state == scan_.strSlaveNotInConfig_) {
      scan_.SetMark(stationRow, ScanMark::Selected, NetworkScan::kGreen);
    } else if (state == scan_.strSlaveDiffer_) {
      scan_.SetMark(stationRow, ScanMark::Unselected, NetworkScan::kDarkRed);
    } else {
      scan_.SetMark(stationRow, ScanMark::Fixed, NetworkScan::kGrey);
    }
  }

  if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(gsdName) == PBCORE_ERR_ENGINE_EXCEPTION) return;
  scan_.CheckMSFlexGridNetworkScanBounds(stationRow);
  scan_.ShowModelAndVendor(stationRow, true);
  if (state == scan_.strMasterInConfig_ || state == scan_.strMasterNotInConfig_) return;

  const int32_t address = scan_.CellText(stationRow, NetworkScan::ColAddress).toInt();
  QString cfg;
  if (core.PBCORE_GetConfigData(address, Blanks()) >= 1) cfg = core.TransferText();

  for (int32_t rc = core.PBCORE_GetGSDFirstModuleName(1, Blanks()); rc >= 1;
       rc = core.PBCORE_GetGSDNextModuleName(1, Blanks())) {
    QStringList parts = core.TransferText().split(QLatin1Char('@'));
    scan_.currentModuleName_ = parts.takeLast();
    QString moduleCfg;
    for (const QString& part : parts) moduleCfg += part + QLatin1Char('@');
    scan_.IsModuleInCfg(cfg, moduleCfg, gsdName);
  }

  if (const int removed = RemoveModuleRows(stationRow); removed > 0) ShiftGsdChoices(stationRow, -removed);

  // Greedy: the first record, in the order the scan met them, that stands at
  // the start of the bytes left takes them. A record without bytes would take
  // nothing and never let the bytes run out, so it never fits.
  QString remaining = cfg;
  bool found = false;
  int added = -1;
  size_t i = 0;
  while (i < scan_.CfgModuleTable.size()) {
    const NetworkScan::CfgModuleRecord& record = scan_.CfgModuleTable[i];
    if (record.CfgBytes.isEmpty() || !remaining.startsWith(record.CfgBytes) || record.GsdFile != gsdName) {
      ++i;
      continue;
    }
    found = true;
    scan_.CheckMSFlexGridNetworkScanBounds(working);
    scan_.SetCellColor(working, NetworkScan::ColModule,
                       record.Names.size() > 1 ? NetworkScan::kBlue : NetworkScan::kBlack);
    MSFlexGridInsertRow(working);
    scan_.SetCell(working, NetworkScan::ColModule, record.Names.value(0));
    ++added;
    ++working;
    remaining.remove(0, record.CfgBytes.size());
    if (remaining.isEmpty()) break;
    i = 0;
  }
  scan_.SetCurrentCell(stationRow, std::max(scan_.CurrentColumn(), 0));

  const bool free = state == scan_.strSlaveDiffer_ || state == scan_.strSlaveNotInConfig_;
  if (!found && cfg.isEmpty()) {
    scan_.SetCell(stationRow, NetworkScan::ColModule, scan_.strNoCfgData_);
    scan_.SetCellColor(stationRow, NetworkScan::ColModule, NetworkScan::kRed);
  } else if (!found) {
    scan_.SetCell(stationRow, NetworkScan::ColModule, NetworkScan::CfgBytesAsHex(cfg));
    scan_.SetCellColor(stationRow, NetworkScan::ColModule, NetworkScan::kRed);
    if (free) scan_.SetMark(stationRow, ScanMark::Fixed, NetworkScan::kGrey);
  } else if (free) {
    scan_.SetMark(stationRow, ScanMark::Selected, NetworkScan::kGreen);
  }

  // The row opened after the last module stays empty: it goes, and the
  // stations below keep their GSD choices.
  if (working <= grid->rowCount() && scan_.CellText(working, NetworkScan::ColModule).isEmpty() && working != stationRow)
    grid->removeRow(working - 1);
  if (added > 0) ShiftGsdChoices(stationRow, added);
  while (grid->rowCount() > 0 && scan_.CellText(grid->rowCount(), NetworkScan::ColModule).isEmpty())
    grid->removeRow(grid->rowCount() - 1);
  grid->insertRow(grid->rowCount());
}
