/*
 * Answers button releases on a station picture and runs the popup's commands, from opening
 * properties and monitor windows to deleting a station. A release settles a move, makes a slave
 * current in the engine and selects the picture; only then does button 2 set the item states and
 * show the popup. That order matters because the popup's commands take no picture index: they read
 * the view's ActiveIndex. Deleting goes to the engine first, and the view's counters, pictures and
 * rows follow once the engine has removed the station. The windows for stations are reached
 * through the StationWindows openers, which may be empty and are tested before use.
 */
#include "busview/StationPopup.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStatusBar>
#include <QTreeWidget>

#include "NodeGlyph.h"
#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/BusViewMenus.h"
#include "busview/MasterDialogView.h"
#include "busview/MonitorMode.h"
#include "busview/StationEngine.h"
#include "busview/StationMoving.h"
#include "busview/StationReplacing.h"
#include "busview/StationSelection.h"
#include "catalog/TreLLANCatalog.h"
#include "mainwindow/StationWindowSeam.h"
#include "mainwindow/TreLLAN.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/RowSelection.h"
#include "services/WindowHelpers.h"

namespace {}  // namespace

void StationPopup::NodeGlyph_MouseUp(int16_t Index, int16_t Button, int16_t Shift, float X, float Y) {
  (void)Shift;
  // With automatic arranging on, a release of button 1 moves nothing, since the arrangement
  // decides where pictures stand.
  if (!view_.MenuOptionArrangeIconEverOn->isChecked() && Button == 1) host_.Moving().MovePicture(Index, Button, X, Y);

  const StationPicture* picture = host_.Picture(Index);
  // Only a slave can be the engine's current slave, so a master skips this. A refusal is reported,
  // but the picture is still selected and its popup still shown.
  if (picture != nullptr && picture->tag && !picture->tag->IsMaster()) {
    const int32_t rc = PbCore::Instance().PBCORE_SetActiveSlave(view_.pbNo, picture->tag->address);
    if (rc < 0 && !EngineFailedFatally(rc))
      MsgBox(LngText("/Error/ErrSetActiveSlave"), MsgInformation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
  }
  // The popup's commands act on this picture's station: the focus makes it
  // the selected one, also when it was the picture selected last.
  if (host_.Selection().Selected() != Index) view_.OldIndex = 0;
  host_.NodeGlyph_GotFocus(Index);
  if (Button != 2) return;

  const TreLLAN* main = TreLLAN::Instance();
  const bool monitor = MonitorModeOn();
  const bool master = Index == view_.MasterIndex;
  const bool offline = !monitor;
  // Without a main window the count is 0, which hides Cut just as a single master system does: Cut
  // needs at least two, Copy does not.
  const int16_t systems = main != nullptr ? main->ZaehlerPBNo : 0;
  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpCut", !master && offline && systems > 1);
  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpCopy", !master && offline);
  // A CutCopySlaveIndex of 0 means that no station is marked as cut or copied, so there is nothing
  // to paste.
  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpPaste", !master && offline && view_.CutCopySlaveIndex != 0);
  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpLine1", !master && offline);
  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpDelete", offline);
  // Delete stays visible for a master but is greyed while slaves hang on it: with one slave, 1 < 1
  // is false. DeleteMaster tests the same limit again, because a deletion can also start outside
  // this popup.
  EnableMenuItem(&host_.Window(), "ProfibusPicPopUpDelete", offline && (!master || view_.numberOfSlaves < 1));
  // A station whose GSD file is not installed can be replaced by a device of
  // the catalog, and a master that lacks its master module's file takes a
  // master module of the catalog; no other station is offered that. Its file
  // can be neither shown in the catalog nor opened in the viewer.
  const bool fileMissing = master ? StationReplacing::MasterGsdFileMissing(host_.Picture(Index))
                                  : StationReplacing::GsdFileMissing(host_.Picture(Index));
  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpReplace", offline && fileMissing);
  EnableMenuItem(&host_.Window(), "ProfibusPicPopUpOpenTVOnDevice", !fileMissing);
  EnableMenuItem(&host_.Window(), "ProfibusPicOpenGSDWithViewer", !fileMissing);
  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpLine2", offline);
  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpObjectProperty", true);
  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpArrangeIcons", false);
  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpOnlineProperty", monitor && view_.IsOnlineFlag);

  // Entries whose window is not part of the program are shown disabled.
  const StationWindowOpeners& windows = StationWindows();
  // The master's dialog is opened directly by OpenProperties and needs no opener, so its entry is
  // enabled in every case; a slave's entry depends on the opener being set.
  EnableMenuItem(&host_.Window(), "ProfibusPicPopUpObjectProperty", master || bool(windows.slaveProperties));
  EnableMenuItem(&host_.Window(), "ProfibusPicPopUpOnlineProperty",
                 master ? bool(windows.masterMonitor) : bool(windows.slaveMonitor));
  host_.ShowPicPopUp();
  host_.Selection().PopupAnsweredRelease();
}

// The index may come from elsewhere than the popup, so a picture no longer in use or without a
// station record is ignored. Monitor mode does not prevent opening; it only hands the slave window
// false for changeable.
void StationPopup::OpenProperties(int16_t index) {
  const StationPicture* picture = host_.PictureInUse(index) ? host_.Picture(index) : nullptr;
  if (picture == nullptr || !picture->tag) return;
  const StationTag& tag = *picture->tag;
  const bool changeable = !MonitorModeOn();
  const StationWindowOpeners& windows = StationWindows();
  if (tag.IsMaster()) {
    MasterDialogView(view_, host_).Open(index);
  } else {
    if (!windows.slaveProperties) return;
    // The slave is made current before its window opens. Only a fatal engine failure stops here;
    // after a plain refusal the window is opened all the same.
    const int32_t rc = PbCore::Instance().PBCORE_SetActiveSlave(view_.pbNo, tag.address);
    if (EngineFailedFatally(rc)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    windows.slaveProperties(tag.gsdFile, static_cast<int16_t>(tag.address), static_cast<int16_t>(view_.pbNo), index,
                            host_.StationWindowsView(), changeable);
    QApplication::restoreOverrideCursor();
  }
}

void StationPopup::ProfibusPicPopUpObjectProperty_Click() {
  OpenProperties(view_.ActiveIndex);
}

void StationPopup::ProfibusPicPopUpOnlineProperty_Click() {
  const StationPicture* picture = host_.PictureInUse(view_.ActiveIndex) ? host_.Picture(view_.ActiveIndex) : nullptr;
  if (picture == nullptr || !picture->tag) return;
  // These are the conditions under which the popup shows the entry, tested again here because the
  // command itself can be called without the popup.
  if (!MonitorModeOn() || !view_.IsOnlineFlag) return;
  const StationTag& tag = *picture->tag;
  const StationWindowOpeners& windows = StationWindows();
  if (tag.IsMaster()) {
    if (!windows.masterMonitor) return;
    if (TreLLAN* main = TreLLAN::Instance(); main != nullptr && main->StatusBar != nullptr)
      main->StatusBar->showMessage(QStringLiteral("Generating Live List..."));
    windows.masterMonitor(view_.pbNo, view_.MasterBusAddr, view_.MasterIndex, host_.StationWindowsView());
  } else {
    if (!windows.slaveMonitor) return;
    windows.slaveMonitor(tag.name, QString::number(tag.address), host_.StationWindowsView(), view_.pbNo);
  }
}

void StationPopup::ProfibusPicOpenGSDWithViewer_Click() {
  host_.MenuToolsGSDViewer_Click();
}

void StationPopup::ProfibusPicPopUpScanNetwork_Click() {
  host_.MenuTargetSystemScanNetwork_Click();
}

void StationPopup::ProfibusPicPopUpOpenTVOnDevice_Click() {
  TreLLAN* main = TreLLAN::Instance();
  if (main == nullptr || main->GSDTreeView == nullptr) return;
  QTreeWidget* tree = main->GSDTreeView;
  const StationPicture* picture = host_.Picture(view_.ActiveIndex);
  if (picture != nullptr && picture->tag) {
    const StationTag& tag = *picture->tag;
    const QString slaveTag = QStringLiteral("Device@") + tag.gsdFile;
    const QString masterTag = QStringLiteral("Master@") + tag.gsdFile;
    // The catalog's nodes in tree order, the first match wins: a master's
    // node carries its vendor behind the file name.
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
      const QString nodeTag = (*it)->data(0, kRoleTag).toString();
      const bool match = tag.IsMaster() ? nodeTag.contains(masterTag, Qt::CaseInsensitive) : nodeTag == slaveTag;
      if (!match) continue;
      (*it)->setExpanded(true);
      SelectRow(tree, *it);
      tree->scrollToItem(*it);
      break;
    }
  }
  tree->viewport()->update();
}

void StationPopup::DeleteStation(int16_t index) {
  // Index 0 stands for no picture, as picture numbers start at 1.
  if (index == 0) return;
  // Deleting changes the project: never while a bus view is in monitor mode.
  if (MonitorModeOn()) return;
  {
    // The guard lives until the end of the block, so it spans the deletion and the closing steps
    // together.
    PaintingHeld held(&host_.Window());
    const StationPicture* picture = host_.PictureInUse(index) ? host_.Picture(index) : nullptr;
    // The address is passed by value: DeleteSlave still needs it after it has unloaded the picture
    // that holds the record.
    if (picture != nullptr && picture->tag) {
      if (picture->tag->IsMaster())
        DeleteMaster(index);
      else
        DeleteSlave(index, picture->tag->address);
    }
    AfterDelete();
  }
}

void StationPopup::DeleteMaster(int16_t index) {
  if (view_.numberOfSlaves >= 1) {
    MsgBox(LngText("/Error/ErrMasterNotDeleted"), MsgInformation + MsgOkOnly, LngText("/Error/ErrDeleteMaster"));
    return;
  }
  // The flag is set below once a master has been removed, so a second master cannot be deleted
  // while one bus view already stands empty.
  if (ProjectGlobals().EmptyBusViewOpen) {
    MsgBox(LngText("/Error/ErrEmptyBusView"), MsgInformation + MsgOkOnly, LngText("/Error/ErrDeleteMaster"));
    return;
  }
  // The view's records change only after the engine has removed the master; each earlier return
  // leaves them as they were.
  const int32_t rc = PbCore::Instance().PBCORE_RemMaster(view_.pbNo);
  if (EngineFailedFatally(rc)) return;
  if (rc < 0) {
    MsgBox(LngText("/Error/ErrMasterNotRemoved"), MsgExclamation + MsgOkOnly, LngText("/Error/ErrRemoveBusView"));
    return;
  }
  view_.NumberOfMaster -= 1;
  view_.MasterIndex = 0;
  host_.UnloadStation(index);
  host_.Selection().Forget(index);
  // Empty texts blank the row. MasterBusAddr is not reset with MasterIndex, so it still names the
  // row here.
  WriteStationRow(view_, view_.MasterBusAddr, QString(), QString(), QString(), QString(), QString());
  view_.MenuTargetSystemDownloadConfiguration->setEnabled(false);
  ProjectGlobals().EmptyBusViewOpen = true;
  SearchForAnyMaster();
}

void StationPopup::DeleteSlave(int16_t index, int32_t address) {
  // The mark is a picture index, and this picture is about to be unloaded; 0 also takes Paste out
  // of the popup.
  if (view_.CutCopySlaveIndex == index) view_.CutCopySlaveIndex = 0;
  // The list is taken before the removal, while the station is still in it, so that its neighbours
  // can be found afterwards. The master is dropped from it because it is only the last resort for
  // the new selection.
  QStringList neighbours = GetPBAdressesSorted(view_.pbNo);
  neighbours.removeIf([this](const QString& a) { return LeadingNumber(a) == view_.MasterBusAddr; });

  PbCore& core = PbCore::Instance();
  const int32_t active = core.PBCORE_SetActiveSlave(view_.pbNo, address);
  if (EngineFailedFatally(active)) return;
  if (active < 0) {
    // The engine removes its current slave, which is not this one now.
    MsgBox(LngText("/Error/ErrSetActiveSlave"), MsgInformation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return;
  }
  // The call names no station and works on the current slave, which is why the activation above
  // has to succeed first.
  const int32_t removed = core.PBCORE_RemSlave();
  if (EngineFailedFatally(removed)) return;
  if (removed < 0)
    MsgBox(ErrorDef_WithEngineReason(LngText("/Error/ErrDeleteSlave")), MsgExclamation + MsgOkOnly,
           LngText("/Error/ErrorGeneral"));
  // Only the answer 1 counts as removed. Any other answer leaves the count, the row and the
  // picture untouched.
  if (removed != 1) return;

  view_.numberOfSlaves -= 1;
  WriteStationRow(view_, address, QString(), QString(), QString(), QString(), QString());
  // Asked before Forget and UnloadStation, which may change what is selected.
  const bool wasSelected = host_.Selection().Selected() == index;
  host_.UnloadStation(index);
  host_.Selection().Forget(index);
  view_.picListViewCollection.Widget()->update();
  view_.InnerProfibusFrameWidget->update();
  if (!wasSelected) return;

  qsizetype at = -1;
  for (qsizetype i = 0; i < neighbours.size() && at < 0; ++i) {
    if (LeadingNumber(neighbours[i]) == address) at = i;
  }
  // The next slave in address order is selected, else the one before, else
  // the master.
  double next = view_.MasterBusAddr;
  // With slaves 3, 5 and 9, deleting 5 selects 9 and deleting 9 selects 5. Deleting the only slave
  // leaves at as 0 with no neighbour on either side, so the master's address stands, as it does
  // when the address was not in the list.
  if (at >= 0 && at + 1 < neighbours.size()) {
    next = LeadingNumber(neighbours[at + 1]);
  } else if (at > 0) {
    next = LeadingNumber(neighbours[at - 1]);
  }
  // Picture numbers run from 1 up to and including PicIndex and may have gaps, hence the test for
  // use. Master pictures are searched too, since next may be the master's address.
  for (int i = 1; i <= view_.PicIndex; ++i) {
    const StationPicture* picture = host_.PictureInUse(i) ? host_.Picture(i) : nullptr;
    if (picture == nullptr || !picture->tag || picture->tag->address != next) continue;
    view_.OldIndex = 0;
    host_.NodeGlyph_GotFocus(static_cast<int16_t>(i));
    view_.OldIndex = 0;
    break;
  }
}

void StationPopup::AfterDelete() {
  // Arranging can move pictures, so it comes before the frame is brought to the selected one.
  if (view_.MenuOptionArrangeIconEverOn->isChecked()) host_.ArrangeIcons(2);
  host_.MoveInnerProfibusFrameToSlave(view_.SelectedIndex);
  host_.UpdateTargetSystemCommands();
  WriteStatus(StatusEvent::Edited);
  if (!view_.SetMaster) {
    view_.OldIndex = 0;
    view_.InnerProfibusFrameWidget->setFocus(Qt::OtherFocusReason);
  }
}
