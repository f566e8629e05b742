// Adding a slave: one catalog device becomes a slave of this view's master
// system at the address the caller chose, with the address warning of a
// shared bus and the question whether the master's baud rate may come down to
// the slave's; then its picture, drop line, station-list row and module list.
#include "busview/SlaveStationPlacing.h"

#include "busview/BusAddresses.h"
#include "busview/BusViewForm.h"
#include "busview/StationEngine.h"
#include "busview/StationSelection.h"
#include "mainwindow/TreLLAN.h"
#include "services/AppGlobals.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Pictures.h"
#include "services/TrellanXml.h"

namespace {

constexpr int kDropLineDepth = 530;
constexpr int kPictureOverDropLine = 30;
constexpr int kBusEndReach = 300;
constexpr int kBusExtension = 1000;

}  // namespace

BusLine* SlaveStationPlacing::LayDropLine(int index, double x, int32_t address) {
  BusLine* drop = host_.ProfibusLine(index);
  drop->Visible = true;
  drop->X1 = drop->X2 = x;
  drop->Y1 = view_.LineY1;
  drop->Y2 = drop->Y1 + kDropLineDepth;
  drop->Tag = LineTag{LineTag::Kind::Slave, address, index};
  return drop;
}

void SlaveStationPlacing::TakeBackSlaveCount() {
  if (view_.numberOfSlaves > 0) --view_.numberOfSlaves;
}

bool SlaveStationPlacing::AddSlaveToEngine(int32_t address, const QString& slaveName) {
  PbCore& core = PbCore::Instance();
  // Another master system of the shared bus may hold the address: the engine
  // takes no second station there.
  if (!AddressFreeOfOtherMasterSystems(view_.pbNo, address)) {
    TakeBackSlaveCount();
    return false;
  }

  int32_t added = core.PBCORE_AddSlave(view_.pbNo, address, slaveName);
  if (EngineFailedFatally(added)) return false;
  if (added == -19) return AddSlaveAtSlaveBaudrate(address, slaveName);
  if (added < 0) {
    MsgBox(ErrorDef_WithEngineReason(LngText("/Error/ErrAddSlave")), MsgCritical + MsgOkOnly,
           LngText("/Error/ErrorGeneral"));
    TakeBackSlaveCount();
    return false;
  }
  return true;
}

bool SlaveStationPlacing::AddSlaveAtSlaveBaudrate(int32_t address, const QString& slaveName) {
  PbCore& core = PbCore::Instance();
  // The engine names the rate the master may come down to for the slave.
  BaudRateForStation rate(static_cast<int16_t>(view_.pbNo));
  if (!rate.Agreed(slaveName + QStringLiteral(" (") + QString::number(address) + QLatin1Char(')'),
                   core.TransferText())) {
    TakeBackSlaveCount();
    return false;
  }
  const int32_t added = core.PBCORE_AddSlave(view_.pbNo, address, slaveName);
  if (EngineFailedFatally(added)) return false;
  if (added < 0) {
    // The slave was the reason for the new rate: without it the master
    // keeps the one it had.
    rate.TakeBack(ErrorDef_WithEngineReason(LngText("/Error/ErrAddSlave")));
    TakeBackSlaveCount();
    return false;
  }
  return true;
}

void SlaveStationPlacing::AddSlaveToBusView(int32_t address, const QString& gsdFile, const QString& slaveName, float x,
                                            float y) {
  PbCore& core = PbCore::Instance();
  QString catalogPath;
  const int32_t kind = SetCurrentGsd(gsdFile, &catalogPath);
  if (EngineFailedFatally(kind)) return;
  if (kind != 0) {
    MsgBox(LngText("/Error/ErrGetSlaveGSD"), MsgCritical + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    TakeBackSlaveCount();
    return;
  }
  if (!AddSlaveToEngine(address, slaveName)) return;

  // From here on the slave is in the engine; what fails now only leaves a
  // text empty.
  const QString vendorName = GsdProperty(kGsdVendorName).value_or(QString());
  if (EngineFailedFatally(core.RetVal())) return;
  if (EngineFailedFatally(core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_SET, slaveName))) return;
  const QString pictureFile = SlavePictureFile(catalogPath);
  if (EngineFailedFatally(core.RetVal())) return;
  // The generic device stands for a slave not yet known; it takes no part in
  // the bus until the user activates it.
  if (gsdFile.toUpper() == QLatin1String("GENERIC.GSD") &&
      EngineFailedFatally(core.PBCORE_GetSetSlaveProperty(SLAVE_ACTIVATE, PBCORE_PROPERTY_SET, QStringLiteral("0"))))
    return;
  ShowSlave(address, gsdFile, slaveName, vendorName, QString(), pictureFile, x, y);
}

void SlaveStationPlacing::ShowSlave(int32_t address, const QString& gsdFile, const QString& slaveName,
                                    const QString& vendorName, const QString& comment, const QString& pictureFile,
                                    float x, float y) {
  const QString caption = SlavePictureTitle(address, slaveName);
  view_.PicIndex += 1;
  view_.PicStrArray += QLatin1Char('1');
  const int index = view_.PicIndex;

  WriteStationRow(view_, address, QString::number(index), view_.strSlave, slaveName, vendorName, comment);

  host_.LoadStation(index);
  BusLine* drop = LayDropLine(index, x, address);

  // The new station is drawn selected; every other one in the normal colour.
  host_.ShowOthersUnselected(index);

  host_.DressStation(index, caption, pictureFile,
                     StationTag{StationTag::Kind::Slave, gsdFile, slaveName, index, address, true, true}, slaveName,
                     kSelectedPictureColor);
  StationPicture* picture = host_.Picture(index);
  picture->box.Move(static_cast<int>(drop->X1 - picture->box.Width() / 2.0),
                    static_cast<int>(drop->Y2 - kPictureOverDropLine));

  // A station at or beyond the end of the bus line lengthens it.
  if (view_.LineX2 - drop->X1 < kBusEndReach) {
    if (BusLine* bus = host_.ProfibusLine(view_.MasterIndex)) {
      bus->X2 = view_.LineX2 + kBusExtension;
      view_.LineX2 = bus->X2;
    }
  }

  host_.GrowInnerFrame(picture->box.Width() + (view_.ProfibusFrame.Left() + x),
                       picture->box.Height() + (view_.ProfibusFrame.Top() + y));

  drop->BorderColor = 0;
  host_.UpdateLines();

  // The new station is the selected one in every place that shows a
  // selection: a module list filled for it under the name of the slave
  // selected before would let the module commands act on that other slave.
  host_.Selection().Select(static_cast<int16_t>(index));
  host_.UpdateTargetSystemCommands();
  view_.OldIndex = 0;
}
