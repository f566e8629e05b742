/*
 * Turns the engine's live-list records into table rows and decides how each station stands to the
 * project. ReadRecords drives the loop: MasterRow or SlaveRow fills the rows of a record and
 * answers the last one used, from which the next record counts on. For a slave the project's
 * station is compared first, then the GSD file is sought, then the live bytes are split into
 * module rows. Engine answers pass through the transfer text, so each is read before another call
 * can replace it. SlaveAddressChanged repeats just the comparison for a row already in the table.
 */
#include "online/ScanReading.h"

#include <QTableWidget>

#include <algorithm>

#include "online/NetworkScanCaller.h"
#include "online/ScanState.h"
#include "online/ScanTable.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/StationGsd.h"
#include "services/TrellanXml.h"

namespace {

constexpr int kGsdVendorName = 2;
constexpr int kGsdModelName = 3;
constexpr int kGsdIdentNumber = 5;
constexpr int kNotHeldByOtherMaster = 254;
constexpr int kHighestStation = 126;

// The ident cell of a station whose diagnosis the module could not read (a
// module not started reads none).
bool IdentUnread(const QString& identField) {
  return identField == QLatin1String("------");
}

QString BlankBuffer() {
  return QString(PbCore::kCapacity, QLatin1Char(' '));
}

// The configuration bytes the station at `address` answers on the bus;
// empty when it answers none.
QString LiveCfg(int32_t address) {
  PbCore& core = PbCore::Instance();
  return core.PBCORE_GetConfigData(address, BlankBuffer()) >= 1 ? core.TransferText() : QString();
}

}  // namespace

// The first record must already stand in the transfer text, so the loop reads before it asks for
// the next one. The text is copied into `record` because the row methods make engine calls that
// put their own answers there.
void ScanReading::ReadRecords() {
  PbCore& core = PbCore::Instance();
  int row = 1;
  for (;;) {
    const QString record = core.TransferText();
    const QStringList fields = record.split(QLatin1Char('@'));
    if (!record.isEmpty() && fields.size() >= 2)
      row = fields[1] == QLatin1String("Master") ? MasterRow(row, fields) : SlaveRow(row, fields);
    if (core.PBCORE_GetNextLLModuleInfo(BlankBuffer()) <= 0) break;
    ++row;
  }
  // Rows without a module text at the end go; one empty row closes the table.
  QTableWidget* grid = table_.Grid();
  while (grid->rowCount() > 1 && table_.CellText(grid->rowCount(), ScanTable::ColModule).isEmpty())
    grid->removeRow(grid->rowCount() - 1);
  grid->insertRow(grid->rowCount());
}

// `name` goes in as the project's file and comes out as the file to use. An answer of 0 means one
// file; a higher one means several joined by "@", which are kept as the row's choices and shown in
// blue. On failure `name` is untouched.
bool ScanReading::FindGsd(int row, const QString& identField, bool configured, bool keepConfigured, QString& name) {
  if (IdentUnread(identField)) return false;
  bool ok = false;
  // "0x0B0B" is read from behind the "x" and gives 2827. Without an "x" the index is -1, so the
  // whole field is parsed.
  const uint32_t ident = identField.mid(identField.indexOf(QLatin1Char('x')) + 1).toUInt(&ok, 16);
  if (!ok) return false;
  PbCore& core = PbCore::Instance();
  const QString request = configured ? QLatin1Char('"') + name + QLatin1Char('"') : QString();
  const int32_t rc = core.PBCORE_SearchGSDIdx(static_cast<int32_t>(ident), request);
  if (rc < 0) return false;
  const QString answer = core.TransferText();
  if (rc == 0) {
    name = answer;
    table_.SetCell(row, ScanTable::ColGsd, name);
    return true;
  }
  state_.GsdChoices.push_back({row, answer.split(QLatin1Char('@'))});
  if (!keepConfigured) name = state_.GsdChoices.back().Files.value(0);
  table_.SetCell(row, ScanTable::ColGsd, name);
  table_.SetCellColor(row, ScanTable::ColGsd, ScanTable::kBlue);
  return true;
}

// Both names come from whichever GSD file is current in the engine, so the right one must be
// current beforehand. For a master a missing name leaves the cell as it is.
void ScanReading::ShowModelAndVendor(ScanTable& table, const ScanState& state, int row, bool slave) {
  PbCore& core = PbCore::Instance();
  for (const auto& [id, column] :
       {std::pair{kGsdModelName, int(ScanTable::ColModel)}, std::pair{kGsdVendorName, int(ScanTable::ColVendor)}}) {
    if (core.PBCORE_GetGSDProperty(id, BlankBuffer()) > 0)
      table.SetCell(row, column, core.TransferText());
    else if (slave)
      table.SetCell(row, column, state.ErrorGeneral);
  }
}

