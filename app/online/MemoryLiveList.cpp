#include "online/MemoryLiveList.h"

#include <QApplication>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

#include "mainwindow/TreLLAN.h"
#include "online/MonitorModifyAddressesForMaster.h"
#include "online/MonitorWindowParts.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

namespace {

constexpr int kColAddress = 0;
constexpr int kColKind = 1;
constexpr int kColName = 2;
constexpr int kColIdent = 3;
constexpr int kColInputs = 4;
constexpr int kColOutputs = 5;
constexpr int kColState = 6;

constexpr uint32_t kFaultColor = 0xC0;
constexpr uint32_t kOkColor = 0x8000;
constexpr uint32_t kDiagColor = 0xFF0000;

// The status bar says what blocks the program while the bus is read.
class StatusNote {
 public:
  explicit StatusNote(const QString& text) {
    if (TreLLAN* main = TreLLAN::Instance(); main != nullptr && main->StatusBar != nullptr)
      main->StatusBar->showMessage(text);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~StatusNote() {
    QApplication::restoreOverrideCursor();
    if (TreLLAN* main = TreLLAN::Instance(); main != nullptr && main->StatusBar != nullptr)
      main->StatusBar->clearMessage();
  }
  StatusNote(const StatusNote&) = delete;
  StatusNote& operator=(const StatusNote&) = delete;
};

}  // namespace

void MemoryLiveList::Read() {
  w_.cmdGetLiveList->setEnabled(false);
  {
    const StatusNote note(LngText("/MasterProperty/GeneratingLiveList"));
    PbCore& core = PbCore::Instance();
    int32_t rc = core.PBCORE_GetFirstLLModuleInfo(QString());
    if (rc > 0) {
      w_.MSFlexGridLiveList->clearContents();
      w_.SetLanguage();
      int row = 1;
      QStringList fields;
      while (rc > 0) {
        const QString record = core.TransferText();
        if (!record.isEmpty()) fields = record.split(QLatin1Char('@'));
        // The grid has a row for every station address a bus can have.
        if (fields.size() >= 3 && row < w_.LiveRows()) FillRow(row, fields);
        ++row;
        rc = core.PBCORE_GetNextLLModuleInfo(QString());
      }
    } else {
      w_.LiveListFailed = true;
      ShowMasterAlone();
    }
  }
  w_.cmdGetLiveList->setEnabled(true);
}

void MemoryLiveList::ShowMasterAlone() {
  w_.SetLiveCell(1, kColAddress, QString::number(w_.MasterAddr));
  w_.SetLiveCell(1, kColKind, w_.MasterText);
  w_.SetLiveCell(1, kColName, w_.MasterName);
  for (int col = kColIdent; col <= kColState; ++col) w_.SetLiveCell(1, col, QString());
}

void MemoryLiveList::FillRow(int row, const QStringList& fields) {
  PbCore& core = PbCore::Instance();
  const bool slave = fields[1] == QLatin1String("Slave");
  w_.SetLiveCell(row, kColAddress, fields[0]);
  w_.SetLiveCell(row, kColKind, slave ? w_.SlaveText : w_.MasterText);
  w_.SetLiveCell(row, kColIdent, fields[2] == QLatin1String("0x0000") ? QString() : fields[2]);
  if (slave && fields.size() >= 5) {
    w_.SetLiveCell(row, kColInputs, fields[3]);
    w_.SetLiveCell(row, kColOutputs, fields[4]);
  } else if (!slave) {
    w_.SetLiveCell(row, kColInputs, QString());
    w_.SetLiveCell(row, kColOutputs, QString());
  }

  const int32_t station = static_cast<int32_t>(LeadingNumber(fields[0]));
  if (station == w_.MasterAddr) {
    const int32_t rc = core.PBCORE_GetSetMasterProperty(w_.PBNoValue, PBMASTER_NAME, PBCORE_PROPERTY_GET, QString());
    w_.SetLiveCell(row, kColName, rc >= 0 ? core.TransferText() : QString());
    return;
  }
  // A station that is no slave of this master system shows no name and no state.
  if (core.PBCORE_SetActiveSlave(w_.PBNoValue, station) < 0) return;
  if (core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_GET, QString()) < 0) {
    w_.SetLiveCell(row, kColName, QString());
    return;
  }
  w_.SetLiveCell(row, kColName, core.TransferText());
  int32_t state = SLAVE_DIAG_STATE_ONLY;
  if (core.PBCORE_GetSlaveDiag(station, &state, QString()) < 0)
    ShowState(row, SLAVE_STATE_FAULT);
  else
    ShowState(row, ExchangeState(station, state));
}

int32_t MemoryLiveList::ExchangeState(int32_t station, int32_t diagState) {
  // The diagnosis tells a station that reports diagnosis from one that is
  // absent, not whether it exchanges data. The readers of its data tell that,
  // and the slave and module monitors show their answer: a station without
  // data exchange is a fault there, whatever it reports, so it is here too.
  if (diagState != SLAVE_STATE_OK && diagState != SLAVE_STATE_DIAG) return diagState;
  // Asked of its first module's outputs, the reader answers the slave's state
  // even for a module without outputs; a slave without modules keeps the
  // state of its diagnosis.
  int32_t state = diagState;
  if (PbCore::Instance().PBCORE_GetModuleIOOutStr(station, 1, VTYPE_HEX, &state, QString()) < 0) return diagState;
  return state;
}

int MemoryLiveList::RowOfStation(int32_t address) const {
  const QString text = QString::number(address);
  for (int row = 1; row < w_.LiveRows(); ++row)
    if (w_.LiveCell(row, kColAddress) == text) return row;
  return 0;
}

void MemoryLiveList::ShowState(int row, int32_t state) {
  QString text;
  uint32_t color = 0;
  switch (state) {
    case SLAVE_STATE_FAULT:
      text = w_.FaultText;
      color = kFaultColor;
      break;
    case SLAVE_STATE_OK:
      text = w_.OKText;
      color = kOkColor;
      break;
    case SLAVE_STATE_DIAG:
      text = w_.DiagText;
      color = kDiagColor;
      break;
    default:
      return;
  }
  w_.SetLiveCell(row, kColState, text);
  if (QTableWidgetItem* item = w_.MSFlexGridLiveList->item(row - 1, kColState)) item->setForeground(DesignColor(color));
}

void MemoryLiveList::ClearState(int row) {
  const QString word = w_.LiveCell(row, kColState);
  if (word == w_.OKText || word == w_.DiagText || word == w_.FaultText) w_.SetLiveCell(row, kColState, QString());
}

bool MemoryLiveList::RefreshStates(bool current) {
  PbCore& core = PbCore::Instance();
  bool allRead = true;
  for (const int32_t station : w_.SlaveAddrList) {
    if (station == w_.MasterAddr) continue;
    int32_t state = SLAVE_DIAG_STATE_ONLY;
    const int32_t rc = core.PBCORE_GetSlaveDiag(station, &state, QString());
    const int row = RowOfStation(station);
    // A station the live list does not show changes nothing, whatever its answer.
    if (row == 0) continue;
    if (rc < 0) {
      allRead = false;
      continue;
    }
    if (current)
      ShowState(row, ExchangeState(station, state));
    else
      ClearState(row);
  }
  return allRead;
}
