// Adding the master station: a master device of the catalog becomes the master
// of this view's master system in the engine, with its station-list row, its
// picture, its bus line (from which later slaves hang) and the slave limit.
#include "busview/MasterStationPlacing.h"

#include "busview/BusAddresses.h"
#include "busview/BusViewForm.h"
#include "busview/StationEngine.h"
#include "mainwindow/TreLLAN.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"
#include "services/TrellanXml.h"

namespace {

constexpr int kBusLineOverlap = 30;
constexpr int kBusLineLength = 3000;

}  // namespace

BusLine* MasterStationPlacing::LayMasterBusLine(int index, float X, float Y, int32_t address) {
  const TwipsBox& box = host_.Picture(index)->box;
  BusLine* bus = host_.ProfibusLine(index);
  bus->Visible = true;
  bus->X1 = box.Width() + X - kBusLineOverlap;
  bus->Y1 = box.Height() / 2.0 + Y;
  bus->X2 = bus->X1 + kBusLineLength;
  bus->Y2 = bus->Y1;
  bus->Tag = LineTag{LineTag::Kind::Master, address, index};
  view_.LineX1 = bus->X1;
  view_.LineX2 = bus->X2;
  view_.LineY1 = bus->Y1;
  view_.LineY2 = bus->Y2;
  return bus;
}

std::optional<MasterStationPlacing::MasterNames> MasterStationPlacing::AddMasterToEngine(const QString& gsdFile,
                                                                                         int16_t BusAddress) {
  PbCore& core = PbCore::Instance();
  // The dropped file must be an installed master's.
  const int32_t kind = SetCurrentGsd(gsdFile);
  if (EngineFailedFatally(kind)) return std::nullopt;
  if (kind <= 0) {
    MsgBox(LngText("/Error/ErrGetMasterGSD"), MsgCritical + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return std::nullopt;
  }

  MasterNames names;
  QString& modelName = names.model;
  if (kind == 1) {
    if (const auto model = GsdProperty(kGsdModelName)) modelName = *model;
    if (EngineFailedFatally(core.RetVal())) return std::nullopt;
    if (const auto vendor = GsdProperty(kGsdVendorName)) names.vendor = *vendor;
    if (EngineFailedFatally(core.RetVal())) return std::nullopt;
  }

  // On a shared bus another master system may hold the address already; the
  // engine takes no second station there.
  if (!AddressFreeOfOtherMasterSystems(view_.pbNo, BusAddress)) return std::nullopt;

  const int32_t added = core.PBCORE_AddMaster(view_.pbNo, BusAddress, modelName);
  if (EngineFailedFatally(added)) return std::nullopt;
  if (added < 0) {
    const QString reason = EngineFailureReason(core);
    const QString paragraph(2, QChar(13));
    QString text = LngText("/Error/ErrAddMaster");
    if (!reason.isEmpty()) text += paragraph + ReadableBeginning(reason);
    // A master's file that lacks an area size makes no master: the way on is
    // a file that states them (the engine names the keywords it lacks).
    if (reason.contains(QLatin1String("Adressing_Size_")))
      text +=
          paragraph + LngText("/Error/ErrAddMasterAreaSizes")
                          .arg(MenuCaption(QStringLiteral("/InstallNewGSD")), MenuCaption(QStringLiteral("/Tools")));
    MsgBox(text, MsgCritical + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return std::nullopt;
  }
  if (EngineFailedFatally(SetMasterProperty(view_.pbNo, PBMASTER_NAME, modelName))) return std::nullopt;
  if (EngineFailedFatally(SetMasterProperty(view_.pbNo, PBTITEL, BusTitle(view_, host_.Window())))) return std::nullopt;
  return names;
}

bool MasterStationPlacing::AddMasterStation(const QString& gsdFile, float X, float Y, int16_t BusAddress) {
  TreLLAN* main = TreLLAN::Instance();
  const std::optional<MasterNames> names = AddMasterToEngine(gsdFile, BusAddress);
  if (!names) return false;
  const QString& modelName = names->model;

  view_.NumberOfMaster += 1;
  view_.PicIndex += 1;
  view_.PicStrArray += QLatin1Char('1');
  const int index = view_.PicIndex;
  view_.MasterIndex = static_cast<int16_t>(index);
  view_.MasterBusAddr = BusAddress;

  WriteStationRow(view_, view_.MasterBusAddr, QString::number(index) + QLatin1Char('@') + gsdFile, view_.strMaster,
                  modelName, names->vendor, QString());

  // The caption keeps 11 characters for a long name: the name is cut to make
  // room for the address digits.
  const QString caption = SlavePictureTitle(BusAddress, modelName);

  host_.LoadStation(index);
  const QString appPath = main ? main->AppPath : QString();

  if (!Globals().HotStandbyEnabled) {
    view_.HotStandbyActive = 0;
  } else {
    // A failed read counts as no hot standby, not as whatever the view had.
    const std::optional<int16_t> hotStandby = HotStandbyInEffect(view_.pbNo);
    if (!hotStandby) return false;
    view_.HotStandbyActive = *hotStandby;
  }
  view_.MaxSlaves = view_.HotStandbyActive > 0 ? 124 : 125;
  host_.DressStation(index, caption, MasterPictureFile(appPath, view_.HotStandbyActive > 0),
                     StationTag{StationTag::Kind::Master, gsdFile, modelName, index, BusAddress, true, false},
                     modelName, kNormalPictureColor);
  StationPicture* picture = host_.Picture(index);
  picture->box.Move(static_cast<int>(X), static_cast<int>(Y));
  picture->box.SetVisible(true);
  LayMasterBusLine(index, X, Y, BusAddress);

  ProjectGlobals().EmptyBusViewOpen = false;

  host_.GrowInnerFrame(picture->box.Width() + X + view_.LineX2 - view_.LineX1,
                       picture->box.Height() + Y + view_.LineY2 - view_.LineY1);
  host_.UpdateLines();

  view_.MenuProfibusGroupOverview->setEnabled(true);
  view_.MenuProfibusDPRAddressOverview->setEnabled(true);
  SearchForAnyMaster();
  return true;
}