int ScanReading::MasterRow(int row, const QStringList& f) {
  table_.CheckBounds(row);
  const int32_t address = f[0].toInt();
  const bool own = address == state_.MasterAddr;
  table_.SetMark(row, ScanMark::Fixed, own ? ScanTable::kGreen : ScanTable::kGrey);
  table_.SetCell(row, ScanTable::ColState, own ? state_.MasterInConfig : state_.MasterNotInConfig);
  table_.SetCell(row, ScanTable::ColAddress, f[0]);
  table_.SetCell(row, ScanTable::ColIdent, f.value(2));
  // The dash keeps a master row from counting as empty when rows without a module text are removed
  // at the end of the table.
  table_.SetCell(row, ScanTable::ColModule, QStringLiteral("-"));
  QString gsdName;
  bool inConfig = false;
  if (own && state_.Caller != nullptr) {
    for (const NetworkScanCaller::PlacedStation& station : state_.Caller->PlacedStations()) {
      if (station.address == address) {
        inConfig = true;
        gsdName = station.gsdFile;
      }
    }
  }
  if (FindGsd(row, f.value(2), inConfig, inConfig, gsdName)) {
    ShowModelAndVendor(table_, state_, row, false);
  } else {
    table_.SetCell(row, ScanTable::ColGsd, state_.NoGSDFound);
    table_.SetCellColor(row, ScanTable::ColGsd, ScanTable::kRed);
    table_.SetCell(row, ScanTable::ColModel, state_.Unknown);
    table_.SetCell(row, ScanTable::ColVendor, state_.Unknown);
  }
  return row;
}

// On a mismatch this also makes the project's station the caller's active one, an effect beyond
// the result. A station that fits leaves `differs` false with inConfig and gsdName set; without a
// caller or a station at the address all fields keep their defaults.
std::optional<ScanReading::Configured> ScanReading::FindConfigured(int32_t address, const QString& identField,
                                                                   const QString& cfg) {
  Configured found;
  if (state_.Caller == nullptr) return found;
  PbCore& core = PbCore::Instance();
  for (const NetworkScanCaller::PlacedStation& station : state_.Caller->PlacedStations()) {
    if (station.address != address) continue;
    found.inConfig = true;
    found.gsdName = station.gsdFile;
    if (IdentUnread(identField)) {
      // Without the ident, only the bytes tell which device answers: one
      // whose bytes do not fit the project's station is not taken for it.
      if (BytesFitProjectStation(address, station.gsdFile, cfg)) break;
    } else {
      const int32_t made = core.PBCORE_SetActiveSlave(state_.PBNo, address);
      if (made == PBCORE_ERR_ENGINE_EXCEPTION) return std::nullopt;
      if (made < 0)
        MsgBox(LngText("/Error/ErrSetActiveSlave"), MsgOkOnly | MsgExclamation, LngText("/Error/ErrorGeneral"));
      if (core.PBCORE_GetGSDProperty(kGsdIdentNumber, BlankBuffer()) < 0) continue;
      // The project's ident comes as a decimal number and the live one as "0x" with hex digits, so
      // both are brought to the same text: 2827 becomes "0B0B", which equals "0x0B0B" without its
      // first two characters.
      const QString configured =
          QStringLiteral("%1").arg(core.TransferText().trimmed().toUInt(), 4, 16, QLatin1Char('0')).toUpper();
      if (configured == identField.mid(2)) continue;
    }
    found.differs = true;
    found.replacedPicture = station.pictureIndex;
    state_.Caller->SetActiveIndex(static_cast<int16_t>(found.replacedPicture));
    break;
  }
  return found;
}

// Leaves the project's station as the engine's active slave. Modules count from 1, and one without
// configuration bytes adds nothing.
QString ScanReading::ProjectStationCfg(int32_t address) const {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_SetActiveSlave(state_.PBNo, address) < 0) return {};
  QString cfg;
  const int32_t modules = core.PBCORE_GetSlaveModuleCnt();
  for (int32_t module = 1; module <= modules; ++module) {
    // A module's answer leaves out the last "@", the live list's keeps it.
    if (core.PBCORE_GetModuleCfgData(module, BlankBuffer()) > 0) cfg += core.TransferText() + QLatin1Char('@');
  }
  return cfg;
}

bool ScanReading::BytesFitProjectStation(int32_t address, const QString& gsdFile, const QString& cfg) {
  // A device that answers no bytes shows nothing it could be known by.
  if (cfg.isEmpty()) return false;
  if (cfg == ProjectStationCfg(address)) return true;
  if (gsdFile.isEmpty() || SetCurrentStationGsd(StationKind::Slave, gsdFile) < 0) return false;
  // Taken apart as the row's module rows will be: by the modules the scan
  // met so far and those of this file in these bytes.
  ScanState probe;
  // The probe works on a copy, so the records of this trial do not enter the scan's own table,
  // where they would take part in later matching.
  probe.CfgModuleTable = state_.CfgModuleTable;
  probe.CollectModules(cfg, gsdFile);
  QString rest;
  // The left side must run first, as DecodeCfg fills `rest`. Bytes "016@042@" with only "016@"
  // known leave "042@" over and so do not fit.
  return !probe.DecodeCfg(cfg, gsdFile, &rest).empty() && rest.isEmpty();
}

