#include "online/ScanAdoption.h"

#include <QTableWidget>

#include "online/NetworkScanCaller.h"
#include "online/ScanReading.h"
#include "online/ScanState.h"
#include "online/ScanTable.h"
#include "online/SetSlaveAdress.h"
#include "project/ProjectWorkflow.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

namespace {

constexpr int32_t kGsdSetSlaveAddressSupported = 37;
constexpr int kHighestAddress = 126;

QString Blanks() {
  return QString(PbCore::kCapacity, QLatin1Char(' '));
}

bool Confirmed(const char* questionKey) {
  return MsgBox(LngText(questionKey), MsgYesNo | MsgQuestion, LngText("/Question/QuestionTitle")) == MsgAnsYes;
}

}  // namespace

QStringList ScanAdoption::AdoptedStationStrings() const {
  const QStringList pictures = state_.DifferingPictures.split(QLatin1Char('@'));
  QStringList records;
  qsizetype picture = 0;
  const auto cell = [this](int row, int column) { return table_.CellText(row, column); };
  for (int row = 1; !cell(row, ScanTable::ColModule).isEmpty(); ++row) {
    const bool differs = cell(row, ScanTable::ColState) == state_.SlaveDiffer;
    if (table_.Mark(row) != ScanMark::Selected) {
      // Every differing row has its own entry, adopted or not.
      if (differs) ++picture;
      continue;
    }
    QStringList fields{cell(row, ScanTable::ColGsd), cell(row, ScanTable::ColAddress), cell(row, ScanTable::ColIdent),
                       cell(row, ScanTable::ColModel)};
    fields << (differs ? pictures.value(picture++).trimmed() : QStringLiteral("0"));
    // Red text in the module column is unmatched bytes or no bytes at all:
    // no modules then.
    if (table_.CellColor(row, ScanTable::ColModule) != ScanTable::kRed) {
      fields << cell(row, ScanTable::ColModule);
      while (table_.Mark(row + 1) == ScanMark::None && !cell(row + 1, ScanTable::ColModule).isEmpty()) {
        ++row;
        fields << cell(row, ScanTable::ColModule);
      }
    }
    records << fields.join(QLatin1Char('@'));
  }
  return records;
}

void ScanAdoption::ReleaseMasterModule() {
  if (released_) return;
  released_ = true;
  PbCore& core = PbCore::Instance();
  if (state_.Caller != nullptr && state_.Caller->ScanStartedMaster() == 1) {
    core.PBCORE_RestartMaster();
    state_.Caller->SetScanStartedMaster(0);
  }
  core.PBCORE_EndInit();
}

void ScanAdoption::CloseByCommand() {
  closingByCommand_ = true;
  window_.CloseWindow();
  closingByCommand_ = false;
}

void ScanAdoption::cmdAdoptSelectedSlaves_Click() {
  // Without a ticked station the question would lead nowhere: the user is
  // told so and keeps the table to tick stations or to cancel.
  const QStringList records = AdoptedStationStrings();
  if (records.isEmpty()) {
    MsgBox(LngText("/Question/NoStationToAdopt"), MsgOkOnly | MsgInformation, LngText("/Error/Information"));
    return;
  }
  if (!Confirmed("/Question/AcceptConfiguration")) return;
  // An adoption that could not adopt every station has left the project as
  // it was: the table stays, as before the question, for another choice.
  if (state_.Caller != nullptr &&
      state_.Caller->CreateBusConfiguration(records, static_cast<int16_t>(records.size())) != 1)
    return;
  ReleaseMasterModule();
  CloseByCommand();
}

void ScanAdoption::cmdCancel_Click() {
  if (!Confirmed("/Question/CancelScan")) return;
  ReleaseMasterModule();
  CloseByCommand();
}

void ScanAdoption::cmdRescan_Click() {
  if (Confirmed("/Question/Rescan")) window_.Scan();
}

bool ScanAdoption::Form_QueryUnload(bool byCommand) {
  // The close box asks; closing the project or the program does not.
  if (!byCommand && !closingByCommand_ && !ProjectGlobals().ClosingProject) {
    if (!Confirmed("/Question/CancelScan")) return false;
  }
  // Whoever closes the window, the module is not left started and the path
  // not left open.
  ReleaseMasterModule();
  return true;
}

void ScanAdoption::cmdAddress_Click() {
  const int row = table_.CurrentRow();
  if (row < 1) return;
  const QString gsdFile = table_.CellText(row, ScanTable::ColGsd);
  PbCore& core = PbCore::Instance();
  const auto notSupported = [] {
    MsgBox(LngText("/SetSlaveAddr/SlaveDoNotSupport"), MsgOkOnly | MsgInformation,
           LngText("/SetSlaveAddr/SetSlaveAddrTitel"));
  };
  const int32_t selected = core.PBCORE_SetCurrentGSD_GetTreeViewPath(gsdFile);
  if (selected == -1) {
    notSupported();
    return;
  }
  if (selected < 0) return;
  if (core.PBCORE_GetGSDProperty(kGsdSetSlaveAddressSupported, Blanks()) < 0 || core.TransferLength() < 0) return;
  if (core.TransferText() == QLatin1String("0")) {
    notSupported();
    return;
  }

  state_.NewAddressForSlave.reset();
  // The address is read from the row's address cell, also when the button
  // is pressed again after a change made the mark cell current.
  const int32_t current = table_.CellText(row, ScanTable::ColAddress).toInt();
  // The last element is a spare, not a station.
  QList<int32_t> inUse(state_.ScannedSlaveAddresses.begin(), state_.ScannedSlaveAddresses.end());
  if (!inUse.isEmpty()) inUse.removeLast();
  SetSlaveAdress dialog(window_.Widget());
  // The row follows each change the device takes, while the dialog stays
  // open for the next one.
  QObject::connect(&dialog, &SetSlaveAdress::AddressTaken, &dialog,
                   [this, row](int from, int to) { ShowTakenAddress(row, from, to); });
  dialog.GetDataFromMainForm(window_.Widget(), static_cast<int16_t>(current), state_.PBNo, gsdFile, state_.MasterAddr,
                             inUse, true);
  state_.NewAddressForSlave = dialog.NewAddressForSlave;
}

void ScanAdoption::ShowTakenAddress(int row, int32_t from, int32_t to) {
  // Only an address the device really took is shown; 0 is one of them.
  if (to < 0 || to > kHighestAddress) return;
  table_.SetCell(row, ScanTable::ColAddress, QString::number(to));
  // The station is judged again at its new address, as a new scan would:
  // another station of the project may be configured there, or none.
  ScanReading(table_, state_).SlaveAddressChanged(row);
  // The scanned addresses follow, so that another station cannot be given
  // the address this one took.
  for (int32_t& scanned : state_.ScannedSlaveAddresses) {
    if (scanned == from) {
      scanned = to;
      break;
    }
  }
}
