// Adding devices from the catalog: every road (a drop on the canvas, the
// catalog's keys and popup, a network scan's adoption) ends in one dispatcher
// that adds the master, or a slave at a free address near the selected
// station, and then brings the menus, the toolbar, the layout and the status
// word up to date.
#include <QAction>
#include <QTreeWidget>

#include <array>

#include "NodeGlyph.h"
#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/StationEngine.h"
#include "mainwindow/TreLLAN.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Registry.h"

namespace {

const QString kMasterKind = QStringLiteral("Master");
const QString kDeviceKind = QStringLiteral("Device");

constexpr int kAddressFlags = 126;  // addresses 0 to 125; 126 is never a slave's
constexpr int16_t kFirstSlaveAddress = 3;
constexpr int kEnterKeyOffset = 200;

bool MonitorModeOn() {
  const TreLLAN* main = TreLLAN::Instance();
  return main != nullptr && main->MonitorModify;
}

int16_t AddressValue(const QString& text) {
  const double value = LeadingNumber(text);
  return value < -32768.0 || value > 32767.0 ? int16_t(-1) : static_cast<int16_t>(value);
}

}  // namespace

void BusViewForm::GetDataFromTV(const QString& myTransferData, int16_t BusAddress) {
  // Handed-over stations start at the beginning of the bus line; arranging
  // spreads them.
  const float X = static_cast<float>(LineX1 + kEnterKeyOffset);
  const float Y = static_cast<float>(LineY1);
  SetDragedDevicesToInnerProfibusFrame(myTransferData, X, Y, BusAddress);
}

int BusViewForm::InnerProfibusFrame_OLEDragOver(const QString& data) const {
  if (MonitorModeOn() || data.isEmpty()) return 0;
  const QString kind = data.section(QLatin1Char('@'), 0, 0);
  if (kind == kDeviceKind) return NumberOfMaster > 0 ? 1 : 0;
  if (kind == kMasterKind) return NumberOfMaster == 0 ? 1 : 0;
  return 0;
}

void BusViewForm::InnerProfibusFrame_OLEDragDrop(const QString& data, float X, float Y) {
  if (MonitorModeOn() || data.isEmpty()) return;
  SetDragedDevicesToInnerProfibusFrame(data, X, Y, 1);
}

