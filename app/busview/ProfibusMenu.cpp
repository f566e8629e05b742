#include "busview/ProfibusMenu.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include "busview/BusViewForm.h"
#include "busview/MasterDialogView.h"
#include "busview/MonitorMode.h"
#include "busview/SlaveDialogLink.h"
#include "busview/StationEngine.h"
#include "busview/StationSelection.h"
#include "dialogs/DialogEngine.h"
#include "mainwindow/BusViewSeam.h"
#include "mainwindow/StationWindowSeam.h"
#include "mainwindow/TreLLAN.h"
#include "pbcore.h"
#include "project/ProjectBusView.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/Languages.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

// Each new master system's view opens this far (twips) below and right of
// the one before, by its number.
constexpr int kCascadeStep = 400;

}  // namespace

ProfibusMenu::PropertyWindow ProfibusMenu::ObjectPropertyWindow(int16_t pictureIndex) const {
  const StationPicture* picture =
      pictureIndex != 0 && host_.PictureInUse(pictureIndex) ? host_.Picture(pictureIndex) : nullptr;
  if (picture == nullptr || !picture->tag) return PropertyWindow::None;
  const bool master = picture->tag->IsMaster();
  if (!MonitorModeOn()) return master ? PropertyWindow::MasterDialog : PropertyWindow::SlaveDialog;
  // In monitor mode only the view that is online shows its stations' online
  // windows; another view has nothing to open.
  if (!view_.IsOnlineFlag) return PropertyWindow::None;
  const StationWindowOpeners& windows = StationWindows();
  if (master) return windows.masterMonitor ? PropertyWindow::MasterMonitor : PropertyWindow::None;
  return windows.slaveMonitor ? PropertyWindow::SlaveMonitor : PropertyWindow::None;
}

bool ProfibusMenu::OnlinePropertyAvailable(int16_t pictureIndex) const {
  return MonitorModeOn() && view_.IsOnlineFlag && ObjectPropertyWindow(pictureIndex) != PropertyWindow::None;
}

void ProfibusMenu::MenuProfibus_Click() {
  host_.HideModuleCatalog();
  if (QAction* item = NamedMenuItem(&host_.Window(), QStringLiteral("MenuProfibusObjectProperty")))
    item->setEnabled(ObjectPropertyWindow(host_.Selection().Selected()) != PropertyWindow::None);
  // A new master system is refused while a view is in monitor mode.
  if (QAction* item = NamedMenuItem(&host_.Window(), QStringLiteral("MenuProfibusNewMaster")))
    item->setEnabled(!MonitorModeOn());
}

void ProfibusMenu::MenuProfibusObjectProperty_Click() {
  // The station shown selected, also one just added or pasted (which the
  // next click selects again).
  const int16_t index = host_.Selection().Selected();
  const PropertyWindow window = ObjectPropertyWindow(index);
  if (window == PropertyWindow::None) return;
  const StationTag tag = *host_.Picture(index)->tag;
  const StationWindowOpeners& windows = StationWindows();
  switch (window) {
    case PropertyWindow::MasterDialog:
      QApplication::setOverrideCursor(Qt::WaitCursor);
      MasterDialogView(view_, host_).Open(index);
      QApplication::restoreOverrideCursor();
      return;
    case PropertyWindow::SlaveDialog:
      host_.SlaveDialog().OpenSlaveProperties(index);
      return;
    case PropertyWindow::MasterMonitor:
      if (TreLLAN* main = TreLLAN::Instance(); main != nullptr && main->StatusBar != nullptr)
        main->StatusBar->showMessage(QStringLiteral("Generating Live List..."));
      windows.masterMonitor(view_.PBNo(), view_.MasterBusAddr, view_.MasterIndex, host_.StationWindowsView());
      return;
    case PropertyWindow::SlaveMonitor: {
      const int32_t rc = PbCore::Instance().PBCORE_SetActiveSlave(view_.PBNo(), tag.address);
      if (EngineFailedFatally(rc)) return;
      // The monitor reads the slave by its address: it opens all the same.
      if (rc < 0)
        MsgBox(LngText("/Error/ErrSetActiveSlave"), MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
      windows.slaveMonitor(tag.name, QString::number(tag.address), host_.StationWindowsView(), view_.PBNo());
      return;
    }
    case PropertyWindow::None:
      return;
  }
}

void ProfibusMenu::MenuProfibusNewMaster_Click() {
  TreLLAN* main = TreLLAN::Instance();
  if (main == nullptr || main->MonitorModify) return;
  ProjectValues& project = ProjectGlobals();
  if (project.EmptyBusViewOpen) {
    MsgBox(LngText("/Error/ErrEmptyBusView"), MsgInformation + MsgOkOnly, LngText("/Question/BusViewWindow"));
    return;
  }
  main->ZaehlerPBNo = static_cast<int16_t>(main->ZaehlerPBNo + 1);
  PbCore& core = PbCore::Instance();
  int16_t number = 0;
  for (int16_t n = 1; n <= Globals().MaxMasters && number == 0; ++n) {
    int32_t station = 0;
    const int32_t rc = core.PBCORE_GetMaster(n, &station, TransferRoom());
    if (EngineFailedFatally(rc)) return;
    if (rc < 0) number = n;
  }
  if (number == 0) {
    MsgBox(LngText("/Error/ErrMaxMaster1") + QLatin1Char(' ') + QString::number(Globals().MaxMasters) +
               QLatin1Char(' ') + LngText("/Error/ErrMaxMaster2"),
           MsgInformation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    main->ZaehlerPBNo = static_cast<int16_t>(main->ZaehlerPBNo - 1);
    return;
  }

  QWidget* created = MakeBusView(*main);
  auto* busView = dynamic_cast<BusViewWindow*>(created);
  if (busView == nullptr) return;
  created->setWindowTitle(view_.strBusView + QLatin1Char(' ') + QString::number(number));
  busView->SetPBNo(number);
  created->setProperty("Tag", QString::number(number));
  project.EmptyBusViewOpen = true;
  const QSize wanted = created->size();
  // A maximised view would hand its state on to the new one, which then
  // showed without its frame at the size below: the views come back to
  // their frames first, so the new one is placed as a cascade.
  if (QMdiSubWindow* active = main->MdiArea->activeSubWindow(); active != nullptr && active->isMaximized())
    active->showNormal();
  QMdiSubWindow* frame = main->MdiArea->addSubWindow(created);
  const int offset = TwipsToPixels(kCascadeStep * (number - 1));
  busView->ShowNewViewParts();
  if (auto* host = dynamic_cast<LanguageMenuHost*>(created)) Change_Actual_Language(*host);
  created->show();
  frame->show();
  FitMdiFrame(frame, wanted, QPoint(offset, offset));
}
