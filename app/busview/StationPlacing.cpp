// Adding devices from the catalog: every road (a drop on the canvas, the
// catalog's keys and popup, a network scan's adoption) ends in one dispatcher
// that adds the master, or a slave at a free address near the selected
// station, and then brings the menus, the toolbar, the layout and the status
// word up to date.
#include "busview/StationPlacing.h"

#include <QAction>
#include <QTreeWidget>

#include <array>

#include "NodeGlyph.h"
#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/MonitorMode.h"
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

int16_t AddressValue(const QString& text) {
  const double value = LeadingNumber(text);
  return value < -32768.0 || value > 32767.0 ? int16_t(-1) : static_cast<int16_t>(value);
}

}  // namespace

void StationPlacing::GetDataFromTV(const QString& myTransferData, int16_t BusAddress) {
  // Handed-over stations start at the beginning of the bus line; arranging
  // spreads them.
  const float X = static_cast<float>(view_.LineX1 + kEnterKeyOffset);
  const float Y = static_cast<float>(view_.LineY1);
  SetDragedDevicesToInnerProfibusFrame(myTransferData, X, Y, BusAddress);
}

int StationPlacing::InnerProfibusFrame_OLEDragOver(const QString& data) const {
  if (MonitorModeOn() || data.isEmpty()) return 0;
  const QString kind = data.section(QLatin1Char('@'), 0, 0);
  if (kind == kDeviceKind) return view_.NumberOfMaster > 0 ? 1 : 0;
  if (kind == kMasterKind) return view_.NumberOfMaster == 0 ? 1 : 0;
  return 0;
}

void StationPlacing::InnerProfibusFrame_OLEDragDrop(const QString& data, float X, float Y) {
  if (MonitorModeOn() || data.isEmpty()) return;
  SetDragedDevicesToInnerProfibusFrame(data, X, Y, BusViewForm::kChooseAddress);
}