std::optional<int16_t> BusViewForm::FreeSlaveAddress() {
  PbCore& core = PbCore::Instance();
  const int32_t rc = core.PBCORE_GetPBAddresses(pbNo_, EngineBlanks());
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return std::nullopt;
  if (rc < 0) {
    MsgBox(LngText("/Error/ErrAddSlave"), MsgCritical + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return std::nullopt;
  }
  // The master's address first, then the slaves' in the engine's order.
  const QString list = core.TransferLength() >= 0 ? core.TransferText() : QString();
  const QStringList entries = list.isEmpty() ? QStringList() : list.split(QLatin1Char('@'));
  std::array<bool, kAddressFlags> taken{};
  const auto take = [&taken](int address) {
    if (address >= 0 && address < kAddressFlags) taken[static_cast<size_t>(address)] = true;
  };
  // The address below a hot-standby master belongs to its partner.
  if (HotStandbyActive == 1 && !entries.isEmpty()) take(AddressValue(entries.first()) - 1);
  for (const QString& entry : entries) take(AddressValue(entry));

  int start = kFirstSlaveAddress;
  if (ActiveIndex != 0) {
    const StationPicture* selected = Picture(ActiveIndex);
    if (selected == nullptr || !selected->tag) {
      start = 0;
    } else if (!selected->tag->IsMaster()) {
      start = selected->tag->address;
    } else if (numberOfSlaves_ != 1) {
      // The master is selected and slaves exist: start at the first slave.
      for (const QString& entry : entries) {
        if (AddressValue(entry) != MasterBusAddr) {
          start = AddressValue(entry);
          break;
        }
      }
    }
  }
  for (int a = std::max(start, 0); a < kAddressFlags; ++a) {
    if (!taken[static_cast<size_t>(a)]) return static_cast<int16_t>(a);
  }
  // Nothing free above: search downward from the start (from 125 for a start
  // beyond the flagged addresses).
  for (int a = std::min(start, kAddressFlags - 1); a >= 0; --a) {
    if (!taken[static_cast<size_t>(a)]) return static_cast<int16_t>(a);
  }
  return int16_t(0);
}

void BusViewForm::SetDragedDevicesToInnerProfibusFrame(const QString& Data, float X, float Y, int16_t BusAddress) {
  if (MonitorModeOn() || Data.isEmpty()) return;
  const QStringList fields = Data.split(QLatin1Char('@'));
  const QString& kind = fields.first();

  // A view takes a master only while it has none and a slave only while it
  // has one; anything else (a module, a station's own record) is not added
  // here and leaves the view and the project as they are.
  if (kind == kMasterKind && NumberOfMaster == 0) {
    if (!AddMasterStation(fields.value(1), X, Y, BusAddress)) return;
  } else if (kind == kDeviceKind && NumberOfMaster != 0) {
    numberOfSlaves_ += 1;
    if (numberOfSlaves_ > Globals().MaxSlaves) {
      MsgBox(LngText("/Error/ErrMaxSlave"), MsgInformation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
      numberOfSlaves_ -= 1;
      return;
    }
    const std::optional<int16_t> freeAddress = FreeSlaveAddress();
    if (!freeAddress) {
      numberOfSlaves_ -= 1;
      return;
    }
    // The free address is searched for every call; a scan's own address wins.
    const int32_t address = BusAddress == 1 ? *freeAddress : BusAddress;
    AddSlaveToBusView(address, fields.value(1), fields.last(), X, Y);
  } else {
    return;
  }

  // Closing steps: they run after a refused slave too, which may have
  // changed the master's baud rate.
  if (TreLLAN* main = TreLLAN::Instance()) main->SetProjectButtonsEnabled(true);
  if (MenuOptionArrangeIconEverOn->isChecked()) ArrangeIcons(2);
  UpdateTargetSystemCommands();
  ArrangeScrollBars();
  if (PicIndex == 0) return;

  if (PictureInUse(PicIndex)) {
    if (StationPicture* newest = Picture(PicIndex)) newest->box.SetVisible(true);
    if (BusLine* line = ProfibusLine(PicIndex)) line->BorderColor = 0;
  } else if (MasterIndex > 0) {
    if (StationPicture* master = Picture(MasterIndex)) {
      master->box.SetVisible(true);
      master->glyph->setFocus(Qt::OtherFocusReason);
    }
    if (BusLine* line = ProfibusLine(MasterIndex)) line->BorderColor = 0;
  }
  UpdateLines();
  MoveInnerProfibusFrameToSlave(PicIndex);
  WriteStatus(StatusEvent::Edited);
}

void BusViewForm::UpdateTargetSystemCommands() {
  if (NumberOfMaster == 0) {
    MenuTargetSystemDriverSelection->setEnabled(false);
    MenuTargetSystemScanNetwork->setEnabled(false);
  } else if (Globals().OemVariant == 1) {
    MenuTargetSystemDriverSelection->setVisible(false);
    MenuTargetSystemScanNetwork->setEnabled(true);
    MenuTargetSystemScanNetwork->setVisible(true);
    MenuTargetSystemLine2->setVisible(false);
  } else {
    MenuTargetSystemDriverSelection->setEnabled(true);
    MenuTargetSystemDriverSelection->setVisible(true);
    MenuTargetSystemScanNetwork->setEnabled(true);
    MenuTargetSystemScanNetwork->setVisible(true);
    MenuTargetSystemLine2->setVisible(true);
  }
  const bool slaves = numberOfSlaves_ != 0;
  MenuTargetSystemDownloadConfiguration->setEnabled(slaves);
  MenuTargetSystemMonitor->setEnabled(slaves);
  if (TreLLAN* main = TreLLAN::Instance()) {
    for (int position : {8, 9}) {
      if (QAction* button = main->ToolbarButton(position)) button->setEnabled(slaves);
    }
  }
}

// ---------------------------------------------------------------- catalog

CatalogBusView::State BusViewForm::CatalogState() const {
  State state;
  state.PBNo = pbNo_;
  state.NumberOfMaster = NumberOfMaster;
  state.NumberOfSlaves = numberOfSlaves_;
  state.ActiveIndex = ActiveIndex;
  state.MasterIndex = MasterIndex;
  state.PicStrArray = PicStrArray;
  return state;
}

QString BusViewForm::CatalogStationRecord(int16_t pictureIndex) const {
  const StationPicture* picture = Picture(pictureIndex);
  return picture && picture->tag ? picture->tag->Join() : QString();
}

QList<CatalogBusView::ModuleRow> BusViewForm::CatalogModuleRows() const {
  QList<ModuleRow> rows;
  for (int i = 0; i < SlaveModuleListView->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = SlaveModuleListView->topLevelItem(i);
    bool subItems = false;
    for (int column = 1; column < item->columnCount() && !subItems; ++column) subItems = !item->text(column).isEmpty();
    rows.append({item->text(0), subItems});
  }
  return rows;
}

void BusViewForm::CatalogClearModuleList() {
  SlaveModuleListView->clear();
}

void BusViewForm::CatalogFillModuleList(int32_t slaveAddress, const QString& gsdFileName) {
  GetData_SlaveModuleListView(slaveAddress, gsdFileName);
}

void BusViewForm::CatalogShowModuleList() {
  SlaveModuleListView->show();
  SlaveModuleListView->viewport()->update();
}

void BusViewForm::CatalogScrollModuleRow(int row) {
  if (QTreeWidgetItem* item = SlaveModuleListView->topLevelItem(row - 1)) SlaveModuleListView->scrollToItem(item);
}

QWidget* BusViewForm::CatalogControl(Control control) const {
  switch (control) {
    case Control::SlaveModuleListView:
      return SlaveModuleListView;
    case Control::MasterListView:
      return MasterListView;
    case Control::InnerProfibusFrame:
      return InnerProfibusFrameWidget;
  }
  return nullptr;
}

void BusViewForm::GetData_SlaveModuleListView(int32_t address, const QString& gsdFileName) {
  // The module rows of the slave are the module list's to fill; the slave is
  // made current here so that the engine's cursor is right either way.
  (void)gsdFileName;
  PbCore::Instance().PBCORE_SetActiveSlave(pbNo_, address);
}
