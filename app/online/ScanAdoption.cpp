#include "online/ScanAdoption.h"

#include <QTableWidget>

#include "online/NetworkScan.h"
#include "online/NetworkScanCaller.h"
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
  const QStringList pictures = scan_.DifferingPictures.split(QLatin1Char('@'));
  QStringList records;
  qsizetype picture = 0;
  const auto cell = [this](int row, int column) { return scan_.CellText(row, column); };
  for (int row = 1; !cell(row, NetworkScan::ColModule).isEmpty(); ++row) {
    const bool differs = cell(row, NetworkScan::ColState) == scan_.strSlaveDiffer_;
    if (scan_.Mark(row) != ScanMark::Selected) {
      // Every differing row has its own entry, adopted or not.
      if (differs) ++picture;
      continue;
    }
    QStringList fields{cell(row, NetworkScan::ColGsd), cell(row, NetworkScan::ColAddress),
                       cell(row, NetworkScan::ColIdent), cell(row, NetworkScan::ColModel)};
    fields << (differs ? pictures.value(picture++).trimmed() : QStringLiteral("0"));
    // Red text in the module column is unmatched bytes or no bytes at all:
    // no modules then.
    if (scan_.CellColor(row, NetworkScan::ColModule) != NetworkScan::kRed) {
      fields << cell(row, NetworkScan::ColModule);
      while (scan_.Mark(row + 1) == ScanMark::None && !cell(row + 1, NetworkScan::ColModule).isEmpty()) {
        ++row;
        fields << cell(row, NetworkScan::ColModule);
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
  if (scan_.parentForm_ != nullptr && scan_.parentForm_->ScanStartedMaster() == 1) {
    core.PBCORE_RestartMaster();
    scan_.parentForm_->SetScanStartedMaster(0);
  }
  core.PBCORE_EndInit();
}

void ScanAdoption::CloseByCommand() {
  closingByCommand_ = true;
  scan_.close();
  closingByCommand_ = false;
}

void ScanAdoption::cmdAdoptSelectedSlaves_Click() {
  if (!Confirmed("/Question/AcceptConfiguration")) return;
  const QStringList records = AdoptedStationStrings();
  if (scan_.parentForm_ != nullptr)
    scan_.parentForm_->CreateBusConfiguration(records, static_cast<int16_t>(records.size()));
  ReleaseMasterModule();
  CloseByCommand();
}

void ScanAdoption::cmdCancel_Click() {
  if (!Confirmed("/Question/CancelScan")) return;
  ReleaseMasterModule();
  CloseByCommand();
}

void ScanAdoption::cmdRescan_Click() {
  if (Confirmed("/Question/Rescan")) scan_.cmdGetNetworkScan_Click(0);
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
  const int row = scan_.CurrentRow();
  if (row < 1) return;
  const QString gsdFile = scan_.CellText(row, NetworkScan::ColGsd);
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

  scan_.NewAddressForSlave.reset();
  // The address is read from the row's address cell, also when the button
  // is pressed again after a change made the mark cell current.
  const int32_t current = scan_.CellText(row, NetworkScan::ColAddress).toInt();
  // The last element is a spare, not a station.
  QList<int32_t> inUse(scan_.ScannedSlaveAddresses.begin(), scan_.ScannedSlaveAddresses.end());
  if (!inUse.isEmpty()) inUse.removeLast();
  {
    SetSlaveAdress dialog(&scan_);
    dialog.GetDataFromMainForm(&scan_, static_cast<int16_t>(current), scan_.scanPBNo_, gsdFile, scan_.scanMasterAddr_,
                               inUse, true);
    scan_.NewAddressForSlave = dialog.NewAddressForSlave;
  }
  // Only an address the device really took is shown; 0 is one of them.
  if (!scan_.NewAddressForSlave || *scan_.NewAddressForSlave < 0 || *scan_.NewAddressForSlave > kHighestAddress) return;
  const int16_t address = *scan_.NewAddressForSlave;
  scan_.SetCellColor(row, NetworkScan::ColAddress, NetworkScan::kBlack);
  scan_.SetCell(row, NetworkScan::ColAddress, QString::number(address));
  scan_.SetMark(row, ScanMark::Selected, NetworkScan::kGreen);
  // The scanned addresses follow, so that another station cannot be given
  // the address this one took.
  for (int32_t& scanned : scan_.ScannedSlaveAddresses) {
    if (scanned == current) {
      scanned = address;
      break;
    }
  }
}
