// Adding devices from the catalog: every road (a drop on the canvas, the
// catalog's keys and popup, a network scan's adoption) ends in one dispatcher
// that adds the master, or a slave at a free address near the selected
// station, and then brings the menus, the toolbar, the layout and the status
// word up to date.
#include "busview/StationPlacing.h"

#include <QAction>
#include <QTreeWidget>

#include "NodeGlyph.h"
#include "busview/BusAddresses.h"
#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/MonitorMode.h"
#include "busview/StationEngine.h"
#include "mainwindow/TreLLAN.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Registry.h"

namespace {

const QString kMasterKind = QStringLiteral("Master");
const QString kDeviceKind = QStringLiteral("Device");

constexpr int32_t kFirstSlaveAddress = 3;
// A master dropped where the view may choose its address takes the first one
// free from here.
constexpr int32_t kFirstMasterAddress = 1;
constexpr int kEnterKeyOffset = 200;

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
  // The master's address first, then the slaves' in the engine's order.
  const std::optional<QList<int32_t>> listed = MasterSystemAddresses(view_.pbNo, [] {
    MsgBox(LngText("/Error/ErrAddSlave"), MsgCritical + MsgOkOnly, LngText("/Error/ErrorGeneral"));
  });
  if (!listed) return std::nullopt;

  int32_t start = kFirstSlaveAddress;
  if (view_.ActiveIndex != 0) {
    const StationPicture* selected = host_.Picture(view_.ActiveIndex);
    if (selected == nullptr || !selected->tag) {
      start = 0;
    } else if (!selected->tag->IsMaster()) {
      start = selected->tag->address;
    } else if (view_.numberOfSlaves != 1) {
      // The master is selected and slaves exist: start at the first slave.
      for (int32_t address : *listed) {
        if (address != view_.MasterBusAddr) {
          start = address;
          break;
        }
      }
    }
  }
  return FreeAddressFrom(*listed, start, QStringLiteral("PBCORE_AddSlave"));
}

std::optional<int16_t> StationPlacing::FreeMasterAddress() {
  const std::optional<QList<int32_t>> listed = MasterSystemAddresses(view_.pbNo, [] {
    MsgBox(LngText("/Error/ErrAddMaster"), MsgCritical + MsgOkOnly, LngText("/Error/ErrorGeneral"));
  });
  if (!listed) return std::nullopt;
  return FreeAddressFrom(*listed, kFirstMasterAddress, QStringLiteral("PBCORE_AddMaster"));
}

std::optional<int16_t> StationPlacing::FreeAddressFrom(const QList<int32_t>& listed, int32_t start,
                                                       const QString& call) {
  const std::optional<int32_t> free = FreeBusAddress(view_, listed, start);
  if (!free) return std::nullopt;
  if (*free == kNoFreeAddress) {
    ErrorDef_ErrorMessage(PBCORE_ERR_ADDRESS_USED, call);
    return std::nullopt;
  }
  return static_cast<int16_t>(*free);
}

void StationPlacing::SetDragedDevicesToInnerProfibusFrame(const QString& Data, float X, float Y, int16_t BusAddress) {
  if (MonitorModeOn() || Data.isEmpty()) return;
  const QStringList fields = Data.split(QLatin1Char('@'));
  const QString& kind = fields.first();

  // A view takes a master only while it has none and a slave only while it
  // has one; anything else (a module, a station's own record) is not added
  // here and leaves the view and the project as they are.
  // A station whose address is left to the view takes one that no station
  // of the bus holds: on a MultiMasterDP bus the other master systems'
  // stations count too. An address chosen elsewhere (a row of the station
  // list, a scan) is the station's, whichever it is.
  const bool chooses = BusAddress == BusViewForm::kChooseAddress;
  if (kind == kMasterKind && view_.NumberOfMaster == 0) {
    const std::optional<int16_t> address = chooses ? FreeMasterAddress() : std::optional<int16_t>(BusAddress);
    if (!address || !host_.AddMasterStation(fields.value(1), X, Y, *address)) return;
  } else if (kind == kDeviceKind && view_.NumberOfMaster != 0) {
    view_.numberOfSlaves += 1;
    if (view_.numberOfSlaves > view_.MaxSlaves) {
      MsgBox(LngText("/Error/ErrMaxSlave"), MsgInformation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
      view_.numberOfSlaves -= 1;
      return;
    }
    const std::optional<int16_t> address = chooses ? FreeSlaveAddress() : std::optional<int16_t>(BusAddress);
    if (!address) {
      view_.numberOfSlaves -= 1;
      return;
    }
    host_.AddSlaveToBusView(*address, fields.value(1), fields.last(), X, Y);
  } else {
    return;
  }

  // Closing steps: they run after a refused slave too (a rate changed for
  // it has been taken back by then).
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
