#include "busview/LoadedProjectViews.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include "NodeGlyph.h"
#include "busview/BusViewForm.h"
#include "busview/StationEngine.h"
#include "mainwindow/TreLLAN.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/Pictures.h"
#include "services/StationGsd.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

// Settles whether the master runs as hot-standby master (command line and
// settings over the project file) and writes the settled value.
int16_t SettleHotStandby(int16_t n) {
  const AppGlobals& g = Globals();
  int16_t active = 0;
  if (!g.HotStandbyEnabled) {
    active = 0;
  } else if (g.CmdHotStandby > 0) {
    active = 1;
    // A hot-standby master runs a single-master bus.
    if (const auto profile = MasterProperty(n, PBMASTER_PROFILE)) {
      const int value = static_cast<int>(LeadingNumber(*profile));
      if (value == 1 || value == 2) SetMasterProperty(n, PBMASTER_PROFILE, QStringLiteral("0"));
    }
  } else if (g.CmdHotStandby == 0) {
    active = 0;
  } else {
    PbCore& core = PbCore::Instance();
    if (core.PBCORE_GetSetMasterProperty(n, PBMASTER_HOT_STANDBY, PBCORE_PROPERTY_GET, EngineBlanks()) >= 0)
      active = static_cast<int16_t>(LeadingNumber(core.TransferText()));
  }
  SetMasterProperty(n, PBMASTER_HOT_STANDBY, QString::number(active));
  if (g.CmdHotStandby > 0) {
    // A master without a switch-over time of its own takes the command line's.
    if (const auto time = MasterProperty(n, PBMASTER_HSBY_SWITCHOVERTIME); time && LeadingNumber(*time) < 0)
      SetMasterProperty(n, PBMASTER_HSBY_SWITCHOVERTIME, QString::number(g.CmdSwitchoverTime));
  }
  return active;
}

void GrowCanvasForStation(BusViewParts& parts, int pictureWidth, int pictureHeight, int left, int top) {
  TwipsBox& canvas = parts.InnerProfibusFrame;
  if (pictureWidth + left > canvas.Width()) canvas.SetWidth(left + pictureWidth + 500);
  if (pictureHeight + top > canvas.Height()) canvas.SetHeight(top + pictureHeight + 500);
}

// The master's station of a loaded master system: its row, picture and bus
// line, the canvas grown to hold them. Returns the master's picture index.
int PlaceLoadedMaster(TreLLAN& main, BusViewForm& view, BusViewParts& parts, int16_t n, int32_t masterAddress,
                      const NameAndFile& master, const QString& masterType) {
  QString vendor;
  if (SetCurrentGsd(master.file) == 1) {
    if (const auto v = GsdProperty(kGsdVendorName); v && !v->isEmpty()) vendor = *v;
  }

  view.SetPBNo(n);
  view.setProperty("Tag", QString::number(main.ZaehlerPBNo));
  parts.PicIndex += 1;
  const int masterIndex = parts.PicIndex;
  parts.PicStrArray = QStringLiteral("1");
  parts.NumberOfMaster += 1;
  parts.MasterBusAddr = masterAddress;
  main.ZaehlerPBNo = static_cast<int16_t>(main.ZaehlerPBNo + 1);

  QString masterComment;
  if (const auto comment = MasterProperty(n, PBMASTER_COMMENT);
      comment && !comment->isEmpty() && *comment != QLatin1String("(null)"))
    masterComment = CommentCell(*comment);

  const int16_t hotStandby = SettleHotStandby(n);
  parts.HotStandbyActive = hotStandby;

  if (parts.MasterBusAddr >= 0)
    view.WriteStationRow(masterAddress, QString::number(masterIndex), masterType, master.name, vendor, masterComment);
  view.LoadStation(masterIndex);
  parts.MaxSlaves = hotStandby > 0 ? 124 : 125;
  view.DressStation(
      masterIndex, MasterPictureTitle(masterAddress, master.name), MasterPictureFile(main.AppPath, hotStandby > 0),
      StationTag{StationTag::Kind::Master, master.file, QStringLiteral("Master"), masterIndex, masterAddress},
      master.name, kNormalPictureColor);
  StationPicture* picture = view.Picture(masterIndex);
  picture->box.Move(100, 100);
  picture->box.SetVisible(true);
  // The bus line is laid as for a master placed at the canvas's origin.
  view.LayMasterBusLine(masterIndex, 0, 0, masterAddress);
  parts.MasterIndex = static_cast<int16_t>(masterIndex);
  TwipsBox& canvas = parts.InnerProfibusFrame;
  if (picture->box.Width() + parts.LineX2 - parts.LineX1 > canvas.Width() - 300)
    canvas.SetWidth(static_cast<int>(picture->box.Width() + parts.LineX2 - parts.LineX1 + 500));
  if (picture->box.Height() + parts.LineY2 - parts.LineY1 > canvas.Height() - 300)
    canvas.SetHeight(static_cast<int>(picture->box.Height() + parts.LineY2 - parts.LineY1 + 500));
  return masterIndex;
}