std::optional<int16_t> StationPlacing::FreeSlaveAddress() {
  PbCore& core = PbCore::Instance();
  const int32_t rc = core.PBCORE_GetPBAddresses(view_.pbNo, EngineBlanks());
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
  if (view_.HotStandbyActive == 1 && !entries.isEmpty()) take(AddressValue(entries.first()) - 1);
  for (const QString& entry : entries) take(AddressValue(entry));

  int start = kFirstSlaveAddress;
  if (view_.ActiveIndex != 0) {
    const StationPicture* selected = host_.Picture(view_.ActiveIndex);
    if (selected == nullptr || !selected->tag) {
      start = 0;
    } else if (!selected->tag->IsMaster()) {
      start = selected->tag->address;
    } else if (view_.numberOfSlaves != 1) {
      // The master is selected and slaves exist: start at the first slave.
      for (const QString& entry : entries) {
        if (AddressValue(entry) != view_.MasterBusAddr) {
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

void StationPlacing::SetDragedDevicesToInnerProfibusFrame(const QString& Data, float X, float Y, int16_t BusAddress) {
  if (MonitorModeOn() || Data.isEmpty()) return;
  const QStringList fields = Data.split(QLatin1Char('@'));
  const QString& kind = fields.first();

  // A view takes a master only while it has none and a slave only while it
  // has one; anything else (a module, a station's own record) is not added
  // here and leaves the view and the project as they are.
  if (kind == kMasterKind && view_.NumberOfMaster == 0) {
    if (!host_.AddMasterStation(fields.value(1), X, Y,
                                BusAddress == BusViewForm::kChooseAddress ? int16_t(1) : BusAddress))
      return;
  } else if (kind == kDeviceKind && view_.NumberOfMaster != 0) {
    view_.numberOfSlaves += 1;
    if (view_.numberOfSlaves > view_.MaxSlaves) {
      MsgBox(LngText("/Error/ErrMaxSlave"), MsgInformation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
      view_.numberOfSlaves -= 1;
      return;
    }
    const std::optional<int16_t> freeAddress = FreeSlaveAddress();
    if (!freeAddress) {
      view_.numberOfSlaves -= 1;
      return;
    }
    // The free address is searched for every call; a scan's own address wins,
    // whichever it is.
    const int32_t address = BusAddress == BusViewForm::kChooseAddress ? *freeAddress : BusAddress;
    host_.AddSlaveToBusView(address, fields.value(1), fields.last(), X, Y);
  } else {
    return;
  }

  // Closing steps: they run after a refused slave too, which may have
  // changed the master's baud rate.
  if (TreLLAN* main = TreLLAN::Instance()) main->SetProjectButtonsEnabled(true);
  if (view_.MenuOptionArrangeIconEverOn->isChecked()) host_.ArrangeIcons(2);
  UpdateTargetSystemCommands();
  host_.ArrangeScrollBars();
  if (view_.PicIndex == 0) return;

  if (host_.PictureInUse(view_.PicIndex)) {
    if (StationPicture* newest = host_.Picture(view_.PicIndex)) newest->box.SetVisible(true);
    if (BusLine* line = host_.ProfibusLine(view_.PicIndex)) line->BorderColor = 0;
  } else if (view_.MasterIndex > 0) {
    if (StationPicture* master = host_.Picture(view_.MasterIndex)) master->box.SetVisible(true);
    // The refusal leaves the selection where it was; the keys go to the
    // graphic, which acts on it.
    view_.InnerProfibusFrameWidget->setFocus(Qt::OtherFocusReason);
    if (BusLine* line = host_.ProfibusLine(view_.MasterIndex)) line->BorderColor = 0;
  }
  host_.UpdateLines();
  host_.MoveInnerProfibusFrameToSlave(view_.PicIndex);
  WriteStatus(StatusEvent::Edited);
}

void StationPlacing::UpdateTargetSystemCommands() {
  if (view_.NumberOfMaster == 0) {
    view_.MenuTargetSystemDriverSelection->setEnabled(false);
    view_.MenuTargetSystemScanNetwork->setEnabled(false);
  } else if (Globals().OemVariant == 1) {
    view_.MenuTargetSystemDriverSelection->setVisible(false);
    view_.MenuTargetSystemScanNetwork->setEnabled(true);
    view_.MenuTargetSystemScanNetwork->setVisible(true);
    view_.MenuTargetSystemLine2->setVisible(false);
  } else {
    view_.MenuTargetSystemDriverSelection->setEnabled(true);
    view_.MenuTargetSystemDriverSelection->setVisible(true);
    view_.MenuTargetSystemScanNetwork->setEnabled(true);
    view_.MenuTargetSystemScanNetwork->setVisible(true);
    view_.MenuTargetSystemLine2->setVisible(true);
  }
  const bool slaves = view_.numberOfSlaves != 0;
  view_.MenuTargetSystemDownloadConfiguration->setEnabled(slaves);
  view_.MenuTargetSystemMonitor->setEnabled(slaves);
  if (TreLLAN* main = TreLLAN::Instance()) {
    for (int position : {8, 9}) {
      if (QAction* button = main->ToolbarButton(position)) button->setEnabled(slaves);
    }
  }
}

// ---------------------------------------------------------------- catalog

CatalogBusView::State StationPlacing::CatalogState() const {
  CatalogBusView::State state;
  state.PBNo = view_.pbNo;
  state.NumberOfMaster = view_.NumberOfMaster;
  state.NumberOfSlaves = view_.numberOfSlaves;
  state.ActiveIndex = view_.ActiveIndex;
  state.MasterIndex = view_.MasterIndex;
  state.PicStrArray = view_.PicStrArray;
  return state;
}

QString StationPlacing::CatalogStationRecord(int16_t pictureIndex) const {
  const StationPicture* picture = host_.Picture(pictureIndex);
  return picture && picture->tag ? picture->tag->Join() : QString();
}

QWidget* StationPlacing::CatalogControl(CatalogBusView::Control control) const {
  switch (control) {
    case CatalogBusView::Control::SlaveModuleListView:
      return view_.SlaveModuleListView;
    case CatalogBusView::Control::MasterListView:
      return view_.MasterListView;
    case CatalogBusView::Control::InnerProfibusFrame:
      return view_.InnerProfibusFrameWidget;
  }
  return nullptr;
}
