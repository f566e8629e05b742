/*
 * Rebuilds one station's part of the scan table from configuration bytes read anew from the
 * engine. ScanSelectedDevice settles the GSD file and makes it current first, because
 * CollectModules gathers its module names from the current file. For a master it stops after the
 * model and vendor names; for a slave it drops the old module rows, writes a row per matched
 * record and then adjusts the mark. Table rows count from 1 and the grid's from 0, hence the "- 1"
 * at each removal. The rows in state_.GsdChoices must move with the table, or a choice would point
 * at another station.
 */
#include "online/ScanMatching.h"

#include <QTableWidget>

#include "online/ScanReading.h"
#include "online/ScanState.h"
#include "online/ScanTable.h"
#include "services/PbCore.h"

namespace {

QString Blanks() {
  return QString(PbCore::kCapacity, QLatin1Char(' '));
}

}  // namespace

// The row number stays the same while rows go, since each removal moves the next row up into its
// place. The marked row of the next station or a row without a module text ends the loop.
int ScanMatching::RemoveModuleRows(int stationRow) {
  QTableWidget* grid = table_.Grid();
  int removed = 0;
  const int below = stationRow + 1;
  while (below <= grid->rowCount() && table_.Mark(below) == ScanMark::None &&
         table_.CellText(below, ScanTable::ColMark).isEmpty() &&
         !table_.CellText(below, ScanTable::ColModule).isEmpty()) {
    grid->removeRow(below - 1);
    ++removed;
  }
  return removed;
}

// A choice at the station's own row stays; just those strictly below it move.
void ScanMatching::ShiftGsdChoices(int stationRow, int by) {
  for (ScanState::GsdChoiceRecord& choice : state_.GsdChoices) {
    if (choice.Row > stationRow) choice.Row += by;
  }
}

// The search may answer several names joined by "@"; the first one is taken. A slave's mark set
// here is provisional, as ShowMatchResult may replace it once the modules are known.
QString ScanMatching::TakeFirstGsd(int stationRow, int32_t IdentNumber, const QString& state) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_SearchGSDIdx(IdentNumber, QString()) < 0) return QString();
  const QString gsdName = core.TransferText().section(QLatin1Char('@'), 0, 0);
  table_.CheckBounds(stationRow);
  table_.SetCell(stationRow, ScanTable::ColGsd, gsdName);
  table_.SetCellColor(stationRow, ScanTable::ColGsd, ScanTable::kBlack);
  if (state == state_.MasterInConfig) {
    table_.SetMark(stationRow, ScanMark::Fixed, ScanTable::kGreen);
  } else if (state == state_.MasterNotInConfig) {
    table_.SetMark(stationRow, ScanMark::Fixed, ScanTable::kGrey);
  } else if (state == state_.SlaveInConfig || state == state_.SlaveNotInConfig) {
    table_.SetMark(stationRow, ScanMark::Selected, ScanTable::kGreen);
  } else if (state == state_.SlaveDiffer) {
    table_.SetMark(stationRow, ScanMark::Unselected, ScanTable::kDarkRed);
  } else {
    table_.SetMark(stationRow, ScanMark::Fixed, ScanTable::kGrey);
  }
  return gsdName;
}

int ScanMatching::AddModuleRows(const QString& cfg, const QString& gsdName, int& working) {
  // Greedy: the first record, in the order the scan met them, that stands at
  // the start of the bytes left takes them. A record without bytes would take
  // nothing and never let the bytes run out, so it never fits.
  QString remaining = cfg;
  // Starts at -1 because the first module uses the station row itself, so the result counts the
  // rows beyond it. With "016@" and "042@" both matched, added ends at 1 and working at the
  // station row plus 2.
  int added = -1;
  size_t i = 0;
  while (i < state_.CfgModuleTable.size()) {
    const ScanState::CfgModuleRecord& record = state_.CfgModuleTable[i];
    if (record.CfgBytes.isEmpty() || !remaining.startsWith(record.CfgBytes) || record.GsdFile != gsdName) {
      ++i;
      continue;
    }
    table_.CheckBounds(working);
    table_.SetCellColor(working, ScanTable::ColModule, record.Names.size() > 1 ? ScanTable::kBlue : ScanTable::kBlack);
    table_.InsertRowBelow(working);
    table_.SetCell(working, ScanTable::ColModule, record.Names.value(0));
    ++added;
    ++working;
    remaining.remove(0, record.CfgBytes.size());
    if (remaining.isEmpty()) break;
    i = 0;
  }
  return added;
}