// The picture file of the engine's current slave: its own device picture,
// else its family's.
QString LoadedSlavePicture(const TreLLAN& main, const QString& catalogPath) {
  if (const auto bitmap = GsdProperty(kGsdBitmapDevice)) {
    const QString pictureFile = FindPictureForSlave(*bitmap, main.TrellanBitmapPath);
    if (!pictureFile.isEmpty()) return pictureFile;
  }
  return GetPicturePathOfSlave(catalogPath, main.AppPath);
}

// One slave of a loaded master system (the engine's current slave) at
// picture `index`: its row, picture and drop line. A slave whose GSD file is
// not installed, or names a master module's file, stands with the default
// picture and no vendor; the engine marks it (and the load notes say so)
// until it is replaced or its file is installed. False only when the engine
// failed fatally.
bool PlaceLoadedSlave(const TreLLAN& main, BusViewForm& view, BusViewParts& parts, int index, int32_t address,
                      const NameAndFile& slave, const QString& slaveType) {
  PbCore& core = PbCore::Instance();
  const QString title = SlavePictureTitle(address, slave.name);
  QString catalogPath;
  const int32_t type = SetCurrentStationGsd(StationKind::Slave, slave.file, &catalogPath);
  if (EngineFailedFatally(type)) return false;
  const bool installed = type >= 0;

  const QString pictureFile = installed ? LoadedSlavePicture(main, catalogPath) : DefaultSlavePictureFile();
  const QString slaveVendor = installed ? GsdProperty(kGsdVendorName).value_or(QString()) : QString();
  QString slaveComment;
  if (core.PBCORE_GetSetSlaveProperty(SLAVE_COMMENT, PBCORE_PROPERTY_GET, EngineBlanks()) == 1)
    slaveComment = CommentCell(core.TransferText());

  if (address >= 0)
    view.WriteStationRow(address, QString::number(index), slaveType, slave.name, slaveVendor, slaveComment);

  view.LoadStation(index);
  // Arranging the view spreads the slaves along the bus line.
  BusLine* drop = view.LayDropLine(index, 0, address);
  view.DressStation(index, title, pictureFile,
                    StationTag{StationTag::Kind::Slave, slave.file, slave.name, index, address, true, true}, slave.name,
                    kNormalPictureColor);
  StationPicture* slavePicture = view.Picture(index);
  slavePicture->box.Move(static_cast<int>(drop->X1 - slavePicture->box.Width() / 2.0), static_cast<int>(drop->Y2));
  slavePicture->box.SetVisible(true);
  parts.MasterListView->hide();
  GrowCanvasForStation(parts, slavePicture->box.Width(), slavePicture->box.Height(), parts.ProfibusFrame.Left(),
                       parts.ProfibusFrame.Top());
  drop->BorderColor = 0;
  return true;
}

// The finished view: lists, commands and language, the master selected and
// the slaves arranged.
void FinishLoadedView(TreLLAN& main, BusViewForm& view, BusViewParts& parts, int masterIndex) {
  RefreshRecentFileMenu(&view);
  parts.SlaveModuleListView->hide();
  parts.MasterListView->show();
  SaveProjectPath(0);
  view.ShowNewViewParts();
  const bool oem1 = Globals().OemVariant == 1;
  parts.MenuTargetSystemDriverSelection->setVisible(!oem1);
  parts.MenuTargetSystemLine2->setVisible(!oem1);
  parts.MenuTargetSystemScanNetwork->setVisible(true);
  const bool slaves = view.NumberOfSlaves() != 0;
  parts.MenuTargetSystemDownloadConfiguration->setEnabled(slaves);
  parts.MenuTargetSystemMonitor->setEnabled(slaves);
  for (int position : {8, 9}) {
    if (QAction* button = main.ToolbarButton(position)) button->setEnabled(slaves);
  }
  Change_Actual_Language(view);
  view.NodeGlyph_Click(masterIndex);
  RefreshRecentFileMenu(&view);
  parts.SelectedIndex = 1;
  view.ArrangeIcons(2);
}

}  // namespace