void ScanReading::MarkByProject(int row, const Configured& configured) {
  // Tested before inConfig, because a differing station has inConfig set as well.
  if (configured.differs) {
    table_.SetMark(row, ScanMark::Unselected, ScanTable::kDarkRed);
    table_.SetCell(row, ScanTable::ColState, state_.SlaveDiffer);
  } else if (configured.inConfig) {
    table_.SetMark(row, ScanMark::Fixed, ScanTable::kGreen);
    table_.SetCell(row, ScanTable::ColState, state_.SlaveInConfig);
  } else {
    table_.SetMark(row, ScanMark::Selected, ScanTable::kGreen);
    table_.SetCell(row, ScanTable::ColState, state_.SlaveNotInConfig);
  }
}

void ScanReading::MarkHighestAddress(int row, int32_t address) {
  if (address != kHighestStation) return;
  table_.SetMark(row, ScanMark::Fixed, ScanTable::kGrey);
  table_.SetCellColor(row, ScanTable::ColAddress, ScanTable::kRed);
}

bool ScanReading::MarkSlave(int row, const QStringList& f, const Configured& configured) {
  const int32_t address = f[0].toInt();
  bool locked = false;
  if (f.value(5).toInt() != kNotHeldByOtherMaster) {
    table_.SetMark(row, ScanMark::Fixed, ScanTable::kGrey);
    // SlaveAddressChanged knows a locked row by this text at the start of the state cell, so
    // SlaveLocked must stay in front.
    table_.SetCell(row, ScanTable::ColState, state_.SlaveLocked + QStringLiteral(" (") + f.value(5) + QLatin1Char(')'));
    locked = true;
  } else {
    MarkByProject(row, configured);
  }
  // The list ends in an open slot of 0: address 7 turns {0} into {7, 0}, and 12 then gives {7, 12,
  // 0}. It must not be empty here, and ClearFindings leaves the one slot needed.
  state_.ScannedSlaveAddresses.back() = address;
  state_.ScannedSlaveAddresses.push_back(0);
  table_.SetCell(row, ScanTable::ColAddress, f[0]);
  MarkHighestAddress(row, address);
  table_.SetCell(row, ScanTable::ColIdent, f.value(2));
  return locked;
}

// The address cell must already hold the new address. When the engine fails, the row's mark and
// state and the picture list stay as they were.
void ScanReading::SlaveAddressChanged(int row) {
  // Another master's slave keeps its lock wherever it is.
  if (!state_.SlaveLocked.isEmpty() && table_.CellText(row, ScanTable::ColState).startsWith(state_.SlaveLocked)) return;
  const int32_t address = table_.CellText(row, ScanTable::ColAddress).toInt();
  const std::optional<Configured> configured =
      FindConfigured(address, table_.CellText(row, ScanTable::ColIdent), LiveCfg(address));
  if (!configured) return;
  // Each differing row above this one has its picture entry before this
  // row's.
  qsizetype entry = 0;
  for (int above = 1; above < row; ++above)
    if (table_.CellText(above, ScanTable::ColState) == state_.SlaveDiffer) ++entry;
  // The text ends in "@", so the split leaves an empty last piece that must stay last. For "3@7@"
  // and the second differing row, entry is 1: "7" goes, and a new picture 5 gives "3@5@". The
  // state cell still shows the old state here, so this has to come before MarkByProject.
  QStringList pictures = state_.DifferingPictures.split(QLatin1Char('@'));
  if (table_.CellText(row, ScanTable::ColState) == state_.SlaveDiffer && entry < pictures.size() - 1)
    pictures.removeAt(entry);

  MarkByProject(row, *configured);
  if (configured->differs)
    pictures.insert(std::min(entry, pictures.size() - 1), QString::number(configured->replacedPicture));
  state_.DifferingPictures = pictures.join(QLatin1Char('@'));
  // The cell may still be red from address 126, so the colour is reset before the new address is
  // checked.
  table_.SetCellColor(row, ScanTable::ColAddress, ScanTable::kBlack);
  MarkHighestAddress(row, address);
  // A station no installed file describes cannot be taken over.
  if (table_.CellText(row, ScanTable::ColGsd) == state_.NoGSDFound)
    table_.SetMark(row, ScanMark::Fixed, ScanTable::kGrey);
}