void ScanMatching::ShowMatchResult(int stationRow, const QString& state, const QString& cfg, bool found) {
  // Only these two states let the match change the mark; a station already in the project or held
  // by another master keeps the one it has.
  const bool free = state == state_.SlaveDiffer || state == state_.SlaveNotInConfig;
  if (!found && cfg.isEmpty()) {
    table_.SetCell(stationRow, ScanTable::ColModule, state_.NoCfgData);
    table_.SetCellColor(stationRow, ScanTable::ColModule, ScanTable::kRed);
  } else if (!found) {
    table_.SetCell(stationRow, ScanTable::ColModule, ScanTable::CfgBytesAsHex(cfg));
    table_.SetCellColor(stationRow, ScanTable::ColModule, ScanTable::kRed);
    if (free) table_.SetMark(stationRow, ScanMark::Fixed, ScanTable::kGrey);
  } else if (free) {
    table_.SetMark(stationRow, ScanMark::Selected, ScanTable::kGreen);
  }
}

void ScanMatching::ScanSelectedDevice(const QString& GsdFileName, int Row, int32_t IdentNumber) {
  QTableWidget* grid = table_.Grid();
  if (Row < 1 || Row > grid->rowCount()) return;
  PbCore& core = PbCore::Instance();
  const int stationRow = Row;
  const QString state = table_.CellText(stationRow, ScanTable::ColState);
  // No preferred file: the first installed one of the ident number.
  const QString gsdName = GsdFileName.isEmpty() ? TakeFirstGsd(stationRow, IdentNumber, state) : GsdFileName;
  if (gsdName.isEmpty()) return;

  if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(gsdName) == PBCORE_ERR_ENGINE_EXCEPTION) return;
  table_.CheckBounds(stationRow);
  ScanReading::ShowModelAndVendor(table_, state_, stationRow, true);
  if (state_.IsMasterState(state)) return;

  const int32_t address = table_.CellText(stationRow, ScanTable::ColAddress).toInt();
  QString cfg;
  if (core.PBCORE_GetConfigData(address, Blanks()) >= 1) cfg = core.TransferText();
  state_.CollectModules(cfg, gsdName);
  // Choices below follow the removal now and the new rows later. One at row 6, below a station at
  // row 3 with two module rows, goes to 4 and returns to 6 when three modules add two rows.
  if (const int removed = RemoveModuleRows(stationRow); removed > 0) ShiftGsdChoices(stationRow, -removed);

  int working = Row;
  const int added = AddModuleRows(cfg, gsdName, working);
  table_.SetCurrentCell(stationRow, std::max(table_.CurrentColumn(), 0));
  ShowMatchResult(stationRow, state, cfg, added >= 0);

  // The row opened after the last module stays empty: it goes, and the
  // stations below keep their GSD choices.
  if (working <= grid->rowCount() && table_.CellText(working, ScanTable::ColModule).isEmpty() && working != stationRow)
    grid->removeRow(working - 1);
  if (added > 0) ShiftGsdChoices(stationRow, added);
  while (grid->rowCount() > 0 && table_.CellText(grid->rowCount(), ScanTable::ColModule).isEmpty())
    grid->removeRow(grid->rowCount() - 1);
  grid->insertRow(grid->rowCount());
}