bool FillViewOfMasterSystem(TreLLAN& main, BusViewForm& view, BusViewParts& parts, int16_t n, int32_t masterAddress,
                            const NameAndFile& master, const StationTypeTexts& typeTexts) {
  PbCore& core = PbCore::Instance();
  // A master system without a bus title is named as a new one is: a caption
  // of blanks would pass the view for one that shows no master system.
  const std::optional<QString> title = MasterProperty(n, PBTITEL);
  ShowBusTitle(
      parts, view,
      title && !title->trimmed().isEmpty() ? *title : view.StrBusView() + QLatin1Char(' ') + QString::number(n));
  const int masterIndex = PlaceLoadedMaster(main, view, parts, n, masterAddress, master, typeTexts.master);

  int32_t address = 0;
  for (int32_t result = core.PBCORE_GetFirstSlave(n, &address, EngineBlanks()); result > -1;
       result = core.PBCORE_GetNextSlave(&address, EngineBlanks())) {
    view.SetNumberOfSlaves(static_cast<int16_t>(view.NumberOfSlaves() + 1));
    parts.PicIndex += 1;
    const int index = parts.PicIndex;
    parts.PicStrArray += QLatin1Char('1');
    const auto slave = SplitNameAndFile(core.TransferText());
    if (!slave) continue;
    if (!PlaceLoadedSlave(main, view, parts, index, address, *slave, typeTexts.slave)) return false;
  }

  FinishLoadedView(main, view, parts, masterIndex);
  return true;
}

LoadedBusView BuildBusViewOfMasterSystem(TreLLAN& main, int16_t n, const StationTypeTexts& typeTexts) {
  PbCore& core = PbCore::Instance();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct CursorBack {
    ~CursorBack() { QApplication::restoreOverrideCursor(); }
  } cursorBack;

  int32_t masterAddress = 0;
  if (core.PBCORE_GetMaster(n, &masterAddress, EngineBlanks()) < 0) return {};
  const NameAndFile master = SplitNameAndFile(core.TransferText()).value_or(NameAndFile{});
  main.SetProjectButtonsEnabled(true);

  auto* view = new BusViewForm();
  const QSize wanted = view->size();
  QWidget* frame = AddBusViewToMainWindow(main, view);
  frame->hide();

  if (!view->FillFromMasterSystem(main, n, masterAddress, master, typeTexts)) return {LoadedBusView::EndLoad, view};
  view->show();
  frame->show();
  FitMdiFrame(qobject_cast<QMdiSubWindow*>(frame), wanted, TwipsToPixels(QPoint((n - 1) * 500, (n - 1) * 500)));
  return {LoadedBusView::Built, view};
}

bool ShowInstalledGsdFile(BusViewForm& view, BusViewParts& parts, const QString& gsdFile) {
  // The vendor's cell of a station-list row, as FillStationRow writes it.
  constexpr int kVendorCell = 3;
  const TreLLAN* main = TreLLAN::Instance();
  if (main == nullptr) return true;
  for (int index = 1; index <= parts.PicIndex; ++index) {
    StationPicture* picture = view.PictureInUse(index) ? view.Picture(index) : nullptr;
    if (picture == nullptr || !picture->tag || picture->tag->gsdFile.compare(gsdFile, Qt::CaseInsensitive) != 0)
      continue;
    QString catalogPath;
    const int32_t type = SetCurrentGsd(picture->tag->gsdFile, &catalogPath);
    if (EngineFailedFatally(type)) return false;
    // A master keeps the program's own picture: its row takes the vendor.
    if (type != (picture->tag->IsMaster() ? 1 : 0)) continue;
    if (!picture->tag->IsMaster()) {
      const QString pictureFile = LoadedSlavePicture(*main, catalogPath);
      if (pictureFile != picture->picturePath && picture->glyph) {
        picture->glyph->ChangePicture(pictureFile);
        picture->picturePath = pictureFile;
      }
    }
    const QString vendor = GsdProperty(kGsdVendorName).value_or(QString());
    if (QTreeWidgetItem* row = parts.MasterListView->topLevelItem(picture->tag->address))
      row->setText(kVendorCell, ReadableBeginning(vendor));
  }
  return true;
}