void ScanReading::MarkWithoutGsd(int row, bool keepState) {
  table_.SetMark(row, ScanMark::Fixed, ScanTable::kGrey);
  if (!keepState) table_.SetCell(row, ScanTable::ColState, state_.SlaveNotInConfig);
  table_.SetCell(row, ScanTable::ColModel, state_.Unknown);
  table_.SetCell(row, ScanTable::ColVendor, state_.Unknown);
  table_.SetCell(row, ScanTable::ColGsd, state_.NoGSDFound);
  table_.SetCellColor(row, ScanTable::ColGsd, ScanTable::kRed);
}

bool ScanReading::TakeProjectGsd(int row, const QString& gsdName) {
  if (gsdName.isEmpty() || SetCurrentStationGsd(StationKind::Slave, gsdName) < 0) return false;
  table_.SetCell(row, ScanTable::ColGsd, gsdName);
  return true;
}

int ScanReading::SlaveRow(int row, const QStringList& f) {
  table_.CheckBounds(row);
  const int32_t address = f[0].toInt();
  const QString identField = f.value(2);
  const QString cfgRest = LiveCfg(address);
  std::optional<Configured> configured = FindConfigured(address, identField, cfgRest);
  if (!configured) return row;
  const bool locked = MarkSlave(row, f, *configured);

  QString gsdName = configured->gsdName;
  bool gsdFound = FindGsd(row, identField, configured->inConfig, configured->inConfig && !configured->differs, gsdName);
  // Without the ident, the project's station whose bytes the device answers
  // with is read by its own file; a device whose bytes do not fit it has no
  // file the scan knows.
  if (!gsdFound && configured->inConfig && !configured->differs && IdentUnread(identField))
    gsdFound = TakeProjectGsd(row, gsdName);
  if (gsdFound)
    ShowModelAndVendor(table_, state_, row, true);
  else  // a project's station, or a device without ident that is not it, keeps its state
    MarkWithoutGsd(row, locked || (configured->inConfig && (!configured->differs || IdentUnread(identField))));
  // The cell is asked rather than `differs`, because a lock or MarkWithoutGsd may have given
  // another state. SlaveAddressChanged relies on one picture entry per row in this state, in row
  // order.
  if (table_.CellText(row, ScanTable::ColState) == state_.SlaveDiffer)
    state_.DifferingPictures += QString::number(configured->replacedPicture) + QLatin1Char('@');

  if (gsdFound) state_.CollectModules(cfgRest, gsdName);
  return ModuleRows(row, cfgRest, gsdName, gsdFound);
}

// The first module shares the station row: three modules from row 4 fill rows 4 to 6, and the
// answer is 6. Without a match the station row shows the raw bytes or the missing-data text and is
// itself the last row used.
int ScanReading::ModuleRows(int row, QString cfgRest, const QString& gsdName, bool gsdFound) {
  int rowIdx = row;
  bool wrote = false;
  if (gsdFound) {
    bool ambiguous = false;
    int pos = 0;
    NetworkScanCaller* caller = state_.Caller;
    const QStringList listNames = caller != nullptr ? caller->ModuleListNames() : QStringList();
    const bool listMatches = caller != nullptr && !listNames.isEmpty() && caller->ModuleListGsdFile() == gsdName;
    // DecodeCfg works on its own copy of the bytes, so cfgRest can be both its input and the place
    // for what is left.
    for (const size_t k : state_.DecodeCfg(cfgRest, gsdName, &cfgRest)) {
      const ScanState::CfgModuleRecord& record = state_.CfgModuleTable[k];
      table_.CheckBounds(rowIdx);
      if (record.Names.size() > 1) ambiguous = true;
      QString chosen = record.Names.value(0);
      if (ambiguous && listMatches && pos < listNames.size() && !listNames[pos].isEmpty()) {
        if (record.Names.contains(listNames[pos])) chosen = listNames[pos];
        ++pos;
      }
      table_.SetCell(rowIdx, ScanTable::ColModule, chosen);
      table_.SetCellColor(rowIdx, ScanTable::ColModule, record.Names.size() > 1 ? ScanTable::kBlue : ScanTable::kBlack);
      ++rowIdx;
      wrote = true;
    }
  }
  if (!wrote && cfgRest.isEmpty()) {
    table_.SetCell(row, ScanTable::ColModule, state_.NoCfgData);
    table_.SetCellColor(row, ScanTable::ColModule, ScanTable::kRed);
  } else if ((!wrote || !gsdFound) && !cfgRest.isEmpty()) {
    table_.SetCell(row, ScanTable::ColModule, ScanTable::CfgBytesAsHex(cfgRest));
    table_.SetCellColor(row, ScanTable::ColModule, ScanTable::kRed);
    table_.SetMark(row, ScanMark::Fixed, ScanTable::kGrey);
  }
  return wrote ? rowIdx - 1 : row;
}
